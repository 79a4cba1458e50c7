#include "SplitChoice.h"

namespace quillan {

namespace {

SplitChoice ChooseByteCut(SplitMode mode, const SourceFacts& source) {
    SplitChoice choice;
    // A UTF-16 source's text is its raw bytes, known without a pass.
    choice.measuresText = mode == SplitMode::EqualParts && !source.stored;
    choice.passes = choice.measuresText ? 2 : 1;
    return choice;
}

SplitRoute TextRoute(const SplitChoice& choice, bool epub) {
    if (!choice.findsChapters) return SplitRoute::TextCuts;
    return choice.measuresText || epub ? SplitRoute::ChaptersFirst : SplitRoute::ChapterCuts;
}

// Passes that are certain: one that writes (and finds the cuts), and one
// that finds the chapters first, and measures the text as it goes, or else
// one that measures.
std::uint32_t CertainPasses(const SplitChoice& choice) {
    return choice.route == SplitRoute::ChaptersFirst || choice.measuresText ? 2 : 1;
}

}  // namespace

bool CutsTextAsText(const SplitRequest& request) {
    return request.m_nCutAt != CutAt::Byte || request.m_nPieceEncoding != PieceEncoding::Keep ||
           request.m_nFormat == PieceFormat::Epub;
}

SplitChoice ChooseSplit(const SplitRequest& request, const SourceFacts& source) {
    const SplitMode mode = request.m_modes.back().m_nMode;
    if (!CutsTextAsText(request)) return ChooseByteCut(mode, source);
    SplitChoice choice;
    // An EPUB book holds whole chapters, in UTF-8.
    const bool epub = request.m_nFormat == PieceFormat::Epub;
    choice.converts = request.m_nPieceEncoding != PieceEncoding::Keep || epub;
    choice.findsChapters =
        mode == SplitMode::Chapters || request.m_nCutAt == CutAt::Chapter || epub;
    choice.measuresText = mode == SplitMode::EqualParts;
    choice.route = TextRoute(choice, epub);
    choice.passes = CertainPasses(choice);
    return choice;
}

}  // namespace quillan
