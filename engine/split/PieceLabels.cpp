#include "PieceLabels.h"

#include "WideText.h"

namespace quillan {

std::optional<PieceLabel> LabelsFound::Label(std::uint32_t index, std::uint64_t /*start*/,
                                             std::optional<std::uint64_t> /*end*/) {
    if (index >= m_titles.size()) return std::nullopt;
    return LabelOf(m_titles[index], m_titled);
}

PieceLabel LabelsFound::LabelOf(const PieceTitle& title, bool titled) {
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
    return LabelsFound::LabelOf(title, m_titled);
}

LabelsFound LabelPieces(const BookChapters& book, const std::vector<std::uint64_t>& cuts,
                        PieceNaming naming) {
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    return LabelsFound(PieceTitles(book, starts), naming == PieceNaming::Title);
}

}  // namespace quillan
