// What chapters tell of the pieces of a split by them: the heading each is
// named after, worked out before the pieces are written or as a chapter
// scan settles them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChapterCutFinder.h"
#include "Chapters.h"
#include "PieceName.h"
#include "PieceTitles.h"
#include "SplitPlan.h"

namespace quillan {

// The heading a piece is named after, and the part of its name that heading
// gives, if any.
struct PieceLabel {
    std::string heading;             // in UTF-8, with the piece's part of its chapter
    std::optional<NameTitle> title;  // nothing: the piece is named by number alone
};

class PieceLabels {
public:
    virtual ~PieceLabels() = default;
    // The label of the `index`-th piece, which runs from `start` to `end`
    // (nothing: to the end of the text, or not known yet).
    virtual std::optional<PieceLabel> Label(std::uint32_t index, std::uint64_t start,
                                            std::optional<std::uint64_t> end) = 0;
    // Whether the next piece, from `start`, has the label it would have
    // whatever its end once it surely reaches `reach`: it may then be begun
    // before its end is known, labelled as one whose end is not.
    virtual bool SettledBy(std::uint64_t /*start*/, std::uint64_t /*reach*/) const { return false; }
};

// The label of a piece of the title `title`.
PieceLabel LabelOf(const PieceTitle& title, bool titled);

// Labels worked out as the finder settles the chapters, for pieces begun
// once their ends are known; a book without chapters names its pieces by
// number, as it is known to have none before its first piece is begun.
class LabelsAsFound final : public PieceLabels {
public:
    LabelsAsFound(const ChapterCutFinder& finder, bool titled)
        : m_finder(finder), m_titled(titled) {}
    std::optional<PieceLabel> Label(std::uint32_t index, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override;

private:
    const ChapterCutFinder& m_finder;
    const bool m_titled;
    PieceTitler m_titler;
};

// Labels of the pieces of a book whose chapters are all known, worked out
// piece by piece as they begin, each with its end known or once its label
// is settled without it.
class LabelsOfBook final : public PieceLabels {
public:
    LabelsOfBook(const BookChapters& book, bool titled) : m_book(book), m_titled(titled) {}
    std::optional<PieceLabel> Label(std::uint32_t index, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override;
    bool SettledBy(std::uint64_t start, std::uint64_t reach) const override {
        return m_titler.SettledBy(m_book, start, reach);
    }

private:
    const BookChapters& m_book;
    const bool m_titled;
    PieceTitler m_titler;
};

}  // namespace quillan
