/*
 * Holds the command line's options as one constant table, together with the setters its rows point
 * to. A caller finds a row through FindOption or walks them all through OptionTable, and a setter
 * is handed its own row, so that one function can serve several options and read the name and
 * words it needs from there. A setter checks the text it gets, stores what it read in Options,
 * GivenOptions or both, and returns the message for the user when it refuses. No setter compares
 * its option with another; GivenOptions carries what such a comparison needs. Word lists are
 * paired by position with arrays of the values they stand for, so the two must be changed
 * together.
 */
#include "OptionTable.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <variant>

#include "ChapterHeadings.h"
#include "LanguageTag.h"
#include "Report.h"
#include "Translation.h"
#include "WideText.h"
#include "XmlText.h"

namespace quillan::cli {

namespace {

// The largest value of --size whose pieces are the size asked: a piece of
// KB kilobytes is counted in 32 bits, and beyond this it wraps.
constexpr std::int64_t kLargestPieceKilobytes = 0xFFFFFFFF / 1024;
// The other counts are held as std::int32_t, so 2147483647 is the last one that fits.
constexpr std::int64_t kLargestCount = INT32_MAX;

// The value of --size, --parts, --chars or --chapters: an optional minus
// and digits. A positive value is taken only where its pieces are what it
// asks for; a negative one is read as the dialog reads it.
std::variant<std::int32_t, std::wstring> ReadCountOption(std::wstring_view name,
                                                         const std::wstring& value) {
    // The minus is skipped for the digit test below, so "-5" is tested as "5".
    const std::size_t digitsFrom = !value.empty() && value[0] == L'-' ? 1 : 0;
    // At least one digit must follow the optional minus: "" and "-" both fail the size test, which
    // matters because all_of is true for an empty range. A plus sign or a space is refused as
    // well.
    const bool isNumber = value.size() > digitsFrom &&
                          std::ranges::all_of(std::wstring_view(value).substr(digitsFrom),
                                              [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    if (!isNumber) return Format(Translate("{1} takes a number, not \"{2}\""), {name, value});
    // A negative number skips the limits below, which are for positive values, and goes to
    // ReadModeValue with its minus.
    if (digitsFrom == 1) return ReadModeValue(value);
    // For --size the limit is 4294967295 / 1024 = 4194303. That many kilobytes are 4294966272
    // bytes, which fit in 32 bits; one more would be 4294967296 and wrap to 0.
    const std::int64_t largest = name == L"--size" ? kLargestPieceKilobytes : kLargestCount;
    // Leading zeros are dropped so that the length test below measures the number and not its
    // padding: "00000000000500" counts as three digits. For "000" nothing is found, npos is cut
    // down to the size, and the digits left are empty, which the next test reads as 0.
    const std::size_t significant = std::min(value.find_first_not_of(L'0'), value.size());
    const std::wstring_view digits = std::wstring_view(value).substr(significant);
    // The length is tested first because std::stoll throws on a number too large for it. Ten
    // digits are enough for both limits, since 2147483647 has ten, and 9999999999 still fits in 64
    // bits, so whatever reaches stoll can be converted and compared.
    if (digits.size() > 10 || std::stoll(std::wstring(digits.empty() ? L"0" : digits)) > largest) {
        return Format(Translate("{1} takes at most {2}, not {3}"),
                      {name, std::to_wstring(largest), value});
    }
    // ReadModeValue gets the text as it was typed, leading zeros included; the stripped digits
    // served the range test alone.
    return ReadModeValue(value);
}

// One setter for the four options that choose a mode, with the mode fixed by the table's row. The
// option's name is noted before the value is read, so it stays in given.mode even when the value
// is refused, while options.mode changes only on success. A second call replaces both the name and
// the mode of the first.
template <SplitMode kMode>
std::optional<std::wstring> SetMode(const CommandOption& option, Options& options,
                                    GivenOptions& given, const std::wstring& value) {
    given.mode = option.name;
    std::variant<std::int32_t, std::wstring> read = ReadCountOption(option.name, value);
    if (const std::wstring* error = std::get_if<std::wstring>(&read)) return *error;
    options.mode = {kMode, std::get<std::int32_t>(read)};
    return std::nullopt;
}

// The words of the options that take one; where a setter reads a word by
// its place, the values it stands for are beside it.
constexpr std::wstring_view kCutWords[] = {L"byte", L"char", L"line", L"chapter"};
// In the order of kCutWords. SetCut goes from word to value through this pairing and CutOption
// goes back from value to word, so a new way to cut needs an entry in both arrays at the same
// place.
constexpr CutAt kCuts[] = {CutAt::Byte, CutAt::Character, CutAt::Line, CutAt::Chapter};
constexpr std::wstring_view kNameWords[] = {L"index", L"title"};
constexpr PieceNaming kNamings[] = {PieceNaming::Index, PieceNaming::Title};
constexpr std::wstring_view kFormatWords[] = {L"txt", L"epub"};
constexpr PieceFormat kFormats[] = {PieceFormat::Text, PieceFormat::Epub};
// Catches a word added without its value, or the reverse, when compiling. It compares lengths
// only: two entries swapped in one array would still pass.
static_assert(std::size(kCutWords) == std::size(kCuts) &&
              std::size(kNameWords) == std::size(kNamings) &&
              std::size(kFormatWords) == std::size(kFormats));

// The index of `value` among the option's words, or nothing.
std::optional<std::size_t> WordIndex(const CommandOption& option, std::wstring_view value) {
    // The comparison is exact, so "Line" is not "line". The index fits the array of values a
    // setter uses only because the option's row in kOptions names the word list paired with that
    // array; giving a row another list would make the setter pick wrong values or read past the
    // end.
    const auto found = std::find(option.words.begin(), option.words.end(), value);
    if (found == option.words.end()) return std::nullopt;
    return static_cast<std::size_t>(found - option.words.begin());
}

// The choice goes to GivenOptions and not to Options, which this setter leaves untouched. An empty
// given.cut thus tells "no --cut" from "--cut=byte", though the help calls byte the default.
std::optional<std::wstring> SetCut(const CommandOption& option, Options&, GivenOptions& given,
                                   const std::wstring& value) {
    const std::optional<std::size_t> index = WordIndex(option, value);
    // A refused word also clears a cut noted by an earlier call, so given.cut holds a value
    // exactly when the last call succeeded.
    given.cut = index ? std::optional<CutAt>(kCuts[*index]) : std::nullopt;
    if (!given.cut) {
        return Format(Translate("--cut takes byte, char, line or chapter, not \"{1}\""), {value});
    }
    return std::nullopt;
}

// An empty options.encoding stands for detection, which is why auto resets it instead of storing a
// value. This also undoes an encoding set by an earlier call.
std::optional<std::wstring> SetEncoding(const CommandOption&, Options& options, GivenOptions&,
                                        const std::wstring& value) {
    if (value == L"auto" || value == L"AUTO") {
        options.encoding.reset();
        return std::nullopt;
    }
    // EncodingNamed decides what is accepted, not the words of the option's row, so the row can
    // offer fewer spellings than are taken. The result is stored before it is checked; an unknown
    // name therefore leaves the field empty, and the returned error is what tells this from auto.
    options.encoding = EncodingNamed(value);
    if (!options.encoding) {
        return Format(Translate("unknown encoding \"{1}\"; --encoding takes auto, {2}"),
                      {value, kEncodingNames});
    }
    return std::nullopt;
}

// Several spellings lead to one value: "utf8" is taken as "utf-8", and "gbk" gives the same
// Gb18030 as "gb18030". The match is exact and in lower case. A spelling added here should also go
// into the message in SetTo, which lists them by hand.
std::optional<PieceEncoding> PieceEncodingNamed(std::wstring_view name) {
    if (name == L"keep") return PieceEncoding::Keep;
    if (name == L"utf-8" || name == L"utf8") return PieceEncoding::Utf8;
    if (name == L"utf-8-bom") return PieceEncoding::Utf8WithMark;
    if (name == L"gb18030" || name == L"gbk") return PieceEncoding::Gb18030;
    return std::nullopt;
}

// given.to is set even when the name is refused, but options.pieceEncoding keeps its earlier value
// then. The flag is needed because "--to=keep" must be told from no --to at all, and the stored
// encoding alone may not show it.
std::optional<std::wstring> SetTo(const CommandOption&, Options& options, GivenOptions& given,
                                  const std::wstring& value) {
    given.to = true;
    const std::optional<PieceEncoding> target = PieceEncodingNamed(value);
    if (!target) {
        return Format(
            Translate("--to takes keep, utf-8, utf-8-bom or gb18030 (also gbk), not \"{1}\""),
            {value});
    }
    options.pieceEncoding = *target;
    return std::nullopt;
}

// OpenCC's standard configurations, which ChineseConfigNamed takes.
constexpr std::wstring_view kConvertWords[] = {L"s2t",   L"t2s",  L"s2tw", L"tw2s", L"s2twp",
                                               L"tw2sp", L"s2hk", L"hk2s", L"t2tw", L"t2hk"};

// ChineseConfigNamed decides whether the name is taken; kConvertWords only supplies the names for
// the message and the table. A configuration added to one has to be added to the other, or the
// message would name a wrong set.
std::optional<std::wstring> SetConvert(const CommandOption&, Options& options, GivenOptions& given,
                                       const std::wstring& value) {
    given.convert = true;
    options.convert = ChineseConfigNamed(value);
    if (!options.convert) {
        std::wstring names;
        for (const std::wstring_view name : kConvertWords) {
            // The separator goes before each name but the first, giving "s2t, t2s, s2tw" and so on
            // with no comma at the end.
            names += (names.empty() ? L"" : L", ") + std::wstring(name);
        }
        return Format(Translate("--convert takes one of OpenCC's configurations, {1}; not \"{2}\""),
                      {names, value});
    }
    return std::nullopt;
}

// The word is looked up in the row's list, and its index then picks from kNamings: "title" is at
// 1, which is PieceNaming::Title. A refused word leaves options.naming as it was.
std::optional<std::wstring> SetName(const CommandOption& option, Options& options,
                                    GivenOptions& given, const std::wstring& value) {
    given.name = true;
    const std::optional<std::size_t> index = WordIndex(option, value);
    if (!index) return Format(Translate("--name takes index or title, not \"{1}\""), {value});
    options.naming = kNamings[*index];
    return std::nullopt;
}

// The pattern is compiled here, so that a faulty one is refused along with the other errors of the
// command line and not in the middle of a split. Nothing in Options changes unless it compiles.
std::optional<std::wstring> SetHeading(const CommandOption&, Options& options, GivenOptions& given,
                                       const std::wstring& value) {
    given.heading = true;
    if (value.empty()) return Translate("--heading needs a pattern, not an empty text");
    std::variant<HeadingPattern, PatternError> pattern =
        HeadingPattern::Custom(Utf8FromWide(value));
    if (const PatternError* error = std::get_if<PatternError>(&pattern)) {
        return PatternRefusal(*error);
    }
    // Both forms are kept: the pattern's UTF-8 text and the compiled pattern. They must be set
    // together, or the two would describe different headings.
    options.headingPattern = Utf8FromWide(value);
    // Held through a shared pointer to const, so copies of Options share one compiled pattern that
    // none of them can alter through it.
    options.heading =
        std::make_shared<const HeadingPattern>(std::move(std::get<HeadingPattern>(pattern)));
    return std::nullopt;
}

// Only the name is kept; the file is not opened here, so a missing one is not noticed by this
// setter.
std::optional<std::wstring> SetToc(const CommandOption&, Options& options, GivenOptions& given,
                                   const std::wstring& value) {
    given.toc = true;
    if (value.empty()) return Translate("--toc needs a file's name, not an empty text");
    options.tocPath = value;
    return std::nullopt;
}

// given.format records that a format was asked for, even if it is txt, which the help gives as the
// default and options.format alone could not tell apart from no --format.
std::optional<std::wstring> SetFormat(const CommandOption& option, Options& options,
                                      GivenOptions& given, const std::wstring& value) {
    given.format = true;
    const std::optional<std::size_t> index = WordIndex(option, value);
    if (!index) return Format(Translate("--format takes txt or epub, not \"{1}\""), {value});
    options.format = kFormats[*index];
    return std::nullopt;
}

// An option that tells an EPUB book what to say of itself: the first of
// them is named when there is no book to tell; none takes an empty value.
std::optional<std::wstring> GiveEpubOption(const CommandOption& option, GivenOptions& given,
                                           const std::wstring& value) {
    // The name is noted before the value is checked, and later options of the book leave it as it
    // is: after --title and then --cover it is still "--title".
    if (given.epubOption.empty()) given.epubOption = option.name;
    if (value.empty())
        return Format(Translate("{1} needs a value, not an empty text"), {option.name});
    return std::nullopt;
}

// The text of --title or --author, or why an EPUB cannot hold it.
std::optional<std::wstring> ReadBookText(const CommandOption& option, GivenOptions& given,
                                         const std::wstring& value,
                                         std::optional<std::string>& kept) {
    // Runs first so that the option is noted whatever the checks below say, and an empty value
    // gets its own message.
    if (auto error = GiveEpubOption(option, given, value)) return error;
    std::string text = Utf8FromWide(value);
    if (!XmlHoldsAll(text)) {
        return Format(
            Translate("{1} takes UTF-8 text without control characters, which an EPUB cannot hold"),
            {option.name});
    }
    // The empty test above lets a value of spaces through; it is refused here, so a title or
    // author that is stored has something to show.
    if (!HasXmlText(text)) {
        return Format(Translate("{1} needs a value, not only white space"), {option.name});
    }
    // Reached only after every check has passed, so a refused text leaves the value of an earlier
    // call in place.
    kept = std::move(text);
    return std::nullopt;
}

// The field is passed by reference and filled by ReadBookText; SetAuthor differs from this only in
// the field it passes.
std::optional<std::wstring> SetTitle(const CommandOption& option, Options& options,
                                     GivenOptions& given, const std::wstring& value) {
    return ReadBookText(option, given, value, options.epub.title);
}

std::optional<std::wstring> SetAuthor(const CommandOption& option, Options& options,
                                      GivenOptions& given, const std::wstring& value) {
    return ReadBookText(option, given, value, options.epub.author);
}

// The tag is checked for its form, not against a list of languages that exist: a well-formed tag
// passes even if no one uses it. It is stored in UTF-8, like the title and author.
std::optional<std::wstring> SetLanguage(const CommandOption& option, Options& options,
                                        GivenOptions& given, const std::wstring& value) {
    if (auto error = GiveEpubOption(option, given, value)) return error;
    if (!IsWellFormedLanguageTag(Utf8FromWide(value))) {
        return Format(Translate("--language takes a language tag such as zh-CN, not \"{1}\""),
                      {value});
    }
    options.epub.language = Utf8FromWide(value);
    return std::nullopt;
}

std::optional<std::wstring> SetStyle(const CommandOption& option, Options& options,
                                     GivenOptions& given, const std::wstring& value) {
    if (auto error = GiveEpubOption(option, given, value)) return error;
    options.epub.stylePath = value;
    return std::nullopt;
}

// Notes the option itself instead of calling GiveEpubOption, because a flag comes with an empty
// value and that function would refuse it.
std::optional<std::wstring> SetVertical(const CommandOption& option, Options& options,
                                        GivenOptions& given, const std::wstring&) {
    if (given.epubOption.empty()) given.epubOption = option.name;
    options.epub.vertical = true;
    return std::nullopt;
}

std::optional<std::wstring> SetCover(const CommandOption& option, Options& options,
                                     GivenOptions& given, const std::wstring& value) {
    if (auto error = GiveEpubOption(option, given, value)) return error;
    options.epub.coverPath = value;
    return std::nullopt;
}

// The options that replace the ordinary run share the one field options.action, so the last setter
// called decides. Nothing is noted in GivenOptions, and these calls cannot fail.
template <Action kAction>
std::optional<std::wstring> SetAction(const CommandOption&, Options& options, GivenOptions&,
                                      const std::wstring&) {
    options.action = kAction;
    return std::nullopt;
}

std::optional<std::wstring> SetDryRun(const CommandOption&, Options& options, GivenOptions& given,
                                      const std::wstring&) {
    options.dryRun = true;
    given.dryRun = true;
    return std::nullopt;
}

// The most books converted at once: each holds its memory budget.
constexpr std::int64_t kMostJobs = 256;

// Takes 1 to 256. The row lists this option as Text and not Count, since Count is kept for the
// numbers of modes, of which at most one may be given.
std::optional<std::wstring> SetJobs(const CommandOption& option, Options& options,
                                    GivenOptions& given, const std::wstring& value) {
    given.jobs = true;
    // Ten characters at most keep std::stoll from throwing, as 9999999999 fits in 64 bits. No sign
    // is allowed, so the number cannot be negative.
    const bool isNumber =
        !value.empty() && value.size() <= 10 &&
        std::ranges::all_of(value, [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    if (!isNumber)
        return Format(Translate("{1} takes a number, not \"{2}\""), {option.name, value});
    const std::int64_t jobs = std::stoll(value);
    if (jobs == 0) return Translate("--jobs takes at least 1, not 0");
    if (jobs > kMostJobs) {
        return Format(Translate("{1} takes at most {2}, not {3}"),
                      {option.name, std::to_wstring(kMostJobs), value});
    }
    // The value is between 1 and kMostJobs by now, so the cast to unsigned loses nothing.
    options.jobs = static_cast<unsigned>(jobs);
    return std::nullopt;
}

constexpr std::wstring_view kCleanWords[] = {L"urls",   L"ads",    L"titles",
                                             L"blanks", L"indent", L"spaces"};
// Pointers to the members of CleaningRequest, in the order of kCleanWords, so that a word's index
// leads straight to the rule to turn on. `unwrap` is left out, so a bare --clean does not join
// lines; that takes --unwrap.
constexpr bool CleaningRequest::*kCleanings[] = {
    &CleaningRequest::urls,   &CleaningRequest::ads,    &CleaningRequest::titles,
    &CleaningRequest::blanks, &CleaningRequest::indent, &CleaningRequest::spaces};
static_assert(std::size(kCleanWords) == std::size(kCleanings));

// Shared by --clean, --unwrap and --remove. The first name stays, so a later message can quote an
// option that was really given.
void NoteCleaning(GivenOptions& given, std::wstring_view name) {
    if (given.cleaning.empty()) given.cleaning = name;
}

// --clean alone asks for every rule; --clean=urls,ads for those named.
std::optional<std::wstring> SetClean(const CommandOption& option, Options& options,
                                     GivenOptions& given, const std::wstring& value) {
    NoteCleaning(given, option.name);
    CleaningRequest& cleaning = options.cleaning;
    if (value.empty()) {
        for (bool CleaningRequest::*rule : kCleanings) cleaning.*rule = true;
        return std::nullopt;
    }
    // For "urls,ads" (8 characters) the first round reads 0 to 4, "urls", and moves to 5; the
    // second finds no comma, reads 5 to 8, "ads", and moves to 9, which ends the loop. The test is
    // <= so that "urls," gets a last round at 5 with an empty word, which is refused like any
    // unknown one.
    for (std::size_t from = 0; from <= value.size();) {
        // With no comma left, npos is cut down to the size. Otherwise comma + 1 would wrap to 0
        // and the loop would start over without end.
        const std::size_t comma = std::min(value.find(L',', from), value.size());
        const std::optional<std::size_t> index =
            WordIndex(option, std::wstring_view(value).substr(from, comma - from));
        // The message quotes the whole list, not the one wrong word. Rules named before that word
        // are already on at this point, so Options should not be used after an error.
        if (!index) {
            return Format(Translate("--clean takes urls, ads, titles, blanks, indent or spaces, "
                                    "separated by commas, not \"{1}\""),
                          {value});
        }
        // Rules are only turned on here, so a repeated word is harmless and several --clean
        // options add up.
        cleaning.*kCleanings[*index] = true;
        from = comma + 1;
    }
    return std::nullopt;
}

std::optional<std::wstring> SetUnwrap(const CommandOption& option, Options& options,
                                      GivenOptions& given, const std::wstring&) {
    NoteCleaning(given, option.name);
    options.cleaning.unwrap = true;
    return std::nullopt;
}

// Each call adds one pattern, kept in the order given, and a refused one is not added.
std::optional<std::wstring> SetRemove(const CommandOption& option, Options& options,
                                      GivenOptions& given, const std::wstring& value) {
    NoteCleaning(given, option.name);
    if (value.empty()) return Translate("--remove needs a pattern, not an empty text");
    const std::string pattern = Utf8FromWide(value);
    // Compiled only to find out whether it is valid: the result is dropped and the UTF-8 text is
    // stored. It is the same compiler that --heading uses, so both options take the same kind of
    // pattern.
    std::variant<HeadingPattern, PatternError> compiled = HeadingPattern::Custom(pattern);
    if (const PatternError* error = std::get_if<PatternError>(&compiled)) {
        return RemovalRefusal(value, *error);
    }
    options.cleaning.removals.push_back(pattern);
    return std::nullopt;
}

// Writes the same field as SetQuiet, so options.verbosity shows just the later of the two. The
// separate flags in GivenOptions are what still shows that both were given.
std::optional<std::wstring> SetVerbose(const CommandOption&, Options& options, GivenOptions& given,
                                       const std::wstring&) {
    options.verbosity = Verbosity::Verbose;
    given.verbose = true;
    return std::nullopt;
}

std::optional<std::wstring> SetQuiet(const CommandOption&, Options& options, GivenOptions& given,
                                     const std::wstring&) {
    options.verbosity = Verbosity::Quiet;
    given.quiet = true;
    return std::nullopt;
}

// The words --to and --encoding offer; their setters take other spellings
// of them too (utf8, gbk, cp936, ...).
constexpr std::wstring_view kToWords[] = {L"keep", L"utf-8", L"utf-8-bom", L"gb18030"};
constexpr std::wstring_view kEncodingWords[] = {L"auto",  L"gb18030",  L"big5",
                                                L"utf-8", L"utf-16le", L"utf-16be"};

// The help's lines, one text of the catalogue each, so that a translation
// may wrap an option's words as a whole.
constexpr HelpRow kSizeHelp[] = {
    // TRANSLATORS: the help puts each option's words in a column from the
    // 20th on; every line of the help fits 80 columns, a Chinese character
    // taking two, and the tests check those of each catalogue.
    {L"--size=KB", Translatable("pieces of KB kilobytes of text (the default, 500)")}};
constexpr HelpRow kPartsHelp[] = {
    {L"--parts=N", Translatable("N pieces sharing the text equally")}};
constexpr HelpRow kCharsHelp[] = {
    {L"--chars=N", Translatable("pieces of N Chinese characters (2 bytes each with --cut=byte,\n"
                                "real characters with --cut=char or line)")}};
// One row for each word, all belonging to the single option --cut. A word added to kCutWords needs
// its row here, as nothing checks that the two agree.
constexpr HelpRow kCutHelp[] = {
    {L"--cut=byte", Translatable("cut at a count of bytes, as the Quillan dialog does (default)")},
    {L"--cut=char", Translatable("never cut inside a character of the source's encoding")},
    {L"--cut=line", Translatable("end every piece after a line end (inside a line only when\n"
                                 "one line is longer than a piece)")},
    {L"--cut=chapter", Translatable("end every piece before a chapter heading, packing whole\n"
                                    "chapters; a chapter longer than a piece is cut at line ends")},
};
constexpr HelpRow kChaptersHelp[] = {
    {L"--chapters=K", Translatable("pieces of K chapters each; text before the first chapter is\n"
                                   "a piece of its own")}};
// Only title has a row; SetName takes index as well.
constexpr HelpRow kNameHelp[] = {
    {L"--name=title", Translatable("name each piece also after its chapter's heading:\n"
                                   "OUTPUT + stem + NNN + ' ' + heading + .txt")}};
constexpr HelpRow kHeadingHelp[] = {
    {L"--heading=REGEX", Translatable("a PCRE2 pattern for heading lines in place of the built-in\n"
                                      "one (第…章, 第…卷, 序章, 楔子, 番外, Chapter N, ...)")}};
constexpr HelpRow kListChaptersHelp[] = {
    {L"--list-chapters", Translatable("write nothing: list each heading's line number and text")}};
constexpr HelpRow kTocHelp[] = {
    {L"--toc=FILE", Translatable("the chapter headings as FILE lists them, in place of those\n"
                                 "found: --list-chapters's lines, some removed or retitled")}};
// The rules are spelled out in this text and again in the message of SetClean, so a change to
// kCleanWords has to reach both.
constexpr HelpRow kCleanHelp[] = {
    {L"--clean[=RULES]",
     Translatable("take download sites' junk out of the text, whole lines only,\n"
                  "before it is cut: RULES, by commas, of urls (a line that is a\n"
                  "link), ads (a short line with a domain and a slogan), titles\n"
                  "(a heading repeated below it), blanks (blank runs made one),\n"
                  "indent (made 　　), spaces (at line ends, zero-width); all\n"
                  "six without RULES")}};
constexpr HelpRow kUnwrapHelp[] = {
    {L"--unwrap", Translatable("join the lines of a book hard-wrapped at one width into\n"
                               "paragraphs (dialogue, headings and verse stay)")}};
constexpr HelpRow kRemoveHelp[] = {
    {L"--remove=REGEX", Translatable("take out every line a PCRE2 pattern matches (repeatable)")}};
constexpr HelpRow kEncodingHelp[] = {
    {L"--encoding=NAME",
     Translatable("the source's encoding: auto (the default, detected), gb18030\n"
                  "(gbk, gb2312, cp936), big5 (cp950), utf-8, utf-16le, utf-16be")}};
// What this text says of --cut and --size is not done by SetTo, which stores the encoding and sets
// given.to; code that applies the options has to keep to it.
constexpr HelpRow kToHelp[] = {
    {L"--to=ENC", Translatable("the pieces' encoding: keep (the default, the source's bytes),\n"
                               "utf-8, utf-8-bom or gb18030 (gbk); implies --cut=char unless\n"
                               "--cut=line is given; --size then counts the converted bytes")}};
constexpr HelpRow kConvertHelp[] = {
    {L"--convert=NAME", Translatable("convert between simplified and traditional Chinese with\n"
                                     "OpenCC, then cut the converted text: s2t, t2s, s2tw, tw2s,\n"
                                     "s2twp, tw2sp (Taiwan's phrases), s2hk, hk2s, t2tw, t2hk")}};
constexpr HelpRow kFormatHelp[] = {
    {L"--format=epub", Translatable("write EPUB books of whole chapters, in UTF-8, each with its\n"
                                    "table of contents: without a mode the whole book, named\n"
                                    "OUTPUT + stem + .epub; with --chapters=K, or --cut=chapter\n"
                                    "and --size, --parts or --chars, one book per piece\n"
                                    "(--format=txt, the default, writes .txt pieces)")}};
constexpr HelpRow kTitleHelp[] = {
    {L"--title=TEXT", Translatable("the EPUB's title (else the front matter's 《书名》 or\n"
                                   "书名：…, else the file's name)")}};
constexpr HelpRow kAuthorHelp[] = {
    {L"--author=TEXT", Translatable("the EPUB's author (else the front matter's 作者：…,\n"
                                    "书名◎作者, [书名 / 作者 著] or 书名【作者】, else\n"
                                    "the file's name: 作者-书名 or 作者：…)")}};
constexpr HelpRow kLanguageHelp[] = {
    {L"--language=TAG", Translatable("the EPUB's language (else zh-TW for a book in traditional\n"
                                     "characters, zh-CN for one in simplified)")}};
constexpr HelpRow kCoverHelp[] = {
    {L"--cover=IMAGE", Translatable("a JPEG or PNG image as the EPUB's cover")}};
constexpr HelpRow kVerticalHelp[] = {
    {L"--vertical", Translatable("set the EPUB's text vertically, top to bottom, its lines and\n"
                                 "pages going right to left")}};
constexpr HelpRow kCssHelp[] = {
    {L"--css=FILE", Translatable("a style sheet of your own, after the EPUB's: its rules win")}};
constexpr HelpRow kDryRunHelp[] = {
    {L"--dry-run", Translatable("write nothing: list each piece's name and size in bytes\n"
                                "(and, by chapters, its heading; an EPUB book's name and\n"
                                "the entries of its table of contents)")}};
constexpr HelpRow kJobsHelp[] = {
    {L"--jobs=N", Translatable("with several SOURCEs and a folder as OUTPUT (quillan\n"
                               "[options] SOURCE... OUTPUT/), convert N books at once (the\n"
                               "default, one per core; --jobs=1 one after another)")}};
constexpr HelpRow kVerboseHelp[] = {
    {L"--verbose", Translatable("print each piece's name as it is created, and the encoding")}};
constexpr HelpRow kQuietHelp[] = {{L"--quiet", Translatable("print nothing but errors")}};
// The label gives the long name alone; the short one, "-h", is in the option's row in kOptions.
constexpr HelpRow kHelpHelp[] = {{L"--help", Translatable("show this text")}};
constexpr HelpRow kVersionHelp[] = {{L"--version", Translatable("show the version")}};

using enum ValueKind;

// In the order of the help.
constexpr CommandOption kOptions[] = {
    {L"--size", L"", Count, {}, kSizeHelp, SetMode<SplitMode::FixedSize>},
    {L"--parts", L"", Count, {}, kPartsHelp, SetMode<SplitMode::EqualParts>},
    {L"--chars", L"", Count, {}, kCharsHelp, SetMode<SplitMode::CharCount>},
    {L"--cut", L"", Word, kCutWords, kCutHelp, SetCut},
    {L"--chapters", L"", Count, {}, kChaptersHelp, SetMode<SplitMode::Chapters>},
    {L"--name", L"", Word, kNameWords, kNameHelp, SetName},
    {L"--heading", L"", Text, {}, kHeadingHelp, SetHeading},
    {L"--list-chapters", L"", None, {}, kListChaptersHelp, SetAction<Action::ListChapters>},
    {L"--toc", L"", File, {}, kTocHelp, SetToc},
    {L"--clean", L"", Words, kCleanWords, kCleanHelp, SetClean},
    {L"--unwrap", L"", None, {}, kUnwrapHelp, SetUnwrap},
    {L"--remove", L"", Text, {}, kRemoveHelp, SetRemove},
    {L"--encoding", L"", Word, kEncodingWords, kEncodingHelp, SetEncoding},
    {L"--to", L"", Word, kToWords, kToHelp, SetTo},
    {L"--convert", L"", Word, kConvertWords, kConvertHelp, SetConvert},
    {L"--format", L"", Word, kFormatWords, kFormatHelp, SetFormat},
    {L"--title", L"", Text, {}, kTitleHelp, SetTitle},
    {L"--author", L"", Text, {}, kAuthorHelp, SetAuthor},
    {L"--language", L"", Text, {}, kLanguageHelp, SetLanguage},
    {L"--cover", L"", File, {}, kCoverHelp, SetCover},
    {L"--vertical", L"", None, {}, kVerticalHelp, SetVertical},
    {L"--css", L"", File, {}, kCssHelp, SetStyle},
    {L"--dry-run", L"-n", None, {}, kDryRunHelp, SetDryRun},
    {L"--jobs", L"", Text, {}, kJobsHelp, SetJobs},
    {L"--verbose", L"-v", None, {}, kVerboseHelp, SetVerbose},
    {L"--quiet", L"-q", None, {}, kQuietHelp, SetQuiet},
    {L"--help", L"-h", None, {}, kHelpHelp, SetAction<Action::ShowHelp>},
    {L"--version", L"", None, {}, kVersionHelp, SetAction<Action::ShowVersion>},
};

}  // namespace

// The span points into a constant with static storage, so it stays valid for the whole run and its
// rows may be kept by pointer.
std::span<const CommandOption> OptionTable() {
    return kOptions;
}

// The name must come without its value: "--size" is found, "--size=500" is not. Returns null for
// an unknown name; otherwise the pointer is into the static table and must not be freed.
const CommandOption* FindOption(std::wstring_view name) {
    for (const CommandOption& option : kOptions) {
        // Most rows have an empty short name. Without the test for that, an empty `name` would
        // match the first of them, --size.
        if (option.name == name || (!option.shortName.empty() && option.shortName == name)) {
            return &option;
        }
    }
    return nullptr;
}

// The reverse of SetCut: CutAt::Line is at index 2 of kCuts, and word 2 is "line". `cut` must be
// one of the values in kCuts, because the index is used without a check.
std::wstring CutOption(CutAt cut) {
    const auto index = std::ranges::find(kCuts, cut) - std::begin(kCuts);
    return L"--cut=" + std::wstring(kCutWords[index]);
}

}  // namespace quillan::cli
