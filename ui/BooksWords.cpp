/*
 * Turns the results of surveying, cleaning and cutting books into finished sentences in the user's
 * language, as wide strings with CR LF between lines. Nothing is stored between calls: each
 * function reads its argument and returns new text. A run's end goes from RunEndText, which counts
 * the successes, to AddBook for each book, which picks the outcome, warning and cleaning
 * sentences. The cleaning preview shares the rule names and the counts text with that report.
 * Sentences go through Translate or TranslatePlural before Format fills their numbered places, so
 * a translation may put the values in another order.
 */
#include "BooksWords.h"

#include <cstddef>

#include "FileSystem.h"
#include "TextEncoding.h"
#include "Translation.h"
#include "WideText.h"

namespace ui {

using quillan::CleanRule;
using quillan::Format;
using quillan::Translatable;
using quillan::Translate;
using quillan::TranslatePlural;
namespace model = quillan::model;

namespace {

// So many warnings are shown a book; the count of the others follows.
constexpr std::size_t kWarningsShown = 20;

// The second number is written as it stands, so it must be a single digit: SizeText passes tenths
// % 10. The point is the same in every language.
std::wstring Fixed(std::uint64_t whole, std::uint64_t tenths) {
    return std::to_wstring(whole) + L"." + std::to_wstring(tenths);
}

std::wstring Wide(const std::string& utf8) {
    return quillan::WideFromUtf8(utf8);
}

std::wstring Number(std::uint64_t value) {
    return CountText(value);
}

// Each rule as a reader knows it, in the order of CleanRule.
constexpr std::string_view kRuleNames[] = {
    Translatable("links"),      Translatable("site ads"),     Translatable("repeated titles"),
    Translatable("blank runs"), Translatable("indents"),      Translatable("end spaces"),
    Translatable("unwrapping"), Translatable("your pattern"), Translatable("your pattern"),
};
// The array takes its size from its entries, so a rule added without a name stops the build here.
// Names in the wrong order are not caught.
static_assert(std::size(kRuleNames) == quillan::kCleanRuleCount);

std::wstring RuleName(CleanRule rule) {
    // The table keeps the untranslated words and the lookup happens at each call, so the name
    // comes out in the language in use then. The rule's value is the index, with no range check.
    return Translate(kRuleNames[static_cast<std::size_t>(rule)]);
}

// The rules that keep a line and change it; the others take it.
bool ChangesLine(CleanRule rule) {
    // CleanedLineText and CleanedCountsText both ask this, so a line listed as changed is also
    // counted as changed. A new rule that edits lines in place must be added here, or both will
    // say its lines were taken out.
    return rule == CleanRule::Indent || rule == CleanRule::Spaces;
}

std::wstring CleanedLineText(const model::CleanedLine& line) {
    const std::wstring number = CountText(line.line);
    const std::wstring text = quillan::WideFromUtf8(line.text);
    // Unwrap and RemoveGaveUp have sentences of their own and must be tested before the general
    // cases. Otherwise a line that stays, because the pattern gave up on it, would fall through to
    // the last sentence and be told as gone.
    if (line.rule == CleanRule::Unwrap) {
        return Format(Translate("Line {1} joins the line above: {2}"), {number, text});
    }
    if (line.rule == CleanRule::RemoveGaveUp) {
        return Format(Translate("Line {1} stays: your pattern is too hard to match on it: {2}"),
                      {number, text});
    }
    if (ChangesLine(line.rule)) {
        return Format(Translate("Line {1} changes ({2}): {3}"),
                      {number, RuleName(line.rule), text});
    }
    return Format(Translate("Line {1} goes ({2}): {3}"), {number, RuleName(line.rule), text});
}

// A line a rule that took or changed lines, CR LF before each.
std::wstring CleanedCountsText(const quillan::CleanedCounts& counts) {
    // Stays empty when no rule touched a line, so callers can append the result without a test.
    std::wstring text;
    for (std::size_t at = 0; at < counts.size(); ++at) {
        const std::uint64_t lines = counts[at];
        // The position in counts is the rule's value, the same numbering that kRuleNames follows.
        const auto rule = static_cast<CleanRule>(at);
        // Lines a pattern gave up on were each shown, and were not taken.
        if (lines == 0 || rule == CleanRule::RemoveGaveUp) continue;
        const std::wstring count = CountText(lines);
        if (rule == CleanRule::Unwrap) {
            // The number is passed twice: as a value to choose the singular or plural form, and as
            // grouped text to fill {1}.
            text += L"\r\n" +
                    Format(TranslatePlural("{1} line joined to the line above (unwrap)",
                                           "{1} lines joined to the line above (unwrap)", lines),
                           {count});
        } else if (ChangesLine(rule)) {
            text += L"\r\n" + Format(TranslatePlural("{1} line changed ({2})",
                                                     "{1} lines changed ({2})", lines),
                                     {count, RuleName(rule)});
        } else {
            text += L"\r\n" + Format(TranslatePlural("{1} line taken out ({2})",
                                                     "{1} lines taken out ({2})", lines),
                                     {count, RuleName(rule)});
        }
    }
    return text;
}

std::wstring HeadingKindText(quillan::HeadingKind kind) {
    return kind == quillan::HeadingKind::Volume ? Translate("volume") : Translate("chapter");
}

std::wstring WarningText(const quillan::ChapterWarning& warning) {
    using Kind = quillan::ChapterWarningKind;
    // The line number is {1} in each sentence and the quoted text, where used, is {2}, even where
    // the words name the text first. What {3} and {4} hold depends on the kind.
    const std::wstring line = Number(warning.line);
    const std::wstring text = Wide(warning.text);
    switch (warning.kind) {
        case Kind::NumberRepeats:
            return Format(Translate("Line {1}: \"{2}\" has the same number as the {3} before it."),
                          {line, text, HeadingKindText(warning.heading)});
        case Kind::NumberGoesBack:
            return Format(Translate("Line {1}: \"{2}\" is numbered {3}, below the {4} before it."),
                          {line, text, Number(warning.number), Number(warning.previous)});
        case Kind::NumberSkips:
            return Format(Translate("Line {1}: \"{2}\" is numbered {3}, after {4}: some may be "
                                    "missing."),
                          {line, text, Number(warning.number), Number(warning.previous)});
        case Kind::TooLongForHeading:
            return Format(Translate("Line {1}: \"{2}\" reads like a heading but is longer than {3} "
                                    "characters, so it was taken for text."),
                          {line, text, Number(warning.limit)});
        case Kind::PatternLimitReached:
            return Format(Translate("Line {1}: the heading pattern gave up on this line, which was "
                                    "taken for text."),
                          {line});
        case Kind::TooLongToMatch:
            // The limit is {2} here, since this sentence does not quote the text; in the
            // TooLongForHeading one it is {3}.
            return Format(Translate("Line {1} is longer than {2} bytes and was not looked at for a "
                                    "heading."),
                          {line, Number(warning.limit)});
        case Kind::MostBeforeFirstHeading:
            return Format(Translate("More than half of the book comes before its first heading, "
                                    "\"{2}\" at line {1}: is a heading missed?"),
                          {line, text});
        case Kind::MostInOneChapter:
            return Format(Translate("More than half of the book is in the chapter \"{2}\" at line "
                                    "{1}: are headings missed?"),
                          {line, text});
    }
    // Reached only by a kind the switch does not list; the line's own text is then shown alone.
    return text;
}

std::wstring OutcomeText(const model::RunReport& report) {
    using quillan::SplitOutcome;
    // There is no default, so a compiler that checks switches over enums can point out an outcome
    // added without words. An openFailure that is absent gives an empty reason, since an empty
    // optional must not be dereferenced.
    switch (report.outcome) {
        case SplitOutcome::Completed:
            return std::wstring();
        case SplitOutcome::SourceNotOpened:
            return Format(
                Translate("The book could not be opened: {1}."),
                {report.openFailure ? OpenFailureText(*report.openFailure) : std::wstring()});
        case SplitOutcome::SourceEmpty:
            return Translate("The book is empty: there is nothing to cut.");
        case SplitOutcome::Refused:
            return Format(Translate("Nothing was cut with these choices: {1}"),
                          {report.notice.m_strText});
        case SplitOutcome::PieceNotCreated:
            return Format(
                Translate("{1} could not be made: {2}. The pieces before it stay."),
                {report.failedPiece,
                 report.openFailure ? OpenFailureText(*report.openFailure) : std::wstring()});
        case SplitOutcome::EncodingUnknown:
            return Translate("The book's encoding could not be told: choose it under Encoding.");
        case SplitOutcome::NoHeadings:
            return Translate(
                "No chapter headings were found: cut by size or parts, or give a "
                "heading pattern.");
        case SplitOutcome::CoverNotRead:
            return Translate("The cover image could not be read.");
        case SplitOutcome::CoverNotImage:
            return Translate("The cover image is neither a JPEG nor a PNG image.");
        case SplitOutcome::CoverCutShort:
            return Translate("The cover image is cut short.");
        case SplitOutcome::StyleNotRead:
            return Translate("The style sheet could not be read.");
    }
    return std::wstring();
}

// For an EPUB run each piece is a book in itself, so the same count is worded as books instead of
// pieces.
std::wstring WrittenText(const BookRunEnd& book, std::size_t pieces) {
    if (book.epub) {
        return Format(TranslatePlural("{1} EPUB book written in {2}.",
                                      "{1} EPUB books written in {2}.", pieces),
                      {Number(pieces), book.folder});
    }
    return Format(
        TranslatePlural("{1} piece written in {2}.", "{1} pieces written in {2}.", pieces),
        {Number(pieces), book.folder});
}

void AddBook(std::wstring& text, const BookRunEnd& book) {
    // The two line ends leave a blank line between this book and the summary or the book before
    // it.
    text += L"\r\n\r\n" + book.book + L"\r\n";
    if (book.skipped) {
        text += Translate("Not started: the run was stopped before this book.");
        return;
    }
    // Everything after this point reads the report, so a book without one must leave here, with
    // its failure as the only explanation.
    if (!book.report) {
        text += book.failure;
        return;
    }
    const model::RunReport& report = *book.report;
    // Tested before the outcome, so a stopped book is told as stopped whatever outcome its report
    // holds. The pieces counted are those that stay in the folder.
    if (report.stopped) {
        text +=
            Format(TranslatePlural("Stopped: {1} whole piece stays in {2}.",
                                   "Stopped: {1} whole pieces stay in {2}.", report.pieces.size()),
                   {Number(report.pieces.size()), book.folder});
    } else if (report.outcome == quillan::SplitOutcome::Completed) {
        text += WrittenText(book, report.pieces.size());
    } else {
        text += OutcomeText(report);
    }
    // A report and a failure can come together, when something went wrong while the book ran.
    // Succeeded then does not count the book as done, even if its outcome is Completed.
    if (!book.failure.empty()) text += L"\r\n" + book.failure;
    if (report.charactersReplaced > 0) {
        text += L"\r\n" + Format(TranslatePlural("{1} character has no form in the pieces' "
                                                 "encoding and was replaced.",
                                                 "{1} characters have no form in the pieces' "
                                                 "encoding and were replaced.",
                                                 report.charactersReplaced),
                                 {Number(report.charactersReplaced)});
    }
    for (std::size_t index = 0; index < report.warnings.size() && index < kWarningsShown; ++index) {
        text += L"\r\n" + WarningText(report.warnings[index]);
    }
    if (report.warnings.size() > kWarningsShown) {
        // Taken only when there are more warnings than are shown, so the unsigned subtraction
        // cannot wrap. With 23 warnings, 20 are listed and the line says 3 more.
        const std::size_t more = report.warnings.size() - kWarningsShown;
        text += L"\r\n" +
                Format(TranslatePlural("And {1} warning more.", "And {1} warnings more.", more),
                       {Number(more)});
    }
    text += CleanedCountsText(report.cleaned);
}

bool Succeeded(const BookRunEnd& book) {
    // The report is tested first because the later conditions dereference it. A book without one,
    // such as one that failed before it started, is not a success.
    return book.report && !book.report->stopped && book.failure.empty() &&
           book.report->outcome == quillan::SplitOutcome::Completed;
}

}  // namespace

std::wstring CountText(std::uint64_t count) {
    std::wstring digits = std::to_wstring(count);
    // Works from the right, so a comma put in never shifts the places still to come: 1234567
    // becomes 1234,567 with at = 7, then 1,234,567 with at = 4. Stopping at 3 keeps a comma from
    // leading a number such as 123.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, L",");
    return digits;
}

std::wstring SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kilo = 1024;
    if (bytes < kilo) return Format(Translate("{1} bytes"), {CountText(bytes)});
    // Whole kilobytes, rounded down: 2047 bytes read as 1 KB.
    if (bytes < kilo * kilo) return Format(Translate("{1} KB"), {CountText(bytes / kilo)});
    // Multiplying before dividing keeps the tenth that integer division would drop. For 3,000,000
    // bytes this gives 28, shown as 2.8 MB; the rest is cut off, not rounded.
    const std::uint64_t tenths = bytes * 10 / (kilo * kilo);
    return Format(Translate("{1} MB"), {Fixed(tenths / 10, tenths % 10)});
}

std::wstring EncodingName(TextEncoding encoding) {
    std::wstring name(quillan::EncodingDisplayName(encoding));
    // Readers know GB18030 books as GBK ones.
    if (encoding == TextEncoding::Gb18030) name += L" (GBK)";
    return name;
}

std::wstring BookFactsText(const model::BookSurvey& survey) {
    // The number of headings is the number of entries in the survey's chapters.
    std::wstring text = Format(Translate("{1}, {2} characters, {3} lines, {4} headings"),
                               {SizeText(survey.sizeBytes), CountText(survey.counts.characters),
                                CountText(survey.counts.lines), CountText(survey.chapters.size())});
    if (survey.everyLineIsAHeading) {
        text += L" " + Translate("(the pattern takes every line for a heading)");
    }
    return text;
}

std::wstring SurveyFailureText(const model::SurveyFailure& failure) {
    using quillan::SplitOutcome;
    // A pattern error is told first, whatever the outcome says. Its message is UTF-8 and has to be
    // widened.
    if (failure.patternError) {
        return Format(Translate("The heading pattern is not valid: {1}"),
                      {Wide(failure.patternError->message)});
    }
    switch (failure.outcome) {
        case SplitOutcome::SourceEmpty:
            return Translate("The book is empty.");
        case SplitOutcome::EncodingUnknown:
            return Translate("The book's encoding could not be told: choose it under Encoding.");
        // Each outcome not named above is worded as a failure to open, with an empty reason if
        // none was recorded.
        default:
            return Format(
                Translate("The book could not be opened: {1}."),
                {failure.openFailure ? OpenFailureText(*failure.openFailure) : std::wstring()});
    }
}

std::wstring ChoiceFaultText(model::ChoiceFault fault) {
    switch (fault) {
        case model::ChoiceFault::Size:
            // The upper bound comes from the model's constant, so the sentence follows if that
            // limit changes.
            return Format(Translate("The size must be a number of KB from 1 to {1}."),
                          {CountText(model::kLargestPieceKilobytes)});
        case model::ChoiceFault::ChaptersEach:
        case model::ChoiceFault::EpubChapters:
            return Translate("The number of chapters must be 1 or more.");
        case model::ChoiceFault::Parts:
            return Translate("The number of parts must be 1 or more.");
        case model::ChoiceFault::Language:
            return Translate("The language must be a tag such as zh-CN, or empty.");
        case model::ChoiceFault::RemovePattern:
            return Translate("The pattern of lines to remove is not valid.");
    }
    return std::wstring();
}

std::wstring OpenFailureText(const OpenFailure& failure) {
    // These are fragments, in lower case and without a full stop, because callers set them after a
    // colon inside their own sentence. Only the System kind uses the failure's code.
    switch (failure.kind) {
        case OpenFailure::Kind::NotARegularFile:
            return Translate("it is not a file");
        case OpenFailure::Kind::InUse:
            return Translate("another program is using it");
        case OpenFailure::Kind::NameTooLong:
            return Translate("its path is too long");
        case OpenFailure::Kind::System:
            break;
    }
    return quillan::ErrorText(failure.code);
}

std::wstring FileErrorText(const FileError& error) {
    return Format(Translate("{1} could not be read or written: {2}."),
                  {error.m_strPath, quillan::ErrorText(error.m_errorCode)});
}

std::wstring RunEndText(const std::vector<BookRunEnd>& books) {
    std::size_t done = 0;
    // Counted in a pass of its own because the summary stands before the paragraphs. With three
    // books of which one was skipped, it reads 2 of 3; an empty list counts as all done, with 0.
    for (const BookRunEnd& book : books) done += Succeeded(book) ? 1 : 0;
    std::wstring text =
        done == books.size()
            ? Format(TranslatePlural("Done: {1} book cut.", "Done: {1} books cut.", done),
                     {CountText(done)})
            : Format(Translate("{1} of {2} books cut; see below for the others."),
                     {CountText(done), CountText(books.size())});
    for (const BookRunEnd& book : books) AddBook(text, book);
    return text;
}

std::wstring ConverterFailureText(const quillan::ConverterLoadFailure& failure) {
    using Kind = quillan::ConverterLoadFailure::Kind;
    switch (failure.kind) {
        // Leaves the switch for the general sentence at the end, which names no file.
        case Kind::Unavailable:
            break;
        case Kind::Missing:
            return Format(Translate("The conversion's file {1} could not be opened: {2}."),
                          {failure.path, quillan::ErrorText(failure.why)});
        case Kind::Corrupt:
            return Format(Translate("The conversion's file {1} is damaged."), {failure.path});
    }
    return Translate("This program cannot convert between simplified and traditional Chinese.");
}

std::wstring CleaningPreviewText(const model::CleaningPreview& preview) {
    if (preview.stopped) return Translate("The preview of the cleaning was stopped.");
    if (preview.outcome != quillan::SplitOutcome::Completed) {
        // The empty last member means no pattern error, so the answer is chosen by the outcome
        // alone.
        return SurveyFailureText({preview.outcome, preview.openFailure, {}});
    }
    // Lines a pattern gave up on are listed too, but stay.
    const std::uint64_t kept = preview.counts[static_cast<std::size_t>(CleanRule::RemoveGaveUp)];
    std::uint64_t total = 0;
    for (const std::uint64_t lines : preview.counts) total += lines;
    // The sum includes the lines the pattern gave up on, which cleaning leaves alone. Since kept
    // is one of the counts added, the subtraction cannot go below zero.
    total -= kept;
    if (total == 0 && kept == 0) return Translate("Cleaning would change no line of this book.");
    std::wstring text = Format(TranslatePlural("Cleaning would take or change {1} line:",
                                               "Cleaning would take or change {1} lines:", total),
                               {CountText(total)});
    for (const model::CleanedLine& line : preview.lines) text += L"\r\n" + CleanedLineText(line);
    // The list may hold fewer lines than were counted, and it includes those that stay, so kept is
    // added back. With 125 lines to take or change, 5 kept and 100 listed, the heading says 125
    // and this line says 30 more.
    if (total + kept > preview.lines.size()) {
        const std::uint64_t more = total + kept - preview.lines.size();
        text += L"\r\n" + Format(TranslatePlural("And {1} line more.", "And {1} lines more.", more),
                                 {CountText(more)});
    }
    // The counts text starts with its own CR LF, so this one makes a blank line between the list
    // and the counts.
    return text + L"\r\n" + CleanedCountsText(preview.counts);
}

}  // namespace ui
