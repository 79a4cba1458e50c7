/*
 * Puts what happens in a split into translated text for the terminal. OnEvent hands each event to
 * the On overload for its type, which writes a line at once or keeps something for later, such as
 * the encoding, the listed books or the reason for a failure. The free functions make the texts
 * for warnings, failures, refusals and summaries and return them without writing. Say and
 * ListPiece do the writing to the two sinks, and both erase the progress line first, since it may
 * stand on the same terminal.
 */
#include "Report.h"

#include <initializer_list>
#include <string_view>
#include <variant>

#include "Interruption.h"
#include "OutputFolder.h"
#include "Translation.h"
#include "WideText.h"

namespace quillan::cli {

namespace {

// Gives plain digits without grouping, as text, because that is what fills the placeholders of
// Format.
std::wstring Number(std::uint64_t number) {
    return std::to_wstring(number);
}

// A line of the tool's own on standard error, after its name.
std::wstring ToolLine(const std::wstring& text) {
    // The line end is added here, so the result must not be wrapped a second time or given another
    // newline.
    return L"quillan: " + text + L"\n";
}

// The line that says why, after the notice or failure text: the path and
// the system's message for the code made where the failure happened.
std::wstring SystemReasonLine(const std::wstring& path, const std::error_code& code) {
    return ToolLine(Format(Translate("{1}: {2}"), {path, ErrorText(code)}));
}

// An empty optional is a valid input and reads as "not known".
std::wstring EncodingText(const std::optional<TextEncoding>& encoding) {
    return encoding ? std::wstring(EncodingDisplayName(*encoding)) : Translate("not known");
}

std::wstring PieceEncodingText(PieceEncoding encoding, const std::optional<TextEncoding>& source) {
    switch (encoding) {
        case PieceEncoding::Keep:
            // Kept bytes are in the source's own encoding, so its name is used when there is one;
            // otherwise the text can say no more than whose bytes they are.
            return source ? std::wstring(EncodingDisplayName(*source))
                          : Translate("the source's bytes");
        case PieceEncoding::Utf8:
            return L"UTF-8";
        case PieceEncoding::Utf8WithMark:
            return Translate("UTF-8 with a byte-order mark");
        case PieceEncoding::Gb18030:
            return L"GB18030";
    }
    // Reached by a value that no case names; the text is then empty.
    return {};
}

// Words the three warnings about heading numbers, for WarningText. Volumes and chapters have whole
// sentences of their own instead of one sentence with the word put in, so that a translation can
// follow its own grammar. The placeholders keep one order throughout: line, heading text, number,
// previous number, count skipped.
std::wstring NumberWarningText(const ChapterWarning& warning) {
    const std::wstring line = Number(warning.line);
    const std::wstring text = WideFromUtf8(warning.text);
    const std::wstring number = Number(warning.number);
    const std::wstring previous = Number(warning.previous);
    const bool volume = warning.heading == HeadingKind::Volume;
    // Chapter 6 after chapter 4 gives 6 == 4 + 2: chapter 5 alone is missing. The value has a
    // meaning for skips and is read after the switch, when repeats and steps back have returned.
    const bool skipsOne = warning.number == warning.previous + 2;
    switch (warning.kind) {
        case ChapterWarningKind::NumberRepeats:
            return volume ? Format(Translate("line {1}: {2}: repeats volume {3}"),
                                   {line, text, number})
                          : Format(Translate("line {1}: {2}: repeats chapter {3}"),
                                   {line, text, number});
        case ChapterWarningKind::NumberGoesBack:
            return volume ? Format(Translate("line {1}: {2}: volume {3} comes after volume {4}"),
                                   {line, text, number, previous})
                          : Format(Translate("line {1}: {2}: chapter {3} comes after chapter {4}"),
                                   {line, text, number, previous});
        // WarningText passes three kinds, so what comes here is NumberSkips, worded below.
        default:
            break;
    }
    if (skipsOne) {
        return volume
                   ? Format(Translate("line {1}: {2}: volume {3} follows volume {4}, skipping one"),
                            {line, text, number, previous})
                   : Format(
                         Translate("line {1}: {2}: chapter {3} follows chapter {4}, skipping one"),
                         {line, text, number, previous});
    }
    // Chapter 9 after chapter 5 skips 9 - 5 - 1 = 3 chapters: 6, 7 and 8. The subtraction needs a
    // number above the previous one, which is why it must stay behind the returns for repeats and
    // steps back.
    const std::wstring skipped = Number(warning.number - warning.previous - 1);
    return volume
               ? Format(Translate("line {1}: {2}: volume {3} follows volume {4}, skipping {5}"),
                        {line, text, number, previous, skipped})
               : Format(Translate("line {1}: {2}: chapter {3} follows chapter {4}, skipping {5}"),
                        {line, text, number, previous, skipped});
}

}  // namespace

// Gives the bare sentence, without the word "warning", the tool's name or a line end; the On
// overload for ChapterWarning adds these. The heading text arrives in UTF-8 and is widened for the
// terminal. The limit is put into words for the two kinds that are about length, in characters for
// one and in bytes for the other.
std::wstring WarningText(const ChapterWarning& warning) {
    const std::wstring line = Number(warning.line);
    const std::wstring text = WideFromUtf8(warning.text);
    const std::wstring limit = Number(warning.limit);
    switch (warning.kind) {
        case ChapterWarningKind::NumberRepeats:
        case ChapterWarningKind::NumberGoesBack:
        case ChapterWarningKind::NumberSkips:
            return NumberWarningText(warning);
        case ChapterWarningKind::TooLongForHeading:
            return Format(
                Translate("line {1}: {2}: reads as a heading but is longer than {3} characters"),
                {line, text, limit});
        case ChapterWarningKind::PatternLimitReached:
            return Format(
                Translate("line {1}: {2}: the heading pattern reached a limit of PCRE2 on this "
                          "line, and took it for no heading"),
                {line, text});
        case ChapterWarningKind::TooLongToMatch:
            return Format(Translate("line {1}: {2}: longer than {3} bytes, not matched against the "
                                    "heading pattern"),
                          {line, text, limit});
        case ChapterWarningKind::MostBeforeFirstHeading:
            return Format(
                Translate("line {1}: {2}: more than half of the book comes before this first "
                          "heading; see the headings found with --list-chapters, or give a "
                          "pattern with --heading=REGEX"),
                {line, text});
        case ChapterWarningKind::MostInOneChapter:
            return Format(
                Translate("line {1}: {2}: more than half of the book is in this chapter; see the "
                          "headings found with --list-chapters, or give a pattern with "
                          "--heading=REGEX"),
                {line, text});
    }
    return {};
}

// Joins the names with commas in the order given; an empty list gives empty text.
std::wstring StylesText(const std::vector<HeadingStyle>& styles) {
    std::wstring text;
    for (const HeadingStyle& style : styles) {
        if (!text.empty()) text += L", ";
        text += WideFromUtf8(style.name);
        // A numbered style shows its count even when it is 1, an unnumbered one from 2 upwards. A
        // numbered style found once reads "name (1)", an unnumbered one found once "name", and
        // found three times "name (3)".
        if (style.numbered || style.count > 1) text += L" (" + Number(style.count) + L")";
    }
    return text;
}

// Windows refuses a folder opened as a file with "Access denied": the path
// itself says what is wrong.
std::wstring WhyLine(const std::wstring& path, const OpenFailure& why) {
    switch (why.kind) {
        case OpenFailure::Kind::NotARegularFile:
            return ToolLine(Format(Translate("{1}: is not a regular file"), {path}));
        case OpenFailure::Kind::InUse:
            return ToolLine(Format(Translate("{1}: is in use by another program"), {path}));
        case OpenFailure::Kind::NameTooLong:
            return ToolLine(Format(Translate("{1}: File name too long"), {path}));
        // The kinds above name their reason themselves. A system code may still hide that the path
        // is a folder, so that is asked before the system's message is used.
        case OpenFailure::Kind::System:
            break;
    }
    if (IsFolder(path)) return ToolLine(Format(Translate("{1}: is a folder"), {path}));
    return SystemReasonLine(path, why.code);
}

// The size limit is looked at first because it has a text of its own and needs no system code.
// Without either reason the result is empty, and a caller has no line to add.
std::wstring WhyLine(const FileError& error) {
    if (error.m_bSourceTooLarge) {
        return ToolLine(
            Format(Translate("{1}: is 2 GiB or larger; only a file smaller than 2 GiB can be cut"),
                   {error.m_strPath}));
    }
    if (!error.m_errorCode) return {};
    return SystemReasonLine(error.m_strPath, error.m_errorCode);
}

// Names the option as the user would type it, with the value built from the configuration, so the
// line shows which setting failed. The path and the system's message are put in where the file
// could not be opened; a damaged file is named by its path alone.
std::wstring ConversionFailureText(const ConverterLoadFailure& failure, ChineseConfig config) {
    const std::wstring option = L"--convert=" + std::wstring(ChineseConfigName(config));
    switch (failure.kind) {
        case ConverterLoadFailure::Kind::Unavailable:
            return ToolLine(Format(Translate("{1}: conversion between simplified and traditional "
                                             "Chinese is not available in this build"),
                                   {option}));
        case ConverterLoadFailure::Kind::Missing:
            return ToolLine(Format(Translate("{1}: cannot open OpenCC's file {2}: {3}"),
                                   {option, failure.path, ErrorText(failure.why)}));
        // Corrupt shares the return after the switch, so each way through the function ends in a
        // text.
        case ConverterLoadFailure::Kind::Corrupt:
            break;
    }
    return ToolLine(Format(Translate("{1}: OpenCC's file {2} is damaged or of another kind"),
                           {option, failure.path}));
}

// Outcomes about the cover and the style sheet are worded here, because their texts need the paths
// from the request. For the rest, the notice that the result already carries is passed on
// unchanged.
std::wstring ResultText(const SplitResult& result, const SplitRequest& request) {
    // This runs for each outcome, including those of a request without a cover, so an absent path
    // has to be allowed for and becomes empty text.
    const std::wstring cover = request.m_epub.coverPath.value_or(std::wstring());
    switch (result.m_nOutcome) {
        case SplitOutcome::CoverNotRead:
            return Format(Translate("The cover image cannot be read: {1}"), {cover});
        case SplitOutcome::CoverNotImage:
            return Format(Translate("The cover image is neither a JPEG nor a PNG file: {1}"),
                          {cover});
        case SplitOutcome::CoverCutShort:
            return Format(Translate("The cover image is cut short: its size cannot be read: {1}"),
                          {cover});
        case SplitOutcome::StyleNotRead:
            return Format(Translate("The style sheet cannot be read: {1}"),
                          {request.m_epub.stylePath.value_or(std::wstring())});
        default:
            return result.m_notice.m_strText;
    }
}

// Adds advice to two outcomes: an unknown encoding and a split without headings. The advice
// differs for a pattern that matches every line, where the pattern must become narrower, and for
// one that finds nothing, where cutting by size is offered too.
std::wstring ResultWhyLine(const SplitResult& result, const std::wstring& source,
                           bool everyLineIsAHeading) {
    if (result.m_nOutcome == SplitOutcome::EncodingUnknown) {
        return ToolLine(
            Format(Translate("{1}: cannot tell its encoding; name it with --encoding=NAME, "
                             "NAME one of {2}"),
                   {source, std::wstring(kEncodingNames)}));
    }
    // Other outcomes have no advice here, and the empty text says so.
    if (result.m_nOutcome != SplitOutcome::NoHeadings) return {};
    if (everyLineIsAHeading) {
        return ToolLine(
            Format(Translate("{1}: the heading pattern matches every line, so none stands out "
                             "as a chapter heading; give a pattern that matches the headings "
                             "alone"),
                   {source}));
    }
    return ToolLine(
        Format(Translate("{1}: no chapter headings found; give a pattern with --heading=REGEX, "
                         "or cut by size with --size, --chars or --parts"),
               {source}));
}

// Prefers the message that came with the error, and falls back on the bare error code when that
// message is empty, so that the user has something to look up.
std::wstring PatternRefusal(const PatternError& error) {
    const std::wstring offset = Number(error.offset);
    if (error.message.empty()) {
        // The code skips Number, which takes an unsigned value and would turn a negative code into
        // a huge figure.
        return Format(Translate("--heading: the pattern does not compile: error {1} at offset {2}"),
                      {std::to_wstring(error.code), offset});
    }
    return Format(Translate("--heading: the pattern does not compile: {1} at offset {2}"),
                  {WideFromUtf8(error.message), offset});
}

// Chooses between message and code as PatternRefusal does, but quotes the pattern as well. That
// puts the pattern in {1} and moves the other placeholders up by one.
std::wstring RemovalRefusal(const std::wstring& pattern, const PatternError& error) {
    const std::wstring offset = Number(error.offset);
    if (error.message.empty()) {
        return Format(
            Translate("--remove: the pattern \"{1}\" does not compile: error {2} at offset {3}"),
            {pattern, std::to_wstring(error.code), offset});
    }
    return Format(Translate("--remove: the pattern \"{1}\" does not compile: {2} at offset {3}"),
                  {pattern, WideFromUtf8(error.message), offset});
}

std::wstring OutOfMemoryText() {
    return Translate("Out of memory.");
}

// The two encoding names are used for NoConverter alone. They arrive as UTF-8 and are widened
// before they go into the text.
std::wstring ConversionText(const ConversionUnavailable& unavailable) {
    switch (unavailable.kind) {
        case ConversionUnavailable::Kind::NoConverter:
            return Format(Translate("the system cannot convert from {1} to {2}"),
                          {WideFromUtf8(unavailable.from), WideFromUtf8(unavailable.to)});
        case ConversionUnavailable::Kind::NoCodePage:
            return Translate("the system lacks a code page that the conversion needs");
        // A failure without a more exact reason takes the general text after the switch.
        case ConversionUnavailable::Kind::Failed:
            break;
    }
    return Translate("text conversion failed");
}

// States the same finding as ResultWhyLine, but leaves out the advice to give another pattern.
std::wstring EveryLineIsAHeadingLine(const std::wstring& source) {
    return ToolLine(Format(
        Translate(
            "{1}: the heading pattern matches every line, so none stands out as a chapter heading"),
        {source}));
}

// The count goes in twice: as a number it picks the plural form, as text it fills {1}. With 1 the
// English line is "1 heading found", with 12 "12 headings found".
std::wstring HeadingsFoundLine(std::size_t count) {
    return ToolLine(
        Format(TranslatePlural("{1} heading found", "{1} headings found", count), {Number(count)}));
}

// The number of pieces picks the plural form; the bytes have no say in it. The result ends its own
// line but does not start with the tool's name, unlike the lines from ToolLine.
std::wstring DryRunSummary(std::size_t pieces, std::uint64_t bytes, PieceEncoding encoding,
                           const std::optional<TextEncoding>& source) {
    const std::wstring in = PieceEncodingText(encoding, source);
    return Format(TranslatePlural("dry run: {1} piece, {2} bytes in {3}; nothing written",
                                  "dry run: {1} pieces, {2} bytes in {3}; nothing written", pieces),
                  {Number(pieces), Number(bytes), in}) +
           L"\n";
}

// TranslatePlural can follow one number only, so it follows the books, while the entries are told
// apart by the test for 1. With 2 books and 1 entry the text is "2 EPUB books, 1 entry"; with 1
// book and 12 entries it is "1 EPUB book, 12 entries".
std::wstring EpubDryRunSummary(std::size_t books, std::size_t entries) {
    // One text for each count of entries, each with its forms for the books.
    const std::wstring summary =
        entries == 1 ? TranslatePlural(
                           "dry run: {1} EPUB book, {2} entry in the tables of contents; "
                           "nothing written",
                           "dry run: {1} EPUB books, {2} entry in the tables of contents; "
                           "nothing written",
                           books)
                     : TranslatePlural(
                           "dry run: {1} EPUB book, {2} entries in the tables of contents; "
                           "nothing written",
                           "dry run: {1} EPUB books, {2} entries in the tables of contents; "
                           "nothing written",
                           books);
    return Format(summary, {Number(books), Number(entries)}) + L"\n";
}

// The type held in the variant picks the On overload at compile time. A new kind of event
// therefore needs an On that accepts it, or this line does not compile.
void CommandReport::OnEvent(const SplitEvent& event) {
    std::visit([this](const auto& fact) { On(fact); }, event);
}

// Keeps no state here: the answer is whatever InterruptionRequested says at the moment of the
// call.
bool CommandReport::StopRequested() {
    return InterruptionRequested();
}

// The progress line has no line end, so without Erase this text would start right behind its
// figures. m_progress may be null, and then there is nothing to clear. The newline is not added
// here: `line` must bring it, as the lines from ToolLine do.
void CommandReport::Say(const std::wstring& line) {
    if (m_progress) m_progress->Erase();
    m_err.Write(line);
}

// Piece names go to m_out while the other lines of this class go to m_err, so a list of pieces can
// be redirected without the messages among it.
void CommandReport::ListPiece(const std::wstring& name) {
    if (!m_shows.pieceNames) return;
    // Standard output may share the terminal with the display.
    if (m_progress) m_progress->Erase();
    m_out.Write(name + L"\n");
}

void CommandReport::On(const events::EncodingInUse& event) {
    // Stored before the check, so that the encoding is known later even when it is not printed.
    m_encoding = event.encoding;
    if (!m_shows.encoding) return;
    m_err.Write(Format(Translate("encoding: {1}"), {EncodingText(event.encoding)}) + L"\n");
}

// A .txt piece is named as it is opened; an EPUB book comes into its place
// only once it is written whole.
void CommandReport::On(const events::PieceBegun& event) {
    // Headings are collected for both kinds of output, so this stands before the test for EPUB. A
    // piece without a heading adds nothing.
    if (event.heading && m_shows.headings) m_headings.Add(*event.heading);
    if (!m_shows.epub) ListPiece(event.name);
}

void CommandReport::On(const events::PieceWritten& event) {
    // A .txt piece was listed when it was begun; going on here would list it twice.
    if (!m_shows.epub) return;
    ListPiece(event.name);
    // The count is compared before it grows, so the first name is stored once. After three books
    // m_nWritten is 3, the first name is still that of book one, and the last name has been
    // replaced each time.
    if (m_nWritten++ == 0) m_strFirstWritten = event.name;
    m_strLastWritten = event.name;
}

// The dialog's notice says that a file was cut; a conversion is told by
// the books it made.
std::wstring CommandReport::BooksWrittenText() const {
    if (m_nWritten == 1) return Format(Translate("EPUB book written: {1}"), {m_strFirstWritten});
    // One book has been answered above, yet the plural call is still needed: some languages have
    // different forms for, say, 2 and 5.
    return Format(TranslatePlural("{1} EPUB book written: {2} to {3}",
                                  "{1} EPUB books written: {2} to {3}", m_nWritten),
                  {Number(m_nWritten), m_strFirstWritten, m_strLastWritten});
}

// Collects the books in the order they are listed and prints nothing.
void CommandReport::On(const events::BookListed& event) {
    m_books.push_back(event);
}

void CommandReport::On(const events::SourceRead& event) {
    // A piece counts from the moment it is begun. The events may come as often as they like, since
    // the display itself decides when to redraw.
    if (m_progress) m_progress->SourceProgress(event.done, event.total, event.piecesBegun);
}

void CommandReport::On(const events::ConvertedInUtf8& event) {
    m_convertedInUtf8 = true;
    // The pieces are not in the encoding asked for: said even when quiet.
    Say(ToolLine(Format(Translate("{1}: the converted text is written in UTF-8, which holds "
                                  "every character, not in the source's {2}"),
                        {m_strSource, std::wstring(EncodingDisplayName(event.source))})));
}

void CommandReport::On(const events::CharactersReplaced& event) {
    // Zero is a normal result and gets no line. Any other count is told whatever m_shows says,
    // because the pieces then lack characters that the source had.
    if (event.count == 0) return;
    const std::wstring count = Number(event.count);
    Say(ToolLine(Format(
        TranslatePlural("{1} character of the source could not be converted and became U+FFFD",
                        "{1} characters of the source could not be converted and became U+FFFD",
                        event.count),
        {count})));
}

void CommandReport::On(const events::HeadingStylesChosen& event) {
    // This line is no warning but follows the same switch, so turning warnings off hides it too.
    if (m_shows.warnings)
        Say(ToolLine(Format(Translate("headings: {1}"), {StylesText(event.styles)})));
}

void CommandReport::On(const ChapterWarning& event) {
    // The word "warning" is a translated frame around a text that is already complete.
    if (m_shows.warnings) Say(ToolLine(Format(Translate("warning: {1}"), {WarningText(event)})));
}

// The example is a piece name from the event, so that the user sees the form the names take.
void CommandReport::On(const events::NamedByNumber& event) {
    if (!m_shows.warnings) return;
    Say(ToolLine(
        Format(Translate("warning: names with titles do not fit the file system here: pieces "
                         "are named by number alone, as {1}"),
               {event.example})));
}

// Two cases come together here. When the split stops, nothing is printed and the flag alone is
// kept; ResultWhyLine has the matching text for that end. When the split goes on, the user is told
// what is done instead, and m_shows.warnings does not silence it, since the result differs from
// what was asked for.
void CommandReport::On(const events::NoChapters& event) {
    if (event.everyLineIsAHeading) m_everyLineIsAHeading = true;
    if (!event.splitGoesOn) return;
    const std::wstring& source = m_strSource;
    // An EPUB book holds whole chapters and cannot fall back on line ends, so it takes the whole
    // text as one chapter.
    if (m_shows.epub) {
        Say(ToolLine(
            event.everyLineIsAHeading
                ? Format(
                      Translate(
                          "{1}: the heading pattern matches every line, so none stands out as a "
                          "chapter heading; the EPUB holds the whole text as one chapter named "
                          "after the book (give a pattern for the headings with --heading=REGEX)"),
                      {source})
                : Format(Translate(
                             "{1}: no chapter headings found; the EPUB holds the whole text as one "
                             "chapter named after the book (give a pattern for the headings with "
                             "--heading=REGEX)"),
                         {source})));
        return;
    }
    Say(ToolLine(
        event.everyLineIsAHeading
            ? Format(Translate("{1}: the heading pattern matches every line, so none stands out "
                               "as a chapter heading; cutting at line ends instead"),
                     {source})
            : Format(Translate("{1}: no chapter headings found; cutting at line ends instead"),
                     {source})));
}

// The reason is kept, not printed. It is worked out now because WhyLine may ask the system whether
// the path is a folder, and the answer should be that of the time of the failure.
void CommandReport::On(const events::OpenFailed& event) {
    m_strWhy = WhyLine(event.path, event.why);
}

// Two different names can lead to the same file, and writing the later piece would overwrite the
// earlier one. The line names both, and it replaces any reason stored before.
void CommandReport::On(const events::PieceIsEarlierPiece& event) {
    m_strWhy =
        ToolLine(Format(Translate("{1}: is the file that {2} was written to earlier in this split"),
                        {event.name, event.earlierName}));
}

}  // namespace quillan::cli

namespace quillan::cli {

namespace {

// The word of each rule, as --clean names it: the same in every language.
constexpr std::wstring_view kRuleWords[] = {L"urls",   L"ads",    L"titles", L"blanks", L"indent",
                                            L"spaces", L"unwrap", L"remove", L"remove"};
// The table is read by the number of the rule, so its words must stand in the order of CleanRule.
// This check notices a rule without a word, but not two words that have changed places.
static_assert(std::size(kRuleWords) == kCleanRuleCount);

// Tells rules that alter a line and keep it from those that take it out. Both callers deal with
// Unwrap and RemoveGaveUp beforehand, as this gives false for them and they would be reported as
// lines taken out. A new rule that rewrites lines belongs in this test.
bool ChangesLine(CleanRule rule) {
    return rule == CleanRule::Indent || rule == CleanRule::Spaces;
}

}  // namespace

void CommandReport::On(const events::LineCleaned& event) {
    if (!m_shows.warnings) return;
    const std::wstring line = Number(event.line);
    const std::wstring rule(kRuleWords[static_cast<std::size_t>(event.rule)]);
    const std::wstring text = WideFromUtf8(event.text);
    // Here the line stays as it was, so it is worded as a warning and not as a change.
    if (event.rule == CleanRule::RemoveGaveUp) {
        Say(ToolLine(Format(Translate("warning: {1}"),
                            {Format(Translate("line {1}: {2}: a --remove pattern reached a limit "
                                              "of PCRE2 on this line, which stays"),
                                    {line, text})})));
    } else if (event.rule == CleanRule::Unwrap) {
        // The rule's name is part of this text, so `rule` is not passed.
        Say(ToolLine(
            Format(Translate("line {1}: joins the line above (unwrap): {2}"), {line, text})));
    } else if (ChangesLine(event.rule)) {
        Say(ToolLine(Format(Translate("line {1}: changes ({2}): {3}"), {line, rule, text})));
    } else {
        Say(ToolLine(Format(Translate("line {1}: goes ({2}): {3}"), {line, rule, text})));
    }
}

// Sums up the cleaning with one line for each rule that did something, in the order of the rules.
// The counts in event.lines and the words in kRuleWords share the same index. If no rule touched a
// line, nothing is printed.
void CommandReport::On(const events::TextCleaned& event) {
    if (!m_shows.warnings) return;
    for (std::size_t at = 0; at < kCleanRuleCount; ++at) {
        const std::uint64_t lines = event.lines[at];
        // Lines a pattern gave up on were each warned of, and were not taken.
        if (lines == 0 || static_cast<CleanRule>(at) == CleanRule::RemoveGaveUp) continue;
        const std::wstring count = Number(lines);
        const std::wstring rule(kRuleWords[at]);
        const auto kind = static_cast<CleanRule>(at);
        // The tests follow the order used for single lines, so a total is worded like the lines it
        // sums up: joined, changed or taken out.
        if (kind == CleanRule::Unwrap) {
            Say(ToolLine(
                Format(TranslatePlural("{1} line joined to the line above (unwrap)",
                                       "{1} lines joined to the line above (unwrap)", lines),
                       {count})));
        } else if (ChangesLine(kind)) {
            Say(ToolLine(
                Format(TranslatePlural("{1} line changed ({2})", "{1} lines changed ({2})", lines),
                       {count, rule})));
        } else {
            Say(ToolLine(Format(
                TranslatePlural("{1} line taken out ({2})", "{1} lines taken out ({2})", lines),
                {count, rule})));
        }
    }
}

}  // namespace quillan::cli
