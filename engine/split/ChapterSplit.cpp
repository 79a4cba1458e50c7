/*
 * Runs a heading search over a source and turns what it finds into a chapter list, a list of cuts
 * or written pieces. Two of the passes only record: one gathers the chapters, the other also the
 * cuts by size. The third gives the driver a cut finder and a piece writer together, then takes
 * the chapters out of the finder for the notices that follow. Those notices work from the finished
 * chapter list alone, so they can come after any of the passes.
 */
#include "ChapterSplit.h"

#include <memory>
#include <optional>
#include <string>

#include "ChapterCutFinder.h"
#include "ChapterHeadings.h"
#include "ChapterWarnings.h"
#include "CutDriver.h"
#include "HeadingSequences.h"
#include "PieceLabels.h"
#include "RecordingFinders.h"
#include "SplitResults.h"

namespace quillan {

namespace {

// The heading pattern that the request asks for: its own, compiled by the
// caller, or the built-in one.
std::shared_ptr<const HeadingPattern> PatternFor(const SplitRequest& request) {
    if (request.m_headingPattern) return request.m_headingPattern;
    return std::make_shared<const HeadingPattern>(HeadingPattern::BuiltIn());
}

// The search gets the pattern itself, not the shared pointer, so each caller holds that pointer in
// a local until its pass is over.
HeadingSearch SearchFor(const HeadingPattern& pattern, TextEncoding encoding,
                        const SplitRequest& request, Progress& progress) {
    HeadingSearch search{encoding, pattern, !request.m_headingPattern, progress.Stopper()};
    // A plain pointer into the request, null when no headings were given: the request must outlive
    // the search.
    search.given = request.m_givenHeadings.get();
    return search;
}

HeadingSearch SearchFor(const HeadingPattern& pattern, TextEncoding encoding, const PieceJob& job) {
    return SearchFor(pattern, encoding, job.request, job.progress);
}

// K chapters a piece for a split into chapters, else the rule's size.
ChapterCutRule ChapterCutRuleFor(const PieceJob& job, TextCutRule rule) {
    ChapterCutRule chapters;
    if (job.choice.intoChapters) {
        // The count is read from the last mode, so a split into chapters must come with at least
        // one.
        chapters.perPiece = static_cast<std::uint32_t>(job.request.m_modes.back().m_nValue);
    } else {
        rule.at = CutAt::Chapter;
        chapters.sized = std::move(rule);
    }
    return chapters;
}

// How a split into chapters ends: a book without them has none to split
// into.
SplitResult ChapterResult(const DrivenPieces& driven, const BookChapters& book, bool intoChapters) {
    // Having no cut is not enough for this notice: when a book of 3 chapters at 5 a piece comes
    // back uncut, its starts are not empty and ResultOf words the ending.
    if (driven.outcome == DrivenPieces::Outcome::NoCut && intoChapters && book.starts.empty()) {
        return Failed(SplitOutcome::NoHeadings, notices::kNoHeadings);
    }
    return ResultOf(driven);
}

}  // namespace

bool WantsLabels(const PieceJob& job) {
    return job.choice.titled || (job.observer && job.observer->Interest().headings);
}

void WarnOfHeadings(const BookChapters& book, const SplitRequest& request,
                    SplitObserver* observer) {
    if (observer == nullptr || request.m_givenHeadings) return;
    if (!request.m_headingPattern) {
        std::vector<HeadingStyle> styles = HeadingStyles(book);
        if (!styles.empty()) observer->OnEvent(events::HeadingStylesChosen{std::move(styles)});
    }
    for (ChapterWarning& warning : ChapterWarnings(book)) observer->OnEvent(std::move(warning));
}

void TellNoChapters(const BookChapters& book, bool cutAtLines, SplitObserver* observer) {
    if (observer == nullptr || !book.starts.empty()) return;
    // With neither reason to give, nothing is told here, even though the book has no chapter.
    const bool everyLine = EveryLineIsAHeading(book);
    if (everyLine || cutAtLines) observer->OnEvent(events::NoChapters{everyLine, cutAtLines});
}

std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress) {
    const std::shared_ptr<const HeadingPattern> pattern = PatternFor(request);
    const HeadingSearch search = SearchFor(*pattern, encoding, request, progress);
    ChapterRecorder recorder(search);
    RecordPass({source, translate, request.m_nHeldTextBudget, progress}, recorder);
    BookChapters book = recorder.TakeChapters();
    // Only a text of no length ends the command here; one with text but no headings is returned
    // with empty starts, for the caller to judge.
    if (book.textLength == 0) return SourceEmpty();
    return book;
}

ChapterPieces WriteChapterPieces(TextReadStream& source, const SourceForm& form, TextCutRule rule,
                                 PieceWriter& pieces, const PieceJob& job) {
    const std::shared_ptr<const HeadingPattern> pattern = PatternFor(job.request);
    // Copied out now because the rule is moved into the finder below; the rule must already carry
    // an encoding.
    const TextEncoding encoding = *rule.encoding;
    const bool labelled = WantsLabels(job);
    // The chapters are found on a thread of their own while the pieces are
    // written, unless the pieces' labels need them on this one.
    ReadAheadStop readAhead;
    HeadingSearch search = SearchFor(*pattern, encoding, job);
    // This choice and the driver's last source argument must agree: unlabelled, both use
    // readAhead, as the search then runs off this thread; labelled, the search keeps the stop
    // check of the job's progress and the driver gets no readAhead.
    if (!labelled) search.stopCheck = readAhead.Check();
    ChapterCutFinder finder(search, ChapterCutRuleFor(job, std::move(rule)));
    std::optional<LabelsAsFound> labels;
    // The labels work from the finder, so they are declared after it and destroyed before it.
    if (labelled) labels.emplace(finder, job.choice.titled);
    const DrivenPieces driven = DrivePieces({source, !form.Stored(), job.request.m_nHeldTextBudget,
                                             job.progress, labelled ? nullptr : &readAhead},
                                            finder, pieces, labels ? &*labels : nullptr);
    // Settled before the chapters are taken, since it looks at the finder's starts.
    const SplitResult result = ChapterResult(driven, finder.Chapters(), job.choice.intoChapters);
    return {result, finder.TakeChapters()};
}

SizedChapters FindSizedChapters(TextReadStream& source, bool translate, TextCutRule rule,
                                const PieceJob& job) {
    const std::shared_ptr<const HeadingPattern> pattern = PatternFor(job.request);
    rule.at = CutAt::Chapter;
    ChapterCutRule chapters;
    chapters.sized = std::move(rule);
    // The rule's encoding is read before the rule is moved: the arguments of
    // a call are made in no set order.
    const HeadingSearch search = SearchFor(*pattern, *chapters.sized.encoding, job);
    ChapterCutFinder finder(search, std::move(chapters));
    RecordPass({source, translate, job.request.m_nHeldTextBudget, job.progress}, finder);
    // The cuts are fetched while the finder is still whole; its chapters are taken out after.
    SizedChapters sized{{}, finder.Cuts()};
    sized.book = finder.TakeChapters();
    if (sized.book.starts.empty()) sized.cuts.clear();
    return sized;
}

}  // namespace quillan
