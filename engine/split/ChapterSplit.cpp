#include "ChapterSplit.h"

#include <memory>
#include <optional>
#include <string>

#include "ChapterHeadings.h"
#include "ChapterScan.h"
#include "CopiedPieces.h"
#include "CutRule.h"
#include "HeadingSequences.h"
#include "PieceLabels.h"
#include "SourceCursor.h"
#include "SplitResults.h"
#include "TextCuts.h"
#include "TextPasses.h"
#include "TxtPieceWriter.h"
#include "WideText.h"

namespace quillan {

namespace {

// The heading pattern that the request asks for: its own, compiled by the
// caller, or the built-in one.
std::shared_ptr<const HeadingPattern> PatternFor(const SplitRequest& request) {
    if (request.m_headingPattern) return request.m_headingPattern;
    return std::make_shared<const HeadingPattern>(HeadingPattern::BuiltIn());
}

// The book's chapters, or the notice that ends the command when it has no
// text.
std::variant<BookChapters, SplitResult> CheckedChapters(BookChapters book) {
    if (book.textLength == 0) return SourceEmpty();
    return book;
}

// Whether a scan can settle the first piece of pieces of at most `limit`
// bytes cut before chapters: a chapter starts, and the text is longer than
// one piece. A text that ends within the limit is left to the first pass,
// which says that it has nothing to cut.
bool FirstSizedPieceWithinReach(ChapterScan& scan, std::uint64_t limit) {
    return scan.WaitWithinReach([limit](const SettledChapters& settled) {
        if (settled.chapters.starts.empty()) return false;
        return settled.ended ? settled.chapters.textLength > limit : settled.settledTo > limit;
    });
}

// A split by chapters in one pass over the source, the pieces written while
// a chapter scan reads ahead: for K chapters a piece, or pieces of at most
// `reading.limit` bytes (at most kNearLimitReach) cut before chapters. When
// the scan cannot tell where the first piece ends within its reach, or the
// text has no cut, it gives nothing and `found` gets the chapters that the
// scan found, for the split to go on in two passes.
std::optional<SplitResult> RunScannedChapterSplit(TextReadStream& source, const SourceForm& form,
                                                  const ChapterReading& reading,
                                                  const PieceJob& job,
                                                  std::optional<BookChapters>& found) {
    const SplitRequest& request = job.request;
    const std::shared_ptr<const HeadingPattern> pattern = PatternFor(request);
    ChapterScan scan(
        source, {reading.encoding, *pattern, !request.m_headingPattern, job.progress.Stopper()});
    const ModeValue mode = request.m_modes.back();
    std::unique_ptr<CutRule> rule;
    bool ready = false;
    if (mode.m_nMode == SplitMode::Chapters) {
        auto counted =
            std::make_unique<ChapterCountCut>(scan, static_cast<std::uint32_t>(mode.m_nValue));
        ready = counted->FirstCutWithinReach();
        rule = std::move(counted);
    } else {
        // Whether a chapter starts at all decides between chapters and lines.
        ready = FirstSizedPieceWithinReach(scan, reading.limit);
        rule = std::make_unique<NearLimitCut>(CutAt::Line, reading.encoding, reading.limit,
                                              [&scan](std::uint64_t from, std::uint64_t through) {
                                                  return scan.LastStartIn(from, through);
                                              });
    }
    if (!ready) {
        found = scan.Finish();
        source.Rewind();
        return std::nullopt;
    }
    job.progress.PlanPasses(1);
    LabelsAsScanned labels(scan, request.m_nNaming == PieceNaming::Title);
    SourceCursor cursor(scan, job.progress.Listener());
    TxtPieceWriter pieces(CopiedPieceForm(form), job);
    if (!WritePieces(cursor, *rule, pieces, &labels)) return PieceNotCreated();
    const BookChapters book = scan.Finish();
    source.Close();
    WarnOfHeadings(book, !request.m_headingPattern, job.observer);
    return Completed();
}

}  // namespace

void WarnOfHeadings(const BookChapters& book, bool builtIn, SplitObserver* observer) {
    if (observer == nullptr) return;
    if (builtIn) {
        const std::string styles = HeadingStyles(book);
        if (!styles.empty()) observer->HeadingStylesChosen(styles);
    }
    for (const std::string& warning : ChapterWarnings(book)) observer->ChapterWarning(warning);
}

// The first pass of a split by chapters: the book's headings, or the
// notice that ends the command.
std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress) {
    const std::shared_ptr<const HeadingPattern> pattern = PatternFor(request);
    const HeadingSearch search{encoding, *pattern, !request.m_headingPattern, progress.Stopper()};
    BookChapters book = FindChapters(source, translate, search, progress.Listener());
    progress.BeginNextPass();
    return CheckedChapters(std::move(book));
}

std::variant<BookChapters, SplitResult> ChaptersOfBook(TextReadStream& source,
                                                       const SourceForm& form,
                                                       const ChapterReading& reading,
                                                       const PieceJob& job) {
    if (!reading.scannable) {
        return ReadChapters(source, !form.Stored(), reading.encoding, job.request, job.progress);
    }
    std::optional<BookChapters> scanned;
    if (std::optional<SplitResult> ended =
            RunScannedChapterSplit(source, form, reading, job, scanned)) {
        return *ended;
    }
    job.progress.BeginNextPass();
    return CheckedChapters(std::move(*scanned));
}

}  // namespace quillan
