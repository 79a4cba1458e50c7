#include "TextSplit.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "ChapterSplit.h"
#include "ConvertedPieces.h"
#include "CopiedPieces.h"
#include "EpubBooks.h"
#include "PieceLabels.h"
#include "SourceBlock.h"
#include "SourceCursor.h"
#include "SplitResults.h"
#include "TextConverter.h"
#include "TextCuts.h"

namespace quillan {

namespace {

// Pieces of at most `rule.limit` bytes (at most kNearLimitReach) that keep
// characters or lines whole, in the one pass that writes them. Their ends
// are settled by looking ahead of the cursor, which first tells whether the
// text has anything to cut at all.
SplitResult RunNearLimitSplit(TextReadStream& source, const SourceForm& form,
                              const TextCutRule& rule, const PieceJob& job) {
    NearLimitCut cut(rule.at, rule.encoding, rule.limit);
    SourceCursor cursor(source, !form.Stored(), job.progress.Listener());
    if (!cursor.HasText()) return SourceEmpty();
    if (!cursor.ByteAt(rule.limit)) return NoSplitNeeded();
    if (!WritePieces(cursor, cut, form, job)) return PieceNotCreated();
    source.Close();
    return Completed();
}

// What writing the pieces of a text split takes besides the text and its cuts.
struct TextPieceJob {
    TextConverter* converter;  // nothing: the pieces keep the source's bytes
    PieceJob pieces;
};

// Finds the cuts of `rule` in a first pass, or takes them from the book's
// chapters, and writes the pieces by them.
SplitResult WriteTextPieces(TextReadStream& source, const SourceForm& form,
                            const std::optional<BookChapters>& book, TextCutRule& rule,
                            const TextPieceJob& job) {
    const PieceJob& pieces = job.pieces;
    const ModeValue mode = pieces.request.m_modes.back();
    const bool translate = !form.Stored();
    const bool epub = pieces.request.m_nFormat == PieceFormat::Epub;
    if (book) {
        if (book->starts.empty()) {
            if (pieces.observer && EveryLineIsAHeading(*book))
                pieces.observer->EveryLineIsAHeading();
            // A book without headings is one EPUB of one chapter.
            if (mode.m_nMode == SplitMode::Chapters && !epub) {
                return Failed(SplitOutcome::NoHeadings, notices::kNoHeadings);
            }
            if (pieces.observer) pieces.observer->NoChaptersFound();
            rule.at = CutAt::Line;
        }
        for (const ChapterStart& start : book->starts) rule.chapterStarts.push_back(start.offset);
    }
    std::vector<std::uint64_t> cuts;
    if (epub && (pieces.request.m_epub.wholeBook || book->starts.empty())) {
        // One book of all the text.
    } else if (mode.m_nMode == SplitMode::Chapters) {
        cuts = ChapterCuts(*book, static_cast<std::uint32_t>(mode.m_nValue));
    } else {
        FoundCuts found = FindTextCuts(source, translate, rule, pieces.progress.Listener());
        pieces.progress.BeginNextPass();
        if (!found.anyText) return SourceEmpty();
        cuts = std::move(found.cuts);
    }
    if (epub) {
        return WriteEpubBooks({source, translate, *rule.encoding, rule.markLength}, *book, cuts,
                              *job.converter, pieces);
    }
    if (cuts.empty()) return NoSplitNeeded();
    LabelsFound labels = book && !book->starts.empty()
                             ? LabelPieces(*book, cuts, pieces.request.m_nNaming)
                             : LabelsFound({}, false);
    std::optional<std::uint32_t> written;
    if (job.converter) {
        written = WriteConvertedPieces({source, translate, *rule.encoding, rule.markLength}, cuts,
                                       *job.converter, pieces, &labels);
    } else {
        PlannedCut cut(cuts);
        SourceCursor cursor(source, translate, pieces.progress.Listener());
        written = WritePieces(cursor, cut, form, pieces, &labels);
    }
    if (!written) return PieceNotCreated();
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
                                   const TextCutRule& rule, const PieceJob& job) {
    const std::unique_ptr<TextConverter> converter =
        TextConverter::Open(*rule.encoding, job.request.m_nPieceEncoding);
    const SizedOutcome sized =
        WriteSizedConvertedPieces({source, !form.Stored(), *rule.encoding, rule.markLength},
                                  rule.at, rule.limit, *converter, job);
    if (!sized.written) return PieceNotCreated();
    source.Close();
    if (*sized.written == 0) return sized.anyText ? NoSplitNeeded() : SourceEmpty();
    return Completed();
}

// Equal parts share `text` bytes of text. Returns the notice that ends the
// command when the text is too short to share.
std::optional<SplitResult> ShareAmongParts(std::uint64_t text, TextCutRule& rule) {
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
    // An EPUB book's text is UTF-8.
    const PieceEncoding target =
        request.m_nFormat == PieceFormat::Epub ? PieceEncoding::Utf8 : request.m_nPieceEncoding;
    conversion.converter = TextConverter::Open(*rule.encoding, target);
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

}  // namespace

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
    // The pass that finds the chapters measures the text too.
    if (job.choice.measuresText && !job.choice.findsChapters) {
        const std::uint64_t text = MeasureText(source, !form.Stored(), job.progress.Listener());
        job.progress.BeginNextPass();
        if (auto ended = ShareAmongParts(text, rule)) return *ended;
    }
    switch (job.choice.route) {
        case SplitRoute::TextNearLimit:
            return RunNearLimitSplit(source, form, rule, job.Pieces());
        case SplitRoute::ConvertedSized:
            return RunSizedConvertedSplit(source, form, rule, job.Pieces());
        default:
            break;
    }
    const Conversion conversion = ConversionFor(job.choice, request, rule);
    std::optional<BookChapters> book;
    if (job.choice.findsChapters) {
        std::variant<BookChapters, SplitResult> found = ChaptersOfBook(
            source, form, {*encoding, rule.limit, job.choice.route == SplitRoute::ChaptersAhead},
            job.Pieces());
        if (const SplitResult* ended = std::get_if<SplitResult>(&found)) return *ended;
        book = std::move(std::get<BookChapters>(found));
        if (job.choice.measuresText) {
            if (auto ended = ShareAmongParts(book->textLength, rule)) return *ended;
        }
    }
    const SplitResult result =
        WriteTextPieces(source, form, book, rule, {conversion.converter.get(), job.Pieces()});
    // Warnings about the headings follow the pieces, as in a split in one pass.
    if (book) WarnOfHeadings(*book, job.observer);
    return result;
}

}  // namespace quillan
