#include "SplitChoice.h"

#include "TextCuts.h"

namespace quillan {

namespace {

SplitChoice ChooseByteCut(SplitMode mode, const SourceFacts& source) {
    SplitChoice choice;
    // A UTF-16 source's text is its raw bytes, known without a pass.
    choice.measuresText = mode == SplitMode::EqualParts && !source.stored;
    choice.passes = choice.measuresText ? 2 : 1;
    return choice;
}

// A source of more than twice a piece surely holds more than one, so the
// pieces can be written before the text is known to need cutting.
bool SettlesNearLimit(SplitMode mode, const SplitPlan& plan, const SourceFacts& source) {
    return mode == SplitMode::FixedSize && plan.m_nPieceSize <= kNearLimitReach &&
           source.fileLength / 2 > plan.m_nPieceSize;
}

SplitRoute TextRoute(const SplitChoice& choice, SplitMode mode, const SplitPlan& plan,
                     const SourceFacts& source) {
    const bool nearLimit = SettlesNearLimit(mode, plan, source);
    if (choice.findsChapters) {
        const bool scannable =
            !choice.converts && !source.stored && (mode == SplitMode::Chapters || nearLimit);
        return scannable ? SplitRoute::ChaptersAhead : SplitRoute::TextFoundFirst;
    }
    if (!choice.converts && nearLimit) return SplitRoute::TextNearLimit;
    if (choice.converts && mode == SplitMode::FixedSize &&
        plan.m_nPieceSize <= kLargestHeldConvertedPiece) {
        return SplitRoute::ConvertedSized;
    }
    return SplitRoute::TextFoundFirst;
}

// Passes of a split that finds its cuts first: one that writes, one that
// finds the cuts (for K chapters a piece, the chapters are the cuts), one
// that finds the chapters before other cuts, and measures the text as it
// goes, or else one that measures.
std::uint32_t PassesFoundFirst(const SplitChoice& choice, SplitMode mode) {
    std::uint32_t passes = 2;
    if (choice.findsChapters && mode != SplitMode::Chapters) ++passes;
    if (choice.measuresText && !choice.findsChapters) ++passes;
    return passes;
}

}  // namespace

bool CutsTextAsText(const SplitRequest& request) {
    return request.m_nCutAt != CutAt::Byte || request.m_nPieceEncoding != PieceEncoding::Keep ||
           request.m_nFormat == PieceFormat::Epub;
}

SplitChoice ChooseSplit(const SplitRequest& request, const SplitPlan& plan,
                        const SourceFacts& source) {
    const SplitMode mode = request.m_modes.back().m_nMode;
    if (!CutsTextAsText(request)) return ChooseByteCut(mode, source);
    SplitChoice choice;
    // An EPUB book holds whole chapters, in UTF-8.
    const bool epub = request.m_nFormat == PieceFormat::Epub;
    choice.converts = request.m_nPieceEncoding != PieceEncoding::Keep || epub;
    choice.findsChapters =
        mode == SplitMode::Chapters || request.m_nCutAt == CutAt::Chapter || epub;
    choice.measuresText = mode == SplitMode::EqualParts;
    choice.route = TextRoute(choice, mode, plan, source);
    const bool onePass =
        choice.route == SplitRoute::TextNearLimit || choice.route == SplitRoute::ConvertedSized;
    choice.passes = onePass ? 1 : PassesFoundFirst(choice, mode);
    return choice;
}

}  // namespace quillan
