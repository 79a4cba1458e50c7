#include "CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <variant>

#include "ChapterHeadings.h"
#include "DryRunFileSystem.h"
#include "FileError.h"
#include "Interruption.h"
#include "LanguageTag.h"
#include "OutputFolder.h"
#include "PieceName.h"
#include "ProgressDisplay.h"
#include "QuillanVersion.h"
#include "Report.h"
#include "SplitRun.h"
#include "TextList.h"
#include "Translation.h"
#include "WideText.h"
#include "XmlText.h"

namespace quillan::cli {

namespace {

constexpr std::wstring_view kVersionText = L"quillan " QUILLAN_VERSION_TEXT L"\n";

struct ModeOption {
    std::wstring_view name;
    SplitMode mode;
};
constexpr ModeOption kModeOptions[] = {
    {L"--size", SplitMode::FixedSize},
    {L"--parts", SplitMode::EqualParts},
    {L"--chars", SplitMode::CharCount},
    {L"--chapters", SplitMode::Chapters},
};

const ModeOption* FindModeOption(std::wstring_view name) {
    for (const ModeOption& option : kModeOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// A separate value that is "--" or starts with "-" and a letter is an
// option given by mistake, not a value; "-1" is a value.
bool LooksLikeAnOption(std::wstring_view argument) {
    if (argument == L"--") return true;
    return argument.size() >= 2 && argument[0] == L'-' &&
           ((argument[1] >= L'a' && argument[1] <= L'z') ||
            (argument[1] >= L'A' && argument[1] <= L'Z') || argument[1] == L'-');
}

// The largest value of --size whose pieces are the size asked: a piece of
// KB kilobytes is counted in 32 bits, and beyond this it wraps.
constexpr std::int64_t kLargestPieceKilobytes = 0xFFFFFFFF / 1024;
constexpr std::int64_t kLargestCount = INT32_MAX;

// The value of --size, --parts, --chars or --chapters: an optional minus
// and digits. A positive value is taken only where its pieces are what it
// asks for; a negative one is read as the dialog reads it.
std::variant<std::int32_t, std::wstring> ReadCountOption(std::wstring_view name,
                                                         const std::wstring& value) {
    const std::size_t digitsFrom = !value.empty() && value[0] == L'-' ? 1 : 0;
    const bool isNumber = value.size() > digitsFrom &&
                          std::ranges::all_of(std::wstring_view(value).substr(digitsFrom),
                                              [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    if (!isNumber) return Format(Translate("{1} takes a number, not \"{2}\""), {name, value});
    if (digitsFrom == 1) return ReadModeValue(value);
    const std::int64_t largest = name == L"--size" ? kLargestPieceKilobytes : kLargestCount;
    const std::size_t significant = std::min(value.find_first_not_of(L'0'), value.size());
    const std::wstring_view digits = std::wstring_view(value).substr(significant);
    if (digits.size() > 10 || std::stoll(std::wstring(digits.empty() ? L"0" : digits)) > largest) {
        return Format(Translate("{1} takes at most {2}, not {3}"),
                      {name, std::to_wstring(largest), value});
    }
    return ReadModeValue(value);
}

ParsedCommandLine Refuse(std::wstring error) {
    return {std::nullopt, std::move(error)};
}

// The options that tell an EPUB book what to say of itself.
bool IsEpubOption(std::wstring_view name) {
    return name == L"--title" || name == L"--author" || name == L"--language" || name == L"--cover";
}

// Why the text of --title or --author cannot be an EPUB's, or nothing.
std::optional<std::wstring> TextRefusal(std::wstring_view name, const std::string& utf8) {
    if (!XmlHoldsAll(utf8)) {
        return Format(
            Translate("{1} takes UTF-8 text without control characters, which an EPUB cannot hold"),
            {name});
    }
    if (!HasXmlText(utf8)) {
        return Format(Translate("{1} needs a value, not only white space"), {name});
    }
    return std::nullopt;
}

// Sets --format or an EPUB book's option; returns the error, or nothing.
std::optional<std::wstring> SetEpubOption(Options& options, std::wstring_view name,
                                          const std::wstring& value) {
    if (name == L"--format") {
        if (value != L"txt" && value != L"epub") {
            return Format(Translate("--format takes txt or epub, not \"{1}\""), {value});
        }
        options.format = value == L"epub" ? PieceFormat::Epub : PieceFormat::Text;
        return std::nullopt;
    }
    if (value.empty()) return Format(Translate("{1} needs a value, not an empty text"), {name});
    if (name == L"--cover") {
        options.epub.coverPath = value;
    } else if (name == L"--language") {
        if (!IsWellFormedLanguageTag(Utf8FromWide(value))) {
            return Format(Translate("--language takes a language tag such as zh-CN, not \"{1}\""),
                          {value});
        }
        options.epub.language = Utf8FromWide(value);
    } else {
        std::string text = Utf8FromWide(value);
        if (std::optional<std::wstring> refused = TextRefusal(name, text)) return refused;
        (name == L"--title" ? options.epub.title : options.epub.author) = std::move(text);
    }
    return std::nullopt;
}

// The options that take a value, besides the modes.
bool TakesValue(std::wstring_view name) {
    return name == L"--cut" || name == L"--encoding" || name == L"--to" || name == L"--name" ||
           name == L"--heading" || IsEpubOption(name) || name == L"--format";
}

std::optional<CutAt> CutNamed(std::wstring_view name) {
    if (name == L"byte") return CutAt::Byte;
    if (name == L"char") return CutAt::Character;
    if (name == L"line") return CutAt::Line;
    if (name == L"chapter") return CutAt::Chapter;
    return std::nullopt;
}

std::optional<PieceEncoding> PieceEncodingNamed(std::wstring_view name) {
    if (name == L"keep") return PieceEncoding::Keep;
    if (name == L"utf-8" || name == L"utf8") return PieceEncoding::Utf8;
    if (name == L"utf-8-bom") return PieceEncoding::Utf8WithMark;
    if (name == L"gb18030" || name == L"gbk") return PieceEncoding::Gb18030;
    return std::nullopt;
}

// Sets the option `name` to `value`; returns the error, or nothing.
std::optional<std::wstring> SetValuedOption(Options& options, std::wstring_view name,
                                            const std::wstring& value,
                                            std::optional<CutAt>& cutGiven) {
    if (name == L"--format" || IsEpubOption(name)) return SetEpubOption(options, name, value);
    if (name == L"--cut") {
        cutGiven = CutNamed(value);
        if (!cutGiven) {
            return Format(Translate("--cut takes byte, char, line or chapter, not \"{1}\""),
                          {value});
        }
        return std::nullopt;
    }
    if (name == L"--name") {
        if (value != L"index" && value != L"title") {
            return Format(Translate("--name takes index or title, not \"{1}\""), {value});
        }
        options.naming = value == L"title" ? PieceNaming::Title : PieceNaming::Index;
        return std::nullopt;
    }
    if (name == L"--heading") {
        if (value.empty()) return Translate("--heading needs a pattern, not an empty text");
        std::variant<HeadingPattern, PatternError> pattern =
            HeadingPattern::Custom(Utf8FromWide(value));
        if (const PatternError* error = std::get_if<PatternError>(&pattern)) {
            return PatternRefusal(*error);
        }
        options.headingPattern = Utf8FromWide(value);
        options.heading =
            std::make_shared<const HeadingPattern>(std::move(std::get<HeadingPattern>(pattern)));
        return std::nullopt;
    }
    if (name == L"--encoding") {
        if (value == L"auto" || value == L"AUTO") {
            options.encoding.reset();
            return std::nullopt;
        }
        options.encoding = EncodingNamed(value);
        if (!options.encoding) {
            return Format(Translate("unknown encoding \"{1}\"; --encoding takes auto, {2}"),
                          {value, kEncodingNames});
        }
        return std::nullopt;
    }
    const std::optional<PieceEncoding> target = PieceEncodingNamed(value);
    if (!target) {
        return Format(
            Translate("--to takes keep, utf-8, utf-8-bom or gb18030 (also gbk), not \"{1}\""),
            {value});
    }
    options.pieceEncoding = *target;
    return std::nullopt;
}

// Converting needs whole characters: --to cuts at characters unless it is
// told lines, and cannot cut at bytes. Chapters name pieces and cut at
// headings only in a split by chapters.
std::optional<std::wstring> SettleCut(Options& options, std::optional<CutAt> cutGiven) {
    const bool converting = options.pieceEncoding != PieceEncoding::Keep;
    if (converting && cutGiven == CutAt::Byte) {
        return Translate("--to converts whole characters and cannot go with --cut=byte");
    }
    const bool byChapters = options.mode.m_nMode == SplitMode::Chapters;
    if (byChapters && cutGiven && cutGiven != CutAt::Chapter) {
        return Translate("--chapters cuts at chapter headings; it takes no other --cut");
    }
    options.cutAt = cutGiven.value_or(converting ? CutAt::Character : CutAt::Byte);
    if (byChapters) options.cutAt = CutAt::Chapter;
    if (options.naming == PieceNaming::Title && options.cutAt != CutAt::Chapter) {
        return Translate(
            "--name=title names pieces after chapter headings: give --chapters=K or "
            "--cut=chapter");
    }
    return std::nullopt;
}

}  // namespace

// The help, one text of the catalogue for each of its paragraphs, so that a
// translation may wrap and align a paragraph as a whole.
std::wstring UsageText() {
    return Translate(
               "Usage: quillan [--size=KB | --parts=N | --chars=N]\n"
               "               [--cut=byte|char|line|chapter] [--encoding=NAME] [--to=ENC]\n"
               "               [--dry-run] SOURCE [OUTPUT]\n"
               "       quillan --chapters=K [--name=index|title] [--heading=REGEX]\n"
               "               SOURCE [OUTPUT]\n"
               "       quillan --list-chapters [--heading=REGEX] [--encoding=NAME] SOURCE\n"
               "       quillan --format=epub [--chapters=K] [--title=TEXT] [--author=TEXT]\n"
               "               [--language=TAG] [--cover=IMAGE] SOURCE [OUTPUT]\n") +
           Translate(
               "Cut a text file into numbered pieces named OUTPUT + stem + 000.txt, 001.txt, ...\n"
               "When OUTPUT names an existing folder, the pieces go into it; any other OUTPUT\n"
               "is used unchanged as the start of every piece name (out/x- gives\n"
               "out/x-book000.txt). Without OUTPUT the pieces go beside the source; an empty\n"
               "OUTPUT means the current directory.\n") +
           L"\n" +
           Translate(
               // TRANSLATORS: every line of the help fits 80 columns, a Chinese
               // character taking two; the tests check those of each catalogue.
               "Options:\n"
               "  --size=KB        pieces of KB kilobytes of text (the default, 500)\n"
               "  --parts=N        N pieces sharing the text equally\n"
               "  --chars=N        pieces of N Chinese characters (2 bytes each with --cut=byte,\n"
               "                   real characters with --cut=char or line)\n"
               "  --cut=byte       cut at a count of bytes, as the Quillan dialog does (default)\n"
               "  --cut=char       never cut inside a character of the source's encoding\n"
               "  --cut=line       end every piece after a line end (inside a line only when\n"
               "                   one line is longer than a piece)\n"
               "  --cut=chapter    end every piece before a chapter heading, packing whole\n"
               "                   chapters; a chapter longer than a piece is cut at line ends\n"
               "  --chapters=K     pieces of K chapters each; text before the first chapter is\n"
               "                   a piece of its own\n"
               "  --name=title     name each piece also after its chapter's heading:\n"
               "                   OUTPUT + stem + NNN + ' ' + heading + .txt\n"
               "  --heading=REGEX  a PCRE2 pattern for heading lines in place of the built-in\n"
               "                   one (第…章, 第…卷, 序章, 楔子, 番外, Chapter N, ...)\n"
               "  --list-chapters  write nothing: list each heading's line number and text\n"
               "  --encoding=NAME  the source's encoding: auto (the default, detected), gb18030\n"
               "                   (gbk, gb2312, cp936), big5 (cp950), utf-8, utf-16le, utf-16be\n"
               "  --to=ENC         the pieces' encoding: keep (the default, the source's bytes),\n"
               "                   utf-8, utf-8-bom or gb18030 (gbk); implies --cut=char unless\n"
               "                   --cut=line is given; --size then counts the converted bytes\n"
               "  --format=epub    write EPUB books of whole chapters, in UTF-8, each with its\n"
               "                   table of contents: without a mode the whole book, named\n"
               "                   OUTPUT + stem + .epub; with --chapters=K, or --cut=chapter\n"
               "                   and --size, --parts or --chars, one book per piece\n"
               "                   (--format=txt, the default, writes .txt pieces)\n"
               "  --title=TEXT     the EPUB's title (else the front matter's 《书名》 or\n"
               "                   书名：…, else the file's name)\n"
               "  --author=TEXT    the EPUB's author (else 作者：… in the front matter or name)\n"
               "  --language=TAG   the EPUB's language (else zh-CN, zh-TW for a Big5 source)\n"
               "  --cover=IMAGE    a JPEG or PNG image as the EPUB's cover\n"
               "  --dry-run        write nothing: list each piece's name and size in bytes\n"
               "                   (and, by chapters, its heading; an EPUB book's name and\n"
               "                   the entries of its table of contents)\n"
               "  --verbose        print each piece's name as it is created, and the encoding\n"
               "  --quiet          print nothing but errors\n"
               "  --help           show this text\n"
               "  --version        show the version\n") +
           L"\n" +
           Translate(
               "Example, pieces a phone or e-reader opens: whole lines, UTF-8, at most 400 KB:\n"
               "  quillan --size=400 --cut=line --to=utf-8 book.txt out/\n") +
           Translate(
               "Example, an EPUB book for an e-reader, and one book per 50 chapters:\n"
               "  quillan --format=epub book.txt out/\n"
               "  quillan --chapters=50 --format=epub book.txt out/\n");
}

namespace {

// The options given, by the names they were given under, for telling
// which of them clash.
struct GivenOptions {
    std::wstring mode;  // --size, --parts, --chars or --chapters; empty: none
    std::optional<CutAt> cut;
    bool to = false;
    bool name = false;
    bool heading = false;
    std::wstring epubOption;  // the first option of an EPUB book given, if any
    bool format = false;
    bool dryRun = false;
    bool verbose = false;
    bool quiet = false;
    std::vector<std::wstring> positional;
};

// Sets a flag option; false when `argument` is none.
bool SetFlag(Options& options, GivenOptions& given, const std::wstring& argument) {
    if (argument == L"--help" || argument == L"-h") {
        options.action = Action::ShowHelp;
    } else if (argument == L"--version") {
        options.action = Action::ShowVersion;
    } else if (argument == L"--verbose" || argument == L"-v") {
        options.verbosity = Verbosity::Verbose;
        given.verbose = true;
    } else if (argument == L"--quiet" || argument == L"-q") {
        options.verbosity = Verbosity::Quiet;
        given.quiet = true;
    } else if (argument == L"--dry-run" || argument == L"-n") {
        options.dryRun = true;
        given.dryRun = true;
    } else if (argument == L"--list-chapters") {
        options.action = Action::ListChapters;
    } else {
        return false;
    }
    return true;
}

// Sets the option that takes a value at `arguments[at]`, moving `at` past a
// separate value; returns the error, or nothing.
std::optional<std::wstring> SetOptionWithValue(Options& options, GivenOptions& given,
                                               const std::vector<std::wstring>& arguments,
                                               std::size_t& at) {
    const std::wstring& argument = arguments[at];
    const std::size_t equals = argument.find(L'=');
    const std::wstring name = argument.substr(0, equals);
    const ModeOption* mode = FindModeOption(name);
    if (mode == nullptr && !TakesValue(name)) {
        return Format(Translate("unknown option {1}"), {argument});
    }
    if (mode != nullptr && !given.mode.empty()) {
        return Translate("give at most one of --size, --parts, --chars and --chapters");
    }
    std::wstring value;
    if (equals != std::wstring::npos) {
        value = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size() && !LooksLikeAnOption(arguments[at + 1])) {
        value = arguments[++at];
    } else {
        return Format(Translate("{1} needs a value"), {name});
    }
    if (mode != nullptr) {
        given.mode = name;
        std::variant<std::int32_t, std::wstring> read = ReadCountOption(name, value);
        if (const std::wstring* error = std::get_if<std::wstring>(&read)) return *error;
        options.mode = {mode->mode, std::get<std::int32_t>(read)};
        return std::nullopt;
    }
    given.to = given.to || name == L"--to";
    given.name = given.name || name == L"--name";
    given.heading = given.heading || name == L"--heading";
    given.format = given.format || name == L"--format";
    if (given.epubOption.empty() && IsEpubOption(name)) given.epubOption = name;
    return SetValuedOption(options, name, value, given.cut);
}

std::wstring Clash(std::wstring_view first, std::wstring_view second) {
    return Format(Translate("{1} and {2} cannot go together"), {first, second});
}

// --list-chapters writes nothing and cuts nothing: every option of a split
// clashes with it.
std::optional<std::wstring> ListingClash(const GivenOptions& given) {
    constexpr std::wstring_view kList = L"--list-chapters";
    if (!given.mode.empty()) return Clash(kList, given.mode);
    if (given.cut) return Clash(kList, L"--cut");
    if (given.to) return Clash(kList, L"--to");
    if (given.name) return Clash(kList, L"--name");
    if (given.dryRun) return Clash(kList, L"--dry-run");
    if (given.format) return Clash(kList, L"--format");
    if (!given.epubOption.empty()) return Clash(kList, given.epubOption);
    if (given.positional.size() == 2) {
        return Translate(
            "--list-chapters and OUTPUT cannot go together: --list-chapters takes a "
            "SOURCE only");
    }
    return std::nullopt;
}

// The clashes that the options alone show, before the cut is settled.
std::optional<std::wstring> FindClash(const Options& options, const GivenOptions& given) {
    if (given.verbose && given.quiet) return Clash(L"--verbose", L"--quiet");
    if (options.action == Action::ListChapters) return ListingClash(given);
    return std::nullopt;
}

// An EPUB book holds whole chapters, in UTF-8: without a mode it is the
// whole book, and any cut but at chapters is refused.
std::optional<std::wstring> SettleEpub(Options& options, const GivenOptions& given) {
    if (options.format != PieceFormat::Epub) {
        if (given.epubOption.empty()) return std::nullopt;
        return Format(Translate("{1} tells an EPUB book of itself: give --format=epub"),
                      {given.epubOption});
    }
    if (given.to) {
        return Translate("--format=epub and --to cannot go together: an EPUB's text is UTF-8");
    }
    if (given.cut && *given.cut != CutAt::Chapter) {
        constexpr std::wstring_view kCutNames[] = {L"byte", L"char", L"line"};
        return Format(Translate("--format=epub and {1} cannot go together: an EPUB holds whole "
                                "chapters"),
                      {L"--cut=" + std::wstring(kCutNames[static_cast<std::size_t>(*given.cut)])});
    }
    if (given.mode.empty()) {
        options.mode = {SplitMode::Chapters, INT32_MAX};
        options.epub.wholeBook = true;
    } else if (options.mode.m_nMode != SplitMode::Chapters && !given.cut) {
        return Format(Translate("--format=epub and {1} (cut at bytes, the cut in effect) cannot go "
                                "together: an EPUB holds whole chapters; add --cut=chapter"),
                      {given.mode});
    }
    options.pieceEncoding = PieceEncoding::Utf8;
    return std::nullopt;
}

// Headings matter only where the text is cut at them, or listed.
std::optional<std::wstring> HeadingClash(const Options& options, const GivenOptions& given) {
    if (!given.heading || options.action != Action::Split || options.cutAt == CutAt::Chapter) {
        return std::nullopt;
    }
    constexpr std::wstring_view kCutNames[] = {L"byte", L"char", L"line", L"chapter"};
    const std::wstring cut =
        L"--cut=" + std::wstring(kCutNames[static_cast<std::size_t>(options.cutAt)]);
    if (given.cut) {
        return Format(Translate("--heading and {1} cannot go together: headings are looked for by "
                                "--chapters, --cut=chapter and --list-chapters"),
                      {cut});
    }
    return Format(Translate("--heading and {1} (the cut in effect) cannot go together: headings "
                            "are looked for by --chapters, --cut=chapter and --list-chapters"),
                  {cut});
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    Options options;
    GivenOptions given;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::wstring& argument = arguments[at];
        if (optionsEnded || argument.size() < 2 || argument[0] != L'-') {
            given.positional.push_back(argument);
        } else if (argument == L"--") {
            optionsEnded = true;
        } else if (!SetFlag(options, given, argument)) {
            if (auto error = SetOptionWithValue(options, given, arguments, at)) {
                return Refuse(*error);
            }
        }
    }
    if (options.action == Action::ShowHelp || options.action == Action::ShowVersion) {
        return {options, {}};
    }
    if (auto clash = FindClash(options, given)) return Refuse(*clash);
    if (auto error = SettleEpub(options, given)) return Refuse(*error);
    if (auto error = SettleCut(options, given.cut)) return Refuse(*error);
    if (auto clash = HeadingClash(options, given)) return Refuse(*clash);
    if (given.positional.empty()) return Refuse(Translate("no SOURCE given"));
    if (given.positional.size() > 2) return Refuse(Translate("too many arguments"));
    options.source = given.positional[0];
    if (given.positional.size() == 2) options.output = given.positional[1];
    return {options, {}};
}

namespace {

// The text that ends a split, and whether it reports success.
struct Outcome {
    std::wstring text;
    bool completed = false;
    std::wstring why;          // a line that says why it failed, or nothing
    bool interrupted = false;  // stopped by the user: nothing more is said
};

// Runs `command`, a split or a listing, and turns what it raises into the
// outcome that ends it: an interruption, a failed read, write or close,
// memory run out, or a converter the system lacks. Nothing when it ends by
// itself.
std::optional<Outcome> FailureOf(const std::function<void()>& command) {
    try {
        command();
        return std::nullopt;
    } catch (const SplitStopped&) {
        return Outcome{{}, false, {}, true};
    } catch (const FileError& error) {
        return Outcome{error.GetText(), false, WhyLine(error)};
    } catch (const std::bad_alloc&) {
        return Outcome{OutOfMemoryText(), false, {}};
    } catch (const ConversionUnavailable& unavailable) {
        return Outcome{ConversionText(unavailable), false, {}};
    }
}

Outcome RunReportingFailures(SplitPlan& plan, const SplitRequest& request, CommandReport& report) {
    std::optional<SplitResult> result;
    if (std::optional<Outcome> failed =
            FailureOf([&] { result = RunSplit(plan, request, &report); })) {
        return std::move(*failed);
    }
    return {ResultText(*result, request), result->m_nOutcome == SplitOutcome::Completed,
            ResultWhyLine(*result, request.m_strSourcePath, report.EveryLineWasAHeading())};
}

// --dry-run: one line per piece on standard output, its name and its size
// on disk, and a summary on standard error unless --quiet.
void ListDryRun(const Options& options, const DryRunFileSystem& pieces, const CommandReport& report,
                TextSink& out, TextSink& err) {
    std::uint64_t total = 0;
    const TextList& headings = report.Headings();
    for (std::size_t index = 0; index < pieces.PieceCount(); ++index) {
        if (InterruptionRequested()) return;
        const DryRunFileSystem::Piece piece = pieces.PieceAt(index);
        std::wstring line = piece.name + L"\t" + std::to_wstring(piece.size);
        if (index < headings.Size()) line += L"\t" + WideFromUtf8(headings.At(index));
        out.Write(line + L"\n");
        total += piece.size;
    }
    if (options.verbosity == Verbosity::Quiet || InterruptionRequested()) return;
    err.Write(DryRunSummary(pieces.PieceCount(), total, options.pieceEncoding, report.Encoding()));
}

// --dry-run of EPUB books: each book's name on a line of its own, and the
// entries of its table of contents below it, each after a tab; a summary
// on standard error unless `quiet`.
void ListEpubDryRun(const CommandReport& report, bool quiet, TextSink& out, TextSink& err) {
    std::size_t entries = 0;
    for (const events::BookListed& book : report.Books()) {
        if (InterruptionRequested()) return;
        std::wstring text = book.name + L"\n";
        for (const std::string& entry : book.contents) {
            text += L"\t" + WideFromUtf8(entry) + L"\n";
            ++entries;
        }
        out.Write(text);
    }
    if (quiet || InterruptionRequested()) return;
    err.Write(EpubDryRunSummary(report.Books().size(), entries));
}

int Split(const Options& options, TextSink& out, TextSink& err, const Clock& clock) {
    SplitRequest request{options.source,
                         options.output ? PiecePrefix(*options.output) : FolderOf(options.source),
                         {options.mode}};
    request.m_nCutAt = options.cutAt;
    request.m_bMarkWithText = true;
    request.m_encoding = options.encoding;
    request.m_nPieceEncoding = options.pieceEncoding;
    request.m_nNaming = options.naming;
    request.m_headingPattern = options.heading;
    request.m_nFormat = options.format;
    request.m_epub = options.epub;
    request.m_epub.listOnly = options.dryRun;
    SplitPlan plan;
    const bool quiet = options.verbosity == Verbosity::Quiet;
    const bool verbose = options.verbosity == Verbosity::Verbose;
    ProgressDisplay progress(err, clock);
    ReportShows shows;
    shows.pieceNames = verbose && !options.dryRun;
    shows.encoding = verbose || (options.dryRun && !quiet);
    shows.warnings = !quiet;
    shows.epub = options.format == PieceFormat::Epub;
    // Only a dry run lists the pieces' headings.
    shows.headings = options.dryRun;
    CommandReport report(out, err, options.source, shows,
                         !quiet && err.IsTerminal() ? &progress : nullptr);
    DryRunFileSystem dryRun(ActiveFileSystem());
    std::optional<ScopedFileSystem> noFiles;
    if (options.dryRun) noFiles.emplace(dryRun);
    const Outcome outcome = RunReportingFailures(plan, request, report);
    progress.Erase();
    if (outcome.interrupted) return kExitInterrupted;
    if (!outcome.completed) {
        err.Write(outcome.text + L"\n" + (outcome.why.empty() ? report.Why() : outcome.why));
        return kExitFailure;
    }
    if (options.dryRun && options.format == PieceFormat::Epub) {
        ListEpubDryRun(report, quiet, out, err);
    } else if (options.dryRun) {
        ListDryRun(options, dryRun, report, out, err);
    } else if (!quiet) {
        out.Write(outcome.text + L"\n");
    }
    // An interruption that came while the results went out ends the command.
    return InterruptionRequested() ? kExitInterrupted : kExitSuccess;
}

// --list-chapters: each heading's line number and text on standard output,
// the warnings and a count on standard error.
int ListChaptersOf(const Options& options, TextSink& out, TextSink& err) {
    SplitRequest request{options.source, L"", {options.mode}};
    request.m_encoding = options.encoding;
    request.m_headingPattern = options.heading;
    ReportShows shows;
    shows.encoding = options.verbosity == Verbosity::Verbose;
    shows.warnings = options.verbosity != Verbosity::Quiet;
    CommandReport report(out, err, options.source, shows, nullptr);
    std::variant<BookChapters, SplitResult> listed;
    if (const std::optional<Outcome> failed =
            FailureOf([&] { listed = ListChapters(request, &report); })) {
        if (failed->interrupted) return kExitInterrupted;
        err.Write(failed->text + L"\n" + failed->why);
        return kExitFailure;
    }
    if (const SplitResult* ended = std::get_if<SplitResult>(&listed)) {
        std::wstring why = ResultWhyLine(*ended, options.source, report.EveryLineWasAHeading());
        if (why.empty()) why = report.Why();
        err.Write(ResultText(*ended, request) + L"\n" + why);
        return kExitFailure;
    }
    if (report.EveryLineWasAHeading()) err.Write(EveryLineIsAHeadingLine(options.source));
    // The lines go out a few thousand at a time: a book may have millions
    // of headings, and a write for each would cost more than finding them.
    constexpr std::size_t kListedAtOnce = 64 * 1024;
    std::size_t count = 0;
    std::wstring lines;
    for (const Heading& heading : std::get<BookChapters>(listed).headings) {
        if (heading.contents) continue;
        lines += std::to_wstring(heading.line) + L"\t" + WideFromUtf8(heading.text) + L"\n";
        ++count;
        if (lines.size() >= kListedAtOnce) {
            out.Write(lines);
            lines.clear();
            if (InterruptionRequested()) return kExitInterrupted;
        }
    }
    if (!lines.empty()) out.Write(lines);
    if (InterruptionRequested()) return kExitInterrupted;
    if (options.verbosity != Verbosity::Quiet) err.Write(HeadingsFoundLine(count));
    return kExitSuccess;
}

}  // namespace

int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err) {
    return RunCommand(arguments, out, err, SteadyClock());
}

int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err,
               const Clock& clock) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) {
        // One line and a pointer to the help, as GNU tools answer a wrong command line.
        err.Write(L"quillan: " + parsed.error + L"\n" +
                  Translate("Try 'quillan --help' for more information.\n"));
        return kExitUsage;
    }
    switch (parsed.options->action) {
        case Action::ShowHelp:
            out.Write(UsageText());
            return kExitSuccess;
        case Action::ShowVersion:
            out.Write(std::wstring(kVersionText));
            return kExitSuccess;
        case Action::ListChapters:
            return ListChaptersOf(*parsed.options, out, err);
        case Action::Split:
            break;
    }
    return Split(*parsed.options, out, err, clock);
}

}  // namespace quillan::cli
