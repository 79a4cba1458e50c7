/*
 * Turns a request into the plan of a split. Byte cuts take a short path of their own; for the
 * others ChooseSplit fills in the basic facts first, then derives route, book cuts and first pass
 * from them, each step reading fields set by the ones before.
 */
#include "SplitChoice.h"

namespace quillan {

namespace {

// Leaves the route at its default, Bytes. Equal parts of a source not read as stored take two
// passes, the first for the length; everything else takes one.
SplitChoice ChooseByteCut(SplitMode mode, const SourceFacts& source) {
    SplitChoice choice;
    choice.sharesText = mode == SplitMode::EqualParts;
    // A UTF-16 source's text is its raw bytes, known without a pass.
    choice.measuresText = choice.sharesText && !source.stored;
    choice.firstPass = choice.measuresText ? FirstPass::Length : FirstPass::None;
    choice.passes = choice.measuresText ? 2 : 1;
    return choice;
}

SplitRoute TextRoute(const SplitChoice& choice) {
    if (!choice.findsChapters) return SplitRoute::TextCuts;
    // EPUB output always has findsChapters set, so it always lands on ChaptersFirst.
    return choice.measuresText || choice.output == PieceOutput::EpubBooks
               ? SplitRoute::ChaptersFirst
               : SplitRoute::ChapterCuts;
}

BookCuts BookCutsFor(const SplitRequest& request, const SplitChoice& choice) {
    if (choice.output != PieceOutput::EpubBooks) return BookCuts::None;
    // The order decides: a whole book wins over a count of chapters, and that over equal parts.
    if (request.m_epub.wholeBook) return BookCuts::WholeBook;
    if (choice.intoChapters) return BookCuts::ChapterCount;
    return choice.sharesText ? BookCuts::AsWritten : BookCuts::FoundFirst;
}

FirstPass FirstPassFor(const SplitChoice& choice) {
    // Asked before the route, because these books are on ChaptersFirst too and would otherwise
    // have only their chapters recorded.
    if (choice.bookCuts == BookCuts::FoundFirst) return FirstPass::ChaptersAndCuts;
    if (choice.route == SplitRoute::ChaptersFirst) return FirstPass::Chapters;
    return choice.measuresText ? FirstPass::Length : FirstPass::None;
}

}  // namespace

bool CutsTextAsText(const SplitRequest& request) {
    return request.m_nCutAt != CutAt::Byte || request.m_nPieceEncoding != PieceEncoding::Keep ||
           request.m_nFormat == PieceFormat::Epub || request.m_cleaning.Any();
}

SplitChoice ChooseSplit(const SplitRequest& request, const SourceFacts& source) {
    // The last mode in the list decides, so the request must hold at least one.
    const SplitMode mode = request.m_modes.back().m_nMode;
    if (!CutsTextAsText(request)) return ChooseByteCut(mode, source);
    SplitChoice choice;
    // An EPUB book holds whole chapters, in UTF-8.
    const bool epub = request.m_nFormat == PieceFormat::Epub;
    choice.output = epub ? PieceOutput::EpubBooks : PieceOutput::TextFiles;
    choice.pieceEncoding = epub ? PieceEncoding::Utf8 : request.m_nPieceEncoding;
    choice.converts = choice.pieceEncoding != PieceEncoding::Keep;
    // Cleaning reads the characters of every line.
    choice.needsEncoding =
        choice.converts || request.m_nCutAt != CutAt::Line || request.m_cleaning.Any();
    choice.findsChapters =
        mode == SplitMode::Chapters || request.m_nCutAt == CutAt::Chapter || epub;
    choice.intoChapters = mode == SplitMode::Chapters;
    // EPUB is exempt, as a text without chapters still makes one book.
    choice.refusesWithoutChapters = choice.intoChapters && !epub;
    choice.sharesText = choice.measuresText = mode == SplitMode::EqualParts;
    choice.titled = request.m_nNaming == PieceNaming::Title;
    // The next lines must keep their order: BookCutsFor needs the output and sharing set above,
    // and FirstPassFor needs both the route and the book cuts.
    choice.route = TextRoute(choice);
    choice.bookCuts = BookCutsFor(request, choice);
    choice.listsBooks = epub && request.m_epub.listOnly;
    choice.firstPass = FirstPassFor(choice);
    // Passes that are certain: one that writes (and finds the cuts), and
    // one before it that records.
    choice.passes = choice.firstPass == FirstPass::None ? 1 : 2;
    return choice;
}

}  // namespace quillan
