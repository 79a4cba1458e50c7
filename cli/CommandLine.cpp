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
#include "SplitRun.h"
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
    if (!isNumber) return std::wstring(name) + L" takes a number, not \"" + value + L"\"";
    if (digitsFrom == 1) return ReadModeValue(value);
    const std::int64_t largest = name == L"--size" ? kLargestPieceKilobytes : kLargestCount;
    const std::size_t significant = std::min(value.find_first_not_of(L'0'), value.size());
    const std::wstring_view digits = std::wstring_view(value).substr(significant);
    if (digits.size() > 10 || std::stoll(std::wstring(digits.empty() ? L"0" : digits)) > largest) {
        return std::wstring(name) + L" takes at most " + std::to_wstring(largest) + L", not " +
               value;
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
        return std::wstring(name) +
               L" takes UTF-8 text without control characters, which an EPUB cannot hold";
    }
    if (!HasXmlText(utf8)) return std::wstring(name) + L" needs a value, not only white space";
    return std::nullopt;
}

// Sets --format or an EPUB book's option; returns the error, or nothing.
std::optional<std::wstring> SetEpubOption(Options& options, std::wstring_view name,
                                          const std::wstring& value) {
    if (name == L"--format") {
        if (value != L"txt" && value != L"epub") {
            return L"--format takes txt or epub, not \"" + value + L"\"";
        }
        options.format = value == L"epub" ? PieceFormat::Epub : PieceFormat::Text;
        return std::nullopt;
    }
    if (value.empty()) return std::wstring(name) + L" needs a value, not an empty text";
    if (name == L"--cover") {
        options.epub.coverPath = value;
    } else if (name == L"--language") {
        if (!IsWellFormedLanguageTag(Utf8FromWide(value))) {
            return L"--language takes a language tag such as zh-CN, not \"" + value + L"\"";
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
        if (!cutGiven) return L"--cut takes byte, char, line or chapter, not \"" + value + L"\"";
        return std::nullopt;
    }
    if (name == L"--name") {
        if (value != L"index" && value != L"title") {
            return L"--name takes index or title, not \"" + value + L"\"";
        }
        options.naming = value == L"title" ? PieceNaming::Title : PieceNaming::Index;
        return std::nullopt;
    }
    if (name == L"--heading") {
        if (value.empty()) return std::wstring(L"--heading needs a pattern, not an empty text");
        std::variant<HeadingPattern, std::string> pattern =
            HeadingPattern::Custom(Utf8FromWide(value));
        if (const std::string* error = std::get_if<std::string>(&pattern)) {
            return L"--heading: the pattern does not compile: " + WideFromUtf8(*error);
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
            return L"unknown encoding \"" + value + L"\"; --encoding takes auto, " +
                   std::wstring(kEncodingNames);
        }
        return std::nullopt;
    }
    const std::optional<PieceEncoding> target = PieceEncodingNamed(value);
    if (!target) {
        return L"--to takes keep, utf-8, utf-8-bom or gb18030 (also gbk), not \"" + value + L"\"";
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
        return L"--to converts whole characters and cannot go with --cut=byte";
    }
    const bool byChapters = options.mode.m_nMode == SplitMode::Chapters;
    if (byChapters && cutGiven && cutGiven != CutAt::Chapter) {
        return L"--chapters cuts at chapter headings; it takes no other --cut";
    }
    options.cutAt = cutGiven.value_or(converting ? CutAt::Character : CutAt::Byte);
    if (byChapters) options.cutAt = CutAt::Chapter;
    if (options.naming == PieceNaming::Title && options.cutAt != CutAt::Chapter) {
        return L"--name=title names pieces after chapter headings: give --chapters=K or "
               L"--cut=chapter";
    }
    return std::nullopt;
}

}  // namespace

std::wstring UsageText() {
    return L"Usage: quillan [--size=KB | --parts=N | --chars=N]\n"
           L"               [--cut=byte|char|line|chapter] [--encoding=NAME] [--to=ENC]\n"
           L"               [--dry-run] SOURCE [OUTPUT]\n"
           L"       quillan --chapters=K [--name=index|title] [--heading=REGEX]\n"
           L"               SOURCE [OUTPUT]\n"
           L"       quillan --list-chapters [--heading=REGEX] [--encoding=NAME] SOURCE\n"
           L"       quillan --format=epub [--chapters=K] [--title=TEXT] [--author=TEXT]\n"
           L"               [--language=TAG] [--cover=IMAGE] SOURCE [OUTPUT]\n"
           L"Cut a text file into numbered pieces named OUTPUT + stem + 000.txt, 001.txt, ...\n"
           L"When OUTPUT names an existing folder, the pieces go into it; any other OUTPUT\n"
           L"is used unchanged as the start of every piece name (out/x- gives\n"
           L"out/x-book000.txt). Without OUTPUT the pieces go beside the source; an empty\n"
           L"OUTPUT means the current directory.\n"
           L"\n"
           L"Options:\n"
           L"  --size=KB        pieces of KB kilobytes of text (the default, 500)\n"
           L"  --parts=N        N pieces sharing the text equally\n"
           L"  --chars=N        pieces of N Chinese characters (2 bytes each with --cut=byte,\n"
           L"                   real characters with --cut=char or line)\n"
           L"  --cut=byte       cut at a count of bytes, as the Quillan dialog does (default)\n"
           L"  --cut=char       never cut inside a character of the source's encoding\n"
           L"  --cut=line       end every piece after a line end (inside a line only when\n"
           L"                   one line is longer than a piece)\n"
           L"  --cut=chapter    end every piece before a chapter heading, packing whole\n"
           L"                   chapters; a chapter longer than a piece is cut at line ends\n"
           L"  --chapters=K     pieces of K chapters each; text before the first chapter is\n"
           L"                   a piece of its own\n"
           L"  --name=title     name each piece also after its chapter's heading:\n"
           L"                   OUTPUT + stem + NNN + ' ' + heading + .txt\n"
           L"  --heading=REGEX  a PCRE2 pattern for heading lines in place of the built-in\n"
           L"                   one (第…章, 第…卷, 序章, 楔子, 番外, Chapter N, ...)\n"
           L"  --list-chapters  write nothing: list each heading's line number and text\n"
           L"  --encoding=NAME  the source's encoding: auto (the default, detected), gb18030\n"
           L"                   (gbk, gb2312, cp936), big5 (cp950), utf-8, utf-16le, utf-16be\n"
           L"  --to=ENC         the pieces' encoding: keep (the default, the source's bytes),\n"
           L"                   utf-8, utf-8-bom or gb18030 (gbk); implies --cut=char unless\n"
           L"                   --cut=line is given; --size then counts the converted bytes\n"
           L"  --format=epub    write EPUB books of whole chapters, in UTF-8, each with its\n"
           L"                   table of contents: without a mode the whole book, named\n"
           L"                   OUTPUT + stem + .epub; with --chapters=K, or --cut=chapter\n"
           L"                   and --size, --parts or --chars, one book per piece\n"
           L"                   (--format=txt, the default, writes .txt pieces)\n"
           L"  --title=TEXT     the EPUB's title (else the front matter's 《书名》 or\n"
           L"                   书名：…, else the file's name)\n"
           L"  --author=TEXT    the EPUB's author (else 作者：… in the front matter or name)\n"
           L"  --language=TAG   the EPUB's language (else zh-CN, zh-TW for a Big5 source)\n"
           L"  --cover=IMAGE    a JPEG or PNG image as the EPUB's cover\n"
           L"  --dry-run        write nothing: list each piece's name and size in bytes\n"
           L"                   (and, by chapters, its heading; an EPUB book's name and\n"
           L"                   the entries of its table of contents)\n"
           L"  --verbose        print each piece's name as it is created, and the encoding\n"
           L"  --quiet          print nothing but errors\n"
           L"  --help           show this text\n"
           L"  --version        show the version\n"
           L"\n"
           L"Example, pieces a phone or e-reader opens: whole lines, UTF-8, at most 400 KB:\n"
           L"  quillan --size=400 --cut=line --to=utf-8 book.txt out/\n"
           L"Example, an EPUB book for an e-reader, and one book per 50 chapters:\n"
           L"  quillan --format=epub book.txt out/\n"
           L"  quillan --chapters=50 --format=epub book.txt out/\n";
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
    if (mode == nullptr && !TakesValue(name)) return L"unknown option " + argument;
    if (mode != nullptr && !given.mode.empty()) {
        return L"give at most one of --size, --parts, --chars and --chapters";
    }
    std::wstring value;
    if (equals != std::wstring::npos) {
        value = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size() && !LooksLikeAnOption(arguments[at + 1])) {
        value = arguments[++at];
    } else {
        return name + L" needs a value";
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
    return std::wstring(first) + L" and " + std::wstring(second) + L" cannot go together";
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
        return Clash(kList, L"OUTPUT") + L": --list-chapters takes a SOURCE only";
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
        return given.epubOption + L" tells an EPUB book of itself: give --format=epub";
    }
    constexpr std::wstring_view kEpub = L"--format=epub";
    constexpr std::wstring_view kWhole = L": an EPUB holds whole chapters";
    if (given.to) return Clash(kEpub, L"--to") + L": an EPUB's text is UTF-8";
    if (given.cut && *given.cut != CutAt::Chapter) {
        constexpr std::wstring_view kCutNames[] = {L"byte", L"char", L"line"};
        return Clash(kEpub,
                     L"--cut=" + std::wstring(kCutNames[static_cast<std::size_t>(*given.cut)])) +
               std::wstring(kWhole);
    }
    if (given.mode.empty()) {
        options.mode = {SplitMode::Chapters, INT32_MAX};
        options.epub.wholeBook = true;
    } else if (options.mode.m_nMode != SplitMode::Chapters && !given.cut) {
        return Clash(kEpub, given.mode + L" (cut at bytes, the cut in effect)") +
               std::wstring(kWhole) + L"; add --cut=chapter";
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
    return Clash(L"--heading", given.cut ? cut : cut + L" (the cut in effect)") +
           L": headings are looked for by --chapters, --cut=chapter and --list-chapters";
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
    if (given.positional.empty()) return Refuse(L"no SOURCE given");
    if (given.positional.size() > 2) return Refuse(L"too many arguments");
    options.source = given.positional[0];
    if (given.positional.size() == 2) options.output = given.positional[1];
    return {options, {}};
}

namespace {

// Said of a book in which the heading pattern matched every line.
constexpr const wchar_t* kEveryLineIsAHeading =
    L"the heading pattern matches every line, so none stands out as a chapter heading";

// The line that says why, after the notice or failure text: the path and
// the reason.
std::wstring ReasonLine(const std::wstring& path, const std::wstring& reason) {
    return L"quillan: " + path + L": " + reason + L"\n";
}

// The one place where a failure that the system explains becomes its line:
// the reason is the message of the code made where the failure happened.
std::wstring ReasonLine(const std::wstring& path, const std::error_code& code) {
    return ReasonLine(path, ErrorText(code));
}

// Why `path` could not be opened or created. Windows refuses a folder opened
// as a file with "Access denied": the path itself says what is wrong.
std::wstring WhyLine(const std::wstring& path, const OpenFailure& why) {
    switch (why.kind) {
        case OpenFailure::Kind::NotARegularFile:
            return ReasonLine(path, L"is not a regular file");
        case OpenFailure::Kind::InUse:
            return ReasonLine(path, L"is in use by another program");
        case OpenFailure::Kind::NameTooLong:
            return ReasonLine(path, L"File name too long");
        case OpenFailure::Kind::System:
            break;
    }
    if (IsFolder(path)) return ReasonLine(path, L"is a folder");
    return ReasonLine(path, why.code);
}

// Why a stream failed: a source too large to be measured, or the system's
// reason for a failed seek, read, write or close; nothing when there is none.
std::wstring WhyLine(const FileError& error) {
    if (error.m_bSourceTooLarge) {
        return ReasonLine(error.m_strPath,
                          L"is 2 GiB or larger; only a file smaller than 2 GiB can be cut");
    }
    if (!error.m_errorCode) return {};
    return ReasonLine(error.m_strPath, error.m_errorCode);
}

// Passes the split's events on to what the options ask for: the names of
// the pieces for --verbose, the progress display when it is shown.
class CommandObserver final : public SplitObserver {
public:
    CommandObserver(TextSink& out, TextSink& err, std::wstring source, bool listPieces,
                    bool showEncoding, ProgressDisplay* progress)
        : m_out(out),
          m_err(err),
          m_strSource(std::move(source)),
          m_listPieces(listPieces),
          m_showEncoding(showEncoding),
          m_progress(progress) {}

    void EncodingInUse(std::optional<TextEncoding> encoding) override {
        m_encoding = encoding;
        if (!m_showEncoding) return;
        m_err.Write(L"encoding: " + EncodingText(encoding) + L"\n");
    }
    bool WantsEncoding() const override { return m_showEncoding; }

    void CharactersReplaced(std::uint64_t count) override {
        if (count == 0) return;
        if (m_progress) m_progress->Erase();
        m_err.Write(L"quillan: " + std::to_wstring(count) +
                    (count == 1 ? L" character" : L" characters") +
                    L" of the source could not be converted and became U+FFFD\n");
    }

    void PieceHeading(const std::string& heading) override { m_headings.push_back(heading); }
    // Only a dry run lists the pieces' headings.
    bool WantsHeadings() const override { return m_wantsHeadings; }
    void WantHeadings(bool want) { m_wantsHeadings = want; }

    void ChapterWarning(const std::string& warning) override {
        if (!m_showWarnings) return;
        if (m_progress) m_progress->Erase();
        m_err.Write(L"quillan: warning: " + WideFromUtf8(warning) + L"\n");
    }

    void HeadingStylesChosen(const std::string& styles) override {
        if (!m_showWarnings) return;
        if (m_progress) m_progress->Erase();
        m_err.Write(L"quillan: headings: " + WideFromUtf8(styles) + L"\n");
    }

    void NoChaptersFound() override {
        if (m_progress) m_progress->Erase();
        m_err.Write(L"quillan: " + m_strSource + L": " +
                    (m_everyLineIsAHeading ? kEveryLineIsAHeading : L"no chapter headings found") +
                    (m_epub ? L"; the EPUB holds the whole text as one chapter named after the "
                              L"book (give a pattern for the headings with --heading=REGEX)\n"
                            : L"; cutting at line ends instead\n"));
    }

    // The split writes EPUB books.
    void WritesEpub(bool epub) { m_epub = epub; }
    void EpubContents(const std::vector<std::string>& entries) override {
        m_contents.push_back(entries);
    }
    // Each EPUB book listed, by its name, and its table of contents.
    const std::vector<std::wstring>& Created() const { return m_created; }
    const std::vector<std::vector<std::string>>& Contents() const { return m_contents; }

    void EveryLineIsAHeading() override { m_everyLineIsAHeading = true; }
    bool EveryLineWasAHeading() const { return m_everyLineIsAHeading; }

    // The heading of each piece, in order, for a split by chapters.
    const std::vector<std::string>& Headings() const { return m_headings; }
    void ShowWarnings(bool show) { m_showWarnings = show; }

    static std::wstring EncodingText(std::optional<TextEncoding> encoding) {
        return encoding ? std::wstring(EncodingDisplayName(*encoding)) : L"not known";
    }
    const std::optional<TextEncoding>& Encoding() const { return m_encoding; }

    void PieceCreated(const std::wstring& name) override {
        if (m_epub) m_created.push_back(name);
        if (!m_listPieces) return;
        // Standard output may share the terminal with the display.
        if (m_progress) m_progress->Erase();
        m_out.Write(name + L"\n");
    }

    void SourceProgress(std::uint64_t done, std::uint64_t total,
                        std::uint32_t piecesCreated) override {
        if (m_progress) m_progress->SourceProgress(done, total, piecesCreated);
    }

    void PieceIsEarlierPiece(const std::wstring& name, const std::wstring& earlierName) override {
        m_strWhy = ReasonLine(
            name, L"is the file that " + earlierName + L" was written to earlier in this split");
    }

    void SourceNotOpened(const OpenFailure& why) override { m_strWhy = WhyLine(m_strSource, why); }

    void PieceNotCreated(const std::wstring& name, const OpenFailure& why) override {
        m_strWhy = WhyLine(name, why);
    }

    bool StopRequested() override { return InterruptionRequested(); }

    // Why the split failed, where the notice alone does not say.
    const std::wstring& Why() const { return m_strWhy; }

private:
    std::wstring m_strWhy;
    TextSink& m_out;
    TextSink& m_err;
    const std::wstring m_strSource;
    const bool m_listPieces;
    const bool m_showEncoding;
    ProgressDisplay* const m_progress;
    std::optional<TextEncoding> m_encoding;
    std::vector<std::string> m_headings;
    bool m_wantsHeadings = false;
    bool m_showWarnings = true;
    bool m_everyLineIsAHeading = false;
    bool m_epub = false;
    std::vector<std::wstring> m_created;
    std::vector<std::vector<std::string>> m_contents;
};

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
        return Outcome{L"Out of memory.", false, {}};
    } catch (const std::runtime_error& error) {
        // The system has no converter for the encodings asked for.
        return Outcome{WideFromUtf8(error.what()), false, {}};
    }
}

std::wstring EncodingUnknownLine(const std::wstring& source) {
    return ReasonLine(source,
                      L"cannot tell its encoding; name it with --encoding=NAME, NAME one of " +
                          std::wstring(kEncodingNames));
}

std::wstring NoHeadingsLine(const std::wstring& source, bool everyLineIsAHeading) {
    if (everyLineIsAHeading) {
        return ReasonLine(source, std::wstring(kEveryLineIsAHeading) +
                                      L"; give a pattern that matches the headings alone");
    }
    return ReasonLine(source,
                      L"no chapter headings found; give a pattern with --heading=REGEX, or cut "
                      L"by size with --size, --chars or --parts");
}

Outcome RunReportingFailures(SplitPlan& plan, const SplitRequest& request,
                             CommandObserver& observer) {
    std::optional<SplitResult> result;
    if (std::optional<Outcome> failed =
            FailureOf([&] { result = RunSplit(plan, request, &observer); })) {
        return std::move(*failed);
    }
    Outcome outcome{result->m_notice.m_strText, result->m_nOutcome == SplitOutcome::Completed, {}};
    if (result->m_nOutcome == SplitOutcome::EncodingUnknown) {
        outcome.why = EncodingUnknownLine(request.m_strSourcePath);
    }
    if (result->m_nOutcome == SplitOutcome::NoHeadings) {
        outcome.why = NoHeadingsLine(request.m_strSourcePath, observer.EveryLineWasAHeading());
    }
    return outcome;
}

std::wstring PieceEncodingText(PieceEncoding encoding, const std::optional<TextEncoding>& source) {
    switch (encoding) {
        case PieceEncoding::Keep:
            return source ? std::wstring(EncodingDisplayName(*source)) : L"the source's bytes";
        case PieceEncoding::Utf8:
            return L"UTF-8";
        case PieceEncoding::Utf8WithMark:
            return L"UTF-8 with a byte-order mark";
        case PieceEncoding::Gb18030:
            return L"GB18030";
    }
    return {};
}

// --dry-run: one line per piece on standard output, its name and its size
// on disk, and a summary on standard error unless --quiet.
void ListDryRun(const Options& options, const DryRunFileSystem& pieces,
                const CommandObserver& observer, TextSink& out, TextSink& err) {
    std::uint64_t total = 0;
    const std::vector<std::string>& headings = observer.Headings();
    for (std::size_t index = 0; index < pieces.Pieces().size(); ++index) {
        if (InterruptionRequested()) return;
        const DryRunFileSystem::Piece& piece = pieces.Pieces()[index];
        std::wstring line = piece.name + L"\t" + std::to_wstring(piece.size);
        if (index < headings.size()) line += L"\t" + WideFromUtf8(headings[index]);
        out.Write(line + L"\n");
        total += piece.size;
    }
    if (options.verbosity == Verbosity::Quiet || InterruptionRequested()) return;
    const std::size_t count = pieces.Pieces().size();
    err.Write(L"dry run: " + std::to_wstring(count) + (count == 1 ? L" piece" : L" pieces") +
              L", " + std::to_wstring(total) + L" bytes in " +
              PieceEncodingText(options.pieceEncoding, observer.Encoding()) +
              L"; nothing written\n");
}

// --dry-run of EPUB books: each book's name on a line of its own, and the
// entries of its table of contents below it, each after a tab; a summary
// on standard error unless `quiet`.
void ListEpubDryRun(const CommandObserver& observer, bool quiet, TextSink& out, TextSink& err) {
    std::size_t entries = 0;
    for (std::size_t index = 0; index < observer.Created().size(); ++index) {
        if (InterruptionRequested()) return;
        std::wstring text = observer.Created()[index] + L"\n";
        if (index < observer.Contents().size()) {
            for (const std::string& entry : observer.Contents()[index]) {
                text += L"\t" + WideFromUtf8(entry) + L"\n";
                ++entries;
            }
        }
        out.Write(text);
    }
    if (quiet || InterruptionRequested()) return;
    const std::size_t books = observer.Created().size();
    err.Write(L"dry run: " + std::to_wstring(books) +
              (books == 1 ? L" EPUB book" : L" EPUB books") + L", " + std::to_wstring(entries) +
              (entries == 1 ? L" entry" : L" entries") +
              L" in the tables of contents; "
              L"nothing written\n");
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
    CommandObserver observer(out, err, options.source, verbose && !options.dryRun,
                             verbose || (options.dryRun && !quiet),
                             !quiet && err.IsTerminal() ? &progress : nullptr);
    observer.ShowWarnings(!quiet);
    observer.WritesEpub(options.format == PieceFormat::Epub);
    observer.WantHeadings(options.dryRun);
    DryRunFileSystem dryRun(ActiveFileSystem());
    std::optional<ScopedFileSystem> noFiles;
    if (options.dryRun) noFiles.emplace(dryRun);
    const Outcome outcome = RunReportingFailures(plan, request, observer);
    progress.Erase();
    if (outcome.interrupted) return kExitInterrupted;
    if (!outcome.completed) {
        err.Write(outcome.text + L"\n" + (outcome.why.empty() ? observer.Why() : outcome.why));
        return kExitFailure;
    }
    if (options.dryRun && options.format == PieceFormat::Epub) {
        ListEpubDryRun(observer, quiet, out, err);
    } else if (options.dryRun) {
        ListDryRun(options, dryRun, observer, out, err);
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
    CommandObserver observer(out, err, options.source, false,
                             options.verbosity == Verbosity::Verbose, nullptr);
    observer.ShowWarnings(options.verbosity != Verbosity::Quiet);
    std::variant<BookChapters, SplitResult> listed;
    if (const std::optional<Outcome> failed =
            FailureOf([&] { listed = ListChapters(request, &observer); })) {
        if (failed->interrupted) return kExitInterrupted;
        err.Write(failed->text + L"\n" + failed->why);
        return kExitFailure;
    }
    if (const SplitResult* ended = std::get_if<SplitResult>(&listed)) {
        std::wstring why = observer.Why();
        if (ended->m_nOutcome == SplitOutcome::EncodingUnknown)
            why = EncodingUnknownLine(options.source);
        err.Write(ended->m_notice.m_strText + L"\n" + why);
        return kExitFailure;
    }
    if (observer.EveryLineWasAHeading()) {
        err.Write(ReasonLine(options.source, std::wstring(kEveryLineIsAHeading)));
    }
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
    if (options.verbosity != Verbosity::Quiet) {
        err.Write(L"quillan: " + std::to_wstring(count) +
                  (count == 1 ? L" heading" : L" headings") + L" found\n");
    }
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
        err.Write(L"quillan: " + parsed.error + L"\n" + UsageText());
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
