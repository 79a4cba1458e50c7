// What chapters tell of the pieces of a split by them: the heading each is
// named after, worked out before the pieces are written or as a chapter
// scan settles them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChapterScan.h"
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
};

// Labels worked out before the pieces are written, by index.
class LabelsFound final : public PieceLabels {
public:
    LabelsFound(std::vector<PieceTitle> titles, bool titled)
        : m_titles(std::move(titles)), m_titled(titled) {}
    std::optional<PieceLabel> Label(std::uint32_t index, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override;
    static PieceLabel LabelOf(const PieceTitle& title, bool titled);

private:
    const std::vector<PieceTitle> m_titles;
    const bool m_titled;
};

// Labels worked out as the chapter scan settles the headings of each piece.
class LabelsAsScanned final : public PieceLabels {
public:
    LabelsAsScanned(ChapterScan& scan, bool titled) : m_scan(scan), m_titled(titled) {}
    std::optional<PieceLabel> Label(std::uint32_t index, std::uint64_t start,
                                    std::optional<std::uint64_t> end) override;

private:
    ChapterScan& m_scan;
    const bool m_titled;
    PieceTitler m_titler;
};

// The headings of pieces that end at `cuts` and, for pieces named by them,
// the names' titles.
LabelsFound LabelPieces(const BookChapters& book, const std::vector<std::uint64_t>& cuts,
                        PieceNaming naming);

}  // namespace quillan
