/*
 * Turns the title that a PieceTitler gives for a piece's range into its label: the full heading
 * and, for a titled split, the form fit for a file name.
 */
#include "PieceLabels.h"

#include <stdexcept>

#include "WideText.h"

namespace quillan {

PieceLabel LabelOf(const PieceTitle& title, bool titled) {
    PieceLabel label{title.Text(), std::nullopt};
    if (titled) label.title = NameTitle{WideFromUtf8(TitleForFileName(title.heading)), title.part};
    return label;
}

std::optional<PieceLabel> LabelsAsFound::Label(std::uint32_t /*index*/, std::uint64_t start,
                                               std::optional<std::uint64_t> end) {
    const BookChapters& book = m_finder.Chapters();
    if (book.starts.empty()) return std::nullopt;
    // A chapter settled later could still fall inside the piece and change its label. An unknown
    // end skips this check.
    if (end && m_finder.ChaptersSettledTo() < *end) {
        throw std::logic_error("a piece was labelled before its chapters were settled");
    }
    return LabelOf(m_titler.Next(book, start, end), m_titled);
}

std::optional<PieceLabel> LabelsOfBook::Label(std::uint32_t /*index*/, std::uint64_t start,
                                              std::optional<std::uint64_t> end) {
    return LabelOf(m_titler.Next(m_book, start, end), m_titled);
}

}  // namespace quillan
