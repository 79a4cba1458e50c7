#include "PieceLabels.h"

#include "WideText.h"

namespace quillan {

PieceLabel LabelOf(const PieceTitle& title, bool titled) {
    PieceLabel label{title.Text(), std::nullopt};
    if (titled) label.title = NameTitle{WideFromUtf8(TitleForFileName(title.heading)), title.part};
    return label;
}

std::optional<PieceLabel> LabelsAsScanned::Label(std::uint32_t /*index*/, std::uint64_t start,
                                                 std::optional<std::uint64_t> end) {
    PieceTitle title;
    m_scan.Wait([&](const SettledChapters& settled) {
        if (!settled.ended && settled.settledTo <= end.value_or(start)) return false;
        title = m_titler.Next(settled.chapters, start, end);
        return true;
    });
    return LabelOf(title, m_titled);
}

std::optional<PieceLabel> LabelsOfBook::Label(std::uint32_t /*index*/, std::uint64_t start,
                                              std::optional<std::uint64_t> end) {
    return LabelOf(m_titler.Next(m_book, start, end), m_titled);
}

}  // namespace quillan
