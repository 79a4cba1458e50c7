// What a split's EPUB books show of the book's headings: where in the text
// chapters and books begin, what stands in for a heading XML cannot show,
// and the title and label of each book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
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

// What the table of contents says of each heading that XML cannot show, a
// line of characters it forbids: 第N卷 or 第N章, counted among its kind.
std::map<std::size_t, std::string> StandInsOf(const BookChapters& book);

// The headings that the book's pieces are named after.
struct HeadingTitles {
    const BookChapters& book;
    const std::map<std::size_t, std::string>& standIns;
    const std::string& bookTitle;  // for the text before the first heading
};

// The title of each piece that begins at the text's start and at `cuts`,
// its heading as the books show it.
std::vector<PieceTitle> ShownTitlesOf(const HeadingTitles& titles,
                                      const std::vector<std::uint64_t>& cuts);

// The labels of the pieces of `titles`, as the .txt pieces in their place
// would have them, their headings as `shown` has them.
std::vector<PieceLabel> LabelsOfPieces(const BookChapters& book,
                                       const std::vector<std::uint64_t>& cuts,
                                       const std::vector<PieceTitle>& shown, PieceNaming naming);

}  // namespace quillan
