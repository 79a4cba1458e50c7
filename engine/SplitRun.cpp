#include "SplitRun.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "ByteOrderMark.h"
#include "ChapterHeadings.h"
#include "ChapterScan.h"
#include "Chapters.h"
#include "ConvertedPieces.h"
#include "CopiedPieces.h"
#include "CutRule.h"
#include "EncodingDetection.h"
#include "LineEnds.h"
#include "PieceLabels.h"
#include "PieceSeries.h"
#include "Progress.h"
#include "SourceBlock.h"
#include "SourceCursor.h"
#include "SourceForm.h"
#include "SplitChoice.h"
#include "SplitJob.h"
#include "SplitResults.h"
#include "TextConverter.h"
#include "TextCuts.h"
#include "TextStream.h"
#include "WideText.h"

namespace quillan {

namespace {

// The way to cut that the request asks for, over the text of the source.
struct Cut {
    std::unique_ptr<CutRule> sizes;
    std::unique_ptr<CutRule> whole;  // keeps characters whole, over `sizes`
    CutRule& Rule() const { return whole ? *whole : *sizes; }
};

// Equal parts share the text, which a first pass measures (a UTF-16
// source's text is its raw bytes). Returns the notice that ends the
// command instead when the text is too short to share.
std::variant<Cut, SplitResult> CutForEqualParts(TextReadStream& source, const SourceForm& form,
                                                const SplitPlan& plan, Progress& progress) {
    std::uint64_t text = plan.m_nFileLength;
    if (!form.Stored()) {
        text = MeasureText(source, true, progress.Listener());
        progress.BeginNextPass();
    }
    if (text == 0) return SourceEmpty();
    const std::uint64_t size = text / plan.m_nPieceCount;
    if (size == 0) return NoSplitNeeded();
    return Cut{std::make_unique<EqualPartsCut>(CutSize(size, form), plan.m_nPieceCount), nullptr};
}

std::variant<Cut, SplitResult> ChooseCut(TextReadStream& source, const SourceForm& form,
                                         const SplitPlan& plan, const SplitRequest& request,
                                         Progress& progress) {
    const bool equalParts =
        !request.m_modes.empty() && request.m_modes.back().m_nMode == SplitMode::EqualParts;
    std::variant<Cut, SplitResult> chosen =
        equalParts ? CutForEqualParts(source, form, plan, progress)
                   : Cut{std::make_unique<FixedSizeCut>(CutSize(plan.m_nPieceSize, form)), nullptr};
    if (Cut* cut = std::get_if<Cut>(&chosen); cut && form.Stored()) {
        cut->whole = std::make_unique<WholeSurrogatePairs>(*cut->sizes, form.BigEndian());
    }
    return chosen;
}

// The heading pattern that the request asks for, or the notice that ends
// the command when it does not compile.
std::variant<HeadingPattern, SplitResult> PatternFor(const SplitRequest& request) {
    if (!request.m_headingPattern) return HeadingPattern::BuiltIn();
    std::variant<HeadingPattern, std::string> custom =
        HeadingPattern::Custom(*request.m_headingPattern);
    if (const std::string* error = std::get_if<std::string>(&custom)) {
        return SplitResult{
            SplitOutcome::Refused,
            {WideFromUtf8("The heading pattern does not compile: " + *error), NoticeIcon::Error}};
    }
    return std::move(std::get<HeadingPattern>(custom));
}

void WarnOfHeadings(const BookChapters& book, SplitObserver* observer) {
    if (observer == nullptr) return;
    for (const std::string& warning : ChapterWarnings(book)) observer->ChapterWarning(warning);
}

// The book's chapters, or the notice that ends the command when it has no
// text.
std::variant<BookChapters, SplitResult> CheckedChapters(BookChapters book) {
    if (book.textLength == 0) return SourceEmpty();
    return book;
}

// The first pass of a split by chapters: the book's headings, or the
// notice that ends the command.
std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress) {
    std::variant<HeadingPattern, SplitResult> pattern = PatternFor(request);
    if (const SplitResult* refused = std::get_if<SplitResult>(&pattern)) return *refused;
    const HeadingSearch search{encoding, std::get<HeadingPattern>(pattern),
                               !request.m_headingPattern, progress.Stopper()};
    BookChapters book = FindChapters(source, translate, search, progress.Listener());
    progress.BeginNextPass();
    return CheckedChapters(std::move(book));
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
// `limit` bytes (at most kNearLimitReach) cut before chapters. When the scan
// cannot tell where the first piece ends within its reach, or the text has
// no cut, it gives nothing and `found` gets the chapters that the scan
// found, for the split to go on in two passes.
std::optional<SplitResult> RunScannedChapterSplit(TextReadStream& source, const SourceForm& form,
                                                  TextEncoding encoding, std::uint64_t limit,
                                                  const SplitRequest& request, Progress& progress,
                                                  SplitObserver* observer,
                                                  std::optional<BookChapters>& found) {
    std::variant<HeadingPattern, SplitResult> pattern = PatternFor(request);
    if (const SplitResult* refused = std::get_if<SplitResult>(&pattern)) return *refused;
    ChapterScan scan(source, {encoding, std::get<HeadingPattern>(pattern),
                              !request.m_headingPattern, progress.Stopper()});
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
        ready = FirstSizedPieceWithinReach(scan, limit);
        rule = std::make_unique<NearLimitCut>(CutAt::Line, encoding, limit,
                                              [&scan](std::uint64_t from, std::uint64_t through) {
                                                  return scan.LastStartIn(from, through);
                                              });
    }
    if (!ready) {
        found = scan.Finish();
        source.Rewind();
        return std::nullopt;
    }
    progress.PlanPasses(1);
    LabelsAsScanned labels(scan, request.m_nNaming == PieceNaming::Title);
    SourceCursor cursor(scan, progress.Listener());
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, *rule, form, {request, progress, observer}, &labels);
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    const BookChapters book = scan.Finish();
    source.Close();
    WarnOfHeadings(book, observer);
    return Completed();
}

// Pieces of at most `rule.limit` bytes (at most kNearLimitReach) that keep
// characters or lines whole, in the one pass that writes them. Their ends
// are settled by looking ahead of the cursor, which first tells whether the
// text has anything to cut at all.
SplitResult RunNearLimitSplit(TextReadStream& source, const SourceForm& form,
                              const TextCutRule& rule, const SplitRequest& request,
                              Progress& progress, SplitObserver* observer) {
    NearLimitCut cut(rule.at, rule.encoding, rule.limit);
    SourceCursor cursor(source, !form.Stored(), progress.Listener());
    if (!cursor.HasText()) return SourceEmpty();
    if (!cursor.ByteAt(rule.limit)) return NoSplitNeeded();
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, cut, form, {request, progress, observer});
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    return Completed();
}

// The book's chapters for a split that cuts by them, in one pass when a scan
// can settle the pieces as they are written (the split's result is then
// given instead), else in a first pass of their own.
std::variant<BookChapters, SplitResult> ChaptersOfBook(
    TextReadStream& source, const SourceForm& form, TextEncoding encoding, bool scannable,
    const TextCutRule& rule, const SplitRequest& request, Progress& progress,
    SplitObserver* observer) {
    if (!scannable) return ReadChapters(source, !form.Stored(), encoding, request, progress);
    std::optional<BookChapters> scanned;
    if (std::optional<SplitResult> ended = RunScannedChapterSplit(
            source, form, encoding, rule.limit, request, progress, observer, scanned)) {
        return *ended;
    }
    progress.BeginNextPass();
    return CheckedChapters(std::move(*scanned));
}

// What writing the pieces of a text split takes besides the text and its cuts.
struct TextPieceJob {
    TextConverter* converter;  // nothing: the pieces keep the source's bytes
    const SplitRequest& request;
    Progress& progress;
    SplitObserver* observer;
};

// Finds the cuts of `rule` in a first pass, or takes them from the book's
// chapters, and writes the pieces by them.
SplitResult WriteTextPieces(TextReadStream& source, const SourceForm& form,
                            const std::optional<BookChapters>& book, TextCutRule& rule,
                            const TextPieceJob& job) {
    const ModeValue mode = job.request.m_modes.back();
    const bool translate = !form.Stored();
    if (book) {
        if (book->starts.empty()) {
            if (job.observer && EveryLineIsAHeading(*book)) job.observer->EveryLineIsAHeading();
            if (mode.m_nMode == SplitMode::Chapters) {
                return Failed(SplitOutcome::NoHeadings, notices::kNoHeadings);
            }
            if (job.observer) job.observer->NoChaptersFound();
            rule.at = CutAt::Line;
        }
        for (const ChapterStart& start : book->starts) rule.chapterStarts.push_back(start.offset);
    }
    std::vector<std::uint64_t> cuts;
    if (mode.m_nMode == SplitMode::Chapters) {
        cuts = ChapterCuts(*book, static_cast<std::uint32_t>(mode.m_nValue));
    } else {
        FoundCuts found = FindTextCuts(source, translate, rule, job.progress.Listener());
        job.progress.BeginNextPass();
        if (!found.anyText) return SourceEmpty();
        cuts = std::move(found.cuts);
    }
    if (cuts.empty()) return NoSplitNeeded();
    LabelsFound labels = book && !book->starts.empty()
                             ? LabelPieces(*book, cuts, job.request.m_nNaming)
                             : LabelsFound({}, false);
    std::optional<std::uint32_t> written;
    if (job.converter) {
        written = WriteConvertedPieces({source, translate, *rule.encoding, rule.markLength}, cuts,
                                       *job.converter, {job.request, job.progress, job.observer},
                                       &labels);
    } else {
        PlannedCut cut(cuts);
        SourceCursor cursor(source, translate, job.progress.Listener());
        written =
            WritePieces(cursor, cut, form, {job.request, job.progress, job.observer}, &labels);
    }
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    return Completed();
}

// The cut rule of a text split, as far as the request and the plan tell it.
TextCutRule TextCutRuleFor(const SplitPlan& plan, const SplitRequest& request,
                           const SourceForm& form, std::optional<TextEncoding> encoding) {
    const ModeValue mode = request.m_modes.back();
    TextCutRule rule;
    rule.at = request.m_nCutAt == CutAt::Byte ? CutAt::Character : request.m_nCutAt;
    rule.encoding = encoding;
    rule.mode = mode.m_nMode;
    rule.markLength = static_cast<std::uint32_t>(MarkBytes(form.mark).size());
    if (mode.m_nMode == SplitMode::FixedSize) rule.limit = plan.m_nPieceSize;
    if (mode.m_nMode == SplitMode::CharCount)
        rule.limit = static_cast<std::uint64_t>(mode.m_nValue);
    if (mode.m_nMode == SplitMode::EqualParts) rule.parts = plan.m_nPieceCount;
    return rule;
}

// Converted pieces of at most `rule.limit` bytes, in one pass.
SplitResult RunSizedConvertedSplit(TextReadStream& source, const SourceForm& form,
                                   const TextCutRule& rule, const SplitRequest& request,
                                   Progress& progress, SplitObserver* observer) {
    const std::unique_ptr<TextConverter> converter =
        TextConverter::Open(*rule.encoding, request.m_nPieceEncoding);
    const SizedOutcome sized =
        WriteSizedConvertedPieces({source, !form.Stored(), *rule.encoding, rule.markLength},
                                  rule.at, rule.limit, *converter, {request, progress, observer});
    if (!sized.written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    if (*sized.written == 0) return sized.anyText ? NoSplitNeeded() : SourceEmpty();
    return Completed();
}

// Equal parts share the text, which a pass of its own measures. Returns
// the notice that ends the command when the text is too short to share.
std::optional<SplitResult> ShareText(TextReadStream& source, const SourceForm& form,
                                     TextCutRule& rule, Progress& progress) {
    const std::uint64_t text = MeasureText(source, !form.Stored(), progress.Listener());
    progress.BeginNextPass();
    if (text == 0) return SourceEmpty();
    rule.limit = text / rule.parts;
    if (rule.limit == 0) return NoSplitNeeded();
    return std::nullopt;
}

// The converter of converted pieces and, for pieces of a size, the widths
// of the characters in them, which the rule weighs the text by.
struct Conversion {
    std::unique_ptr<TextConverter> converter;
    std::unique_ptr<CharacterWidths> widths;
};

Conversion ConversionFor(const SplitChoice& choice, const SplitRequest& request,
                         TextCutRule& rule) {
    Conversion conversion;
    if (!choice.converts) return conversion;
    conversion.converter = TextConverter::Open(*rule.encoding, request.m_nPieceEncoding);
    if (rule.mode == SplitMode::FixedSize) {
        conversion.widths =
            std::make_unique<CharacterWidths>(*conversion.converter, *rule.encoding);
        rule.weigh = [widths = conversion.widths.get()](const std::uint8_t* bytes,
                                                        Character character) {
            return widths->Width(bytes, character);
        };
    }
    return conversion;
}

// A split that keeps characters, lines or chapters whole, or converts the
// text, by the route chosen for it.
SplitResult RunTextSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    const SplitRequest& request = job.request;
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    // Line feeds are found without knowing the encoding; anything else needs it.
    if (!encoding && (job.choice.converts || request.m_nCutAt != CutAt::Line)) {
        return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    }
    if (job.observer) job.observer->EncodingInUse(encoding);
    TextCutRule rule = TextCutRuleFor(job.plan, request, form, encoding);
    if (job.choice.measuresText) {
        if (auto ended = ShareText(source, form, rule, job.progress)) return *ended;
    }
    switch (job.choice.route) {
        case SplitRoute::TextNearLimit:
            return RunNearLimitSplit(source, form, rule, request, job.progress, job.observer);
        case SplitRoute::ConvertedSized:
            return RunSizedConvertedSplit(source, form, rule, request, job.progress, job.observer);
        default:
            break;
    }
    const Conversion conversion = ConversionFor(job.choice, request, rule);
    std::optional<BookChapters> book;
    if (job.choice.findsChapters) {
        std::variant<BookChapters, SplitResult> found =
            ChaptersOfBook(source, form, *encoding, job.choice.route == SplitRoute::ChaptersAhead,
                           rule, request, job.progress, job.observer);
        if (const SplitResult* ended = std::get_if<SplitResult>(&found)) return *ended;
        book = std::move(std::get<BookChapters>(found));
    }
    const SplitResult result =
        WriteTextPieces(source, form, book, rule,
                        {conversion.converter.get(), request, job.progress, job.observer});
    // Warnings about the headings follow the pieces, as in a split in one pass.
    if (book) WarnOfHeadings(*book, job.observer);
    return result;
}

// The dialog's cut, at counts of bytes.
SplitResult RunByteSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    // A byte cut needs no encoding; it is told only to an observer that asks.
    if (job.observer && job.observer->WantsEncoding()) {
        job.observer->EncodingInUse(EncodingToUse(source, form, job.request));
    }
    std::variant<Cut, SplitResult> chosen =
        ChooseCut(source, form, job.plan, job.request, job.progress);
    if (const SplitResult* ended = std::get_if<SplitResult>(&chosen)) return *ended;
    SourceCursor cursor(source, !form.Stored(), job.progress.Listener());
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, std::get<Cut>(chosen).Rule(), form, job.Pieces());
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (*written == 0) return SourceEmpty();
    return Completed();
}

}  // namespace

SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request, SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) {
        if (observer) observer->SourceNotOpened(ActiveFileSystem().LastOpenFailure());
        return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
    }
    plan.m_nFileLength = source.GetLength();
    if (plan.m_nFileLength == 0) return SourceEmpty();
    // A text split learns whether the text needs cutting from its cuts:
    // characters are not two bytes each, and converted text has a size of
    // its own. Only a value the plan cannot take refuses it at once.
    if (auto refusal = PlanSplit(plan, request);
        refusal && (!CutsTextAsText(request) || refusal->m_nIcon == NoticeIcon::Error)) {
        return {SplitOutcome::Refused, *refusal};
    }

    const SourceForm form = TakeSourceForm(source, request);
    const SplitChoice choice = ChooseSplit(request, plan, {plan.m_nFileLength, form.Stored()});
    Progress progress(observer, plan.m_nFileLength);
    progress.PlanPasses(choice.passes);
    const SplitJob job{choice, plan, request, progress, observer};
    return choice.route == SplitRoute::Bytes ? RunByteSplit(source, form, job)
                                             : RunTextSplit(source, form, job);
}

std::variant<BookChapters, SplitResult> ListChapters(const SplitRequest& request,
                                                     SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) {
        if (observer) observer->SourceNotOpened(ActiveFileSystem().LastOpenFailure());
        return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
    }
    const std::uint64_t length = source.GetLength();
    if (length == 0) return SourceEmpty();
    const SourceForm form = TakeSourceForm(source, request);
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    if (!encoding) return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    if (observer) observer->EncodingInUse(encoding);
    Progress progress(observer, length);
    std::variant<BookChapters, SplitResult> found =
        ReadChapters(source, !form.Stored(), *encoding, request, progress);
    if (const BookChapters* book = std::get_if<BookChapters>(&found)) {
        WarnOfHeadings(*book, observer);
        if (observer && EveryLineIsAHeading(*book)) observer->EveryLineIsAHeading();
    }
    return found;
}

}  // namespace quillan
