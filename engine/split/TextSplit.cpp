#include "TextSplit.h"

#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "ChapterSplit.h"
#include "CleanedText.h"
#include "ConvertedBook.h"
#include "CutDriver.h"
#include "EpubBooks.h"
#include "PieceLabels.h"
#include "RecordingFinders.h"
#include "SourceBlock.h"
#include "SplitResults.h"
#include "TextConverter.h"
#include "TextCuts.h"
#include "TxtPieceWriter.h"

namespace quillan {

namespace {

// What writing the pieces of a text split takes besides the text and its cuts.
struct TextPieceJob {
    TextConverter* converter;  // nothing: the pieces keep the source's bytes
    PieceJob pieces;
};

// A book's chapters found before its pieces, and, for EPUB books of a
// size, their cuts.
struct FoundChapters {
    BookChapters book;
    std::optional<std::vector<std::uint64_t>> cuts;
};

// How many characters became U+FFFD: in the pieces' conversion, and as a
// converted source was read.
void TellReplaced(const TextReadStream& source, const TextPieceJob& job,
                  const TxtPieceWriter& writer) {
    if (!job.converter && !source.Transform()) return;
    const std::uint64_t inPieces = job.converter ? writer.Replaced() : 0;
    Tell(job.pieces.observer, events::CharactersReplaced{inPieces + ReplacedInSource(source)});
}

TxtPieceForm PieceFormFor(const SourceForm& form, const TextCutRule& rule,
                          const TextPieceJob& job) {
    if (!job.converter) return CopiedPieceForm(form);
    return ConvertedPieceForm(form, job.pieces.choice.pieceEncoding, job.converter, *rule.encoding);
}

// Without a chapter heading, a cut before chapters falls at line ends; a
// split into chapters ends with its notice.
std::optional<SplitResult> TakeChapterStarts(const BookChapters& book, TextCutRule& rule,
                                             const PieceJob& pieces) {
    if (book.starts.empty()) {
        // A book without headings is one EPUB book of one chapter.
        const bool refused = pieces.choice.refusesWithoutChapters;
        TellNoChapters(book, !refused, pieces.observer);
        if (refused) return Failed(SplitOutcome::NoHeadings, notices::kNoHeadings);
        rule.at = CutAt::Line;
    }
    for (const ChapterStart& start : book.starts) rule.chapterStarts.push_back(start.offset);
    return std::nullopt;
}

// EPUB books of the book's chapters: the cuts a .txt split would make are
// found first (none: one book of all the text), and the books written by
// them. Books of a size have their cuts found with the chapters.
SplitResult WriteEpubPieces(TextReadStream& source, const SourceForm& form,
                            const FoundChapters& found, const TextCutRule& rule,
                            const TextPieceJob& job) {
    const PieceJob& pieces = job.pieces;
    const BookChapters& book = found.book;
    const bool translate = !form.Stored();
    const BookCuts cutsBy = book.starts.empty() ? BookCuts::WholeBook : pieces.choice.bookCuts;
    std::optional<PlannedCuts> planned;
    std::optional<TextCutFinder> finder;
    switch (cutsBy) {
        case BookCuts::None:
        case BookCuts::WholeBook:
            planned.emplace(std::vector<std::uint64_t>{});  // one book of all the text
            break;
        case BookCuts::FoundFirst:
            planned.emplace(found.cuts.value_or(std::vector<std::uint64_t>{}));
            break;
        case BookCuts::ChapterCount: {
            const ModeValue mode = pieces.request.m_modes.back();
            planned.emplace(EpubChapterCuts(book, static_cast<std::uint32_t>(mode.m_nValue)));
            break;
        }
        case BookCuts::AsWritten:
            // Equal parts: the text's length known, cut as the books are written.
            finder.emplace(rule);
            break;
    }
    CutFinder& cuts = planned ? static_cast<CutFinder&>(*planned) : *finder;
    return WriteEpubBooks({source, translate, *rule.encoding, rule.markLength}, book, cuts,
                          *job.converter, pieces);
}

// Writes the pieces of `rule`, cut by the driver as it reads, or the EPUB
// books of the book's chapters.
SplitResult WriteTextPieces(TextReadStream& source, const SourceForm& form,
                            const std::optional<FoundChapters>& found, TextCutRule& rule,
                            const TextPieceJob& job) {
    const PieceJob& pieces = job.pieces;
    const bool translate = !form.Stored();
    const BookChapters* const book = found ? &found->book : nullptr;
    if (book) {
        if (auto ended = TakeChapterStarts(*book, rule, pieces)) return *ended;
        if (pieces.choice.output == PieceOutput::EpubBooks) {
            return WriteEpubPieces(source, form, *found, rule, job);
        }
    }
    TxtPieceWriter writer(PieceFormFor(form, rule, job), pieces);
    std::optional<LabelsOfBook> labels;
    if (book && !book->starts.empty() && WantsLabels(pieces)) {
        labels.emplace(*book, pieces.choice.titled);
    }
    PieceLabels* const labelled = labels ? &*labels : nullptr;
    TextCutFinder finder(rule);
    const SplitResult result =
        ResultOf(DrivePieces({source, translate, pieces.request.m_nHeldTextBudget, pieces.progress},
                             finder, writer, labelled));
    if (result.m_nOutcome != SplitOutcome::Completed) return result;
    source.Close();
    TellReplaced(source, job, writer);
    return result;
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

// Equal parts share `text` bytes of text. Returns the notice that ends the
// command when the text is too short to share.
std::optional<SplitResult> ShareAmongParts(std::uint64_t text, TextCutRule& rule) {
    if (text == 0) return SourceEmpty();
    rule.limit = text / rule.parts;
    if (rule.limit == 0) return NoSplitNeeded();
    return std::nullopt;
}

// The converter of converted pieces and, for pieces of a size, the widths
// of the characters in them, which the rule weighs the text by, measured by
// a converter of their own.
struct Conversion {
    std::unique_ptr<TextConverter> converter;
    std::unique_ptr<TextConverter> measurer;
    std::unique_ptr<CharacterWidths> widths;
};

Conversion ConversionFor(const SplitChoice& choice, const SplitRequest& request,
                         TextCutRule& rule) {
    Conversion conversion;
    if (!choice.converts) return conversion;
    // An EPUB book's text is UTF-8.
    conversion.converter = TextConverter::Open(*rule.encoding, choice.pieceEncoding);
    if (rule.mode == SplitMode::FixedSize) {
        conversion.measurer = TextConverter::Open(*rule.encoding, request.m_nPieceEncoding);
        conversion.widths = std::make_unique<CharacterWidths>(*conversion.measurer, *rule.encoding);
        rule.weigh = [widths = conversion.widths.get()](const std::uint8_t* bytes,
                                                        Character character) {
            return widths->Width(bytes, character);
        };
        const PieceEncoding measured = request.m_nPieceEncoding;
        rule.weighsOwnBytes =
            rule.encoding == TextEncoding::Utf8 &&
            (measured == PieceEncoding::Utf8 || measured == PieceEncoding::Utf8WithMark);
    }
    return conversion;
}

// Pieces of whole chapters, found with their cuts as the text is read.
SplitResult WriteWholeChapters(TextReadStream& source, const SourceForm& form, TextCutRule rule,
                               const TextPieceJob& job) {
    const PieceJob& pieces = job.pieces;
    TxtPieceWriter writer(PieceFormFor(form, rule, job), pieces);
    const ChapterPieces written = WriteChapterPieces(source, form, std::move(rule), writer, pieces);
    const SplitResult& result = written.result;
    if (result.m_nOutcome == SplitOutcome::SourceEmpty) return result;
    // A piece that could not be had ends the split partway through the book:
    // what was found of its headings by then is not the book's.
    if (result.m_nOutcome == SplitOutcome::PieceNotCreated) return result;
    if (result.m_nOutcome == SplitOutcome::Completed) {
        source.Close();
        TellReplaced(source, job, writer);
    }
    const bool cutAtLines = !pieces.choice.intoChapters;
    TellNoChapters(written.book, cutAtLines, pieces.observer);
    WarnOfHeadings(written.book, pieces.request, pieces.observer);
    return result;
}

// The first pass of a split that needs the book's chapters before its
// pieces: with the cuts of EPUB books of a size, found as the chapters are.
std::variant<FoundChapters, SplitResult> ChaptersFirst(TextReadStream& source,
                                                       const SourceForm& form,
                                                       const TextCutRule& rule,
                                                       const PieceJob& job) {
    const SplitRequest& request = job.request;
    if (job.choice.firstPass == FirstPass::ChaptersAndCuts) {
        SizedChapters sized = FindSizedChapters(source, !form.Stored(), rule, job);
        if (sized.book.textLength == 0) return SourceEmpty();
        return FoundChapters{std::move(sized.book), std::move(sized.cuts)};
    }
    std::variant<BookChapters, SplitResult> read =
        ReadChapters(source, !form.Stored(), *rule.encoding, request, job.progress);
    if (const SplitResult* ended = std::get_if<SplitResult>(&read)) return *ended;
    return FoundChapters{std::move(std::get<BookChapters>(read)), std::nullopt};
}

void TellCleanedLines(CleanedText& cleaned, SplitObserver* observer) {
    for (CleanedLine& line : cleaned.TakeNotes()) {
        Tell(observer, events::LineCleaned{line.line, line.rule, std::move(line.text)});
    }
}

// The cleaned text in the way of every read of the source while it lives,
// its lines told after each block.
class CleaningStage {
public:
    CleaningStage(TextReadStream& source, CleanedText& cleaned, Progress& progress,
                  SplitObserver* observer)
        : m_source(source), m_progress(progress) {
        source.ReadThrough(&cleaned);
        progress.AfterEachBlock([&cleaned, observer] { TellCleanedLines(cleaned, observer); });
    }
    ~CleaningStage() {
        m_progress.AfterEachBlock(nullptr);
        m_source.ReadThrough(nullptr);
    }
    CleaningStage(const CleaningStage&) = delete;
    CleaningStage& operator=(const CleaningStage&) = delete;

private:
    TextReadStream& m_source;
    Progress& m_progress;
};

SplitResult RunTextSplitOf(TextReadStream& source, const SourceForm& form, const SplitJob& job,
                           std::optional<TextEncoding> encoding) {
    const SplitRequest& request = job.request;
    TextCutRule rule = TextCutRuleFor(job.plan, request, form, encoding);
    // The pass that finds the chapters measures the text too.
    if (job.choice.firstPass == FirstPass::Length) {
        TextLengthFinder length;
        RecordPass({source, !form.Stored(), request.m_nHeldTextBudget, job.progress}, length);
        if (auto ended = ShareAmongParts(length.Length(), rule)) return *ended;
    }
    const Conversion conversion = ConversionFor(job.choice, request, rule);
    const TextPieceJob pieceJob{conversion.converter.get(), job.Pieces()};
    if (job.choice.route == SplitRoute::ChapterCuts) {
        return WriteWholeChapters(source, form, std::move(rule), pieceJob);
    }
    std::optional<FoundChapters> found;
    if (job.choice.findsChapters) {
        std::variant<FoundChapters, SplitResult> first =
            ChaptersFirst(source, form, rule, job.Pieces());
        if (const SplitResult* ended = std::get_if<SplitResult>(&first)) return *ended;
        found = std::move(std::get<FoundChapters>(first));
        if (job.choice.measuresText) {
            if (auto ended = ShareAmongParts(found->book.textLength, rule)) return *ended;
        }
    }
    const SplitResult result = WriteTextPieces(source, form, found, rule, pieceJob);
    // Warnings about the headings follow the pieces, and a split that could
    // not make one tells only that, as in a split in one pass.
    if (found && result.m_nOutcome != SplitOutcome::PieceNotCreated) {
        WarnOfHeadings(found->book, job.request, job.observer);
    }
    return result;
}

}  // namespace

// A split that keeps characters, lines or chapters whole, or converts or
// cleans the text, by the route chosen for it.
SplitResult RunTextSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    const SplitRequest& request = job.request;
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    // Line feeds are found without knowing the encoding; anything else needs it.
    if (!encoding && job.choice.needsEncoding) {
        return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    }
    Tell(job.observer, events::EncodingInUse{job.convertedFrom ? job.convertedFrom : encoding});
    if (!request.m_cleaning.Any()) return RunTextSplitOf(source, form, job, encoding);
    // Every pass reads the cleaned text, and what it took is told as it goes.
    const std::span<const std::uint8_t> mark = MarkBytes(form.mark);
    CleanedText cleaned(request.m_cleaning, *encoding, !form.Stored(),
                        {reinterpret_cast<const char*>(mark.data()), mark.size()});
    const CleaningStage stage(source, cleaned, job.progress, job.observer);
    const SplitResult result = RunTextSplitOf(source, form, job, encoding);
    TellCleanedLines(cleaned, job.observer);
    Tell(job.observer, events::TextCleaned{cleaned.Counts()});
    return result;
}

}  // namespace quillan
