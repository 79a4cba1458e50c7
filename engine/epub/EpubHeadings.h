// What a split's EPUB books show of the book's headings: where in the text
// chapters and books begin, what stands in for a heading XML cannot show,
// and the title and label of each book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Chapters.h"
#include "PieceLabels.h"
#include "PieceTitles.h"
#include "SplitPlan.h"

namespace quillan {

// A boundary in the text: a cut between two books, or a heading.
struct Boundary {
    std::uint64_t offset;
    std::size_t heading;  // SIZE_MAX: a cut
};

// The cuts and the headings of the book's chapters, in the order of the
// text.
std::vector<Boundary> BoundariesOf(const BookChapters& book,
                                   const std::vector<std::uint64_t>& cuts);

// The level of a heading in the contents, 0 the outermost: what nests in
// what. Volumes hold chapters; a level the chapter detection gives decides
// for any depth.
std::uint32_t HeadingLevel(const Heading& heading);

// The heading that holds each heading of the book (of a smaller level, the
// nearest before it), SIZE_MAX for none: lines of a table of contents are
// none's and hold none.
std::vector<std::size_t> HoldersOf(const BookChapters& book);

// What the table of contents says of each heading that XML cannot show, a
// line of characters it forbids: 第N卷 or 第N章, counted among its kind.
std::map<std::size_t, std::string> StandInsOf(const BookChapters& book);

// The headings that the book's pieces are named after.
struct HeadingTitles {
    const BookChapters& book;
    const std::map<std::size_t, std::string>& standIns;
    const std::string& bookTitle;  // for the text before the first heading
};

// The label of each book, piece by piece, as the .txt piece in its place
// would have it, its heading as the book shows it: the books are begun
// once their ends are known or their labels settled without them, so that
// their cuts may be found as they are written.
class BookTitles final : public PieceLabels {
public:
    BookTitles(const HeadingTitles& titles, PieceNaming naming)
        : m_titles(titles), m_titled(naming == PieceNaming::Title) {}

    bool SettledBy(std::uint64_t start, std::uint64_t reach) const override {
        return m_titler.SettledBy(m_titles.book, start, reach);
    }
    std::optional<PieceLabel> Label(std::uint32_t /*index*/, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override;
    // The title of the piece labelled last, as its book shows it.
    const PieceTitle& Shown() const { return m_shown; }

private:
    const HeadingTitles m_titles;
    const bool m_titled;
    PieceTitler m_titler;
    std::size_t m_nOwner = SIZE_MAX;  // the heading the piece starts in
    std::size_t m_nScanned = 0;
    PieceTitle m_shown;
};

}  // namespace quillan
