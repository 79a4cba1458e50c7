/*
 * Turns the window's choices into a list of plain, unquoted arguments, and such a list into one
 * line of text for a given shell. The options for the output kind come first, then those for
 * conversion, cleaning and reading the source, and last the two paths. Quoting is a separate,
 * later step: each argument goes alone through the function for the target shell, and spaces join
 * the results. Arguments must reach that step unquoted, or the quotes would become part of their
 * values.
 */
#include "CommandLineText.h"

#include <algorithm>
#include <utility>

#include "ChineseConfig.h"
#include "WideText.h"

namespace quillan::model {

namespace {

std::wstring_view EncodingOption(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return L"gb18030";
        case TextEncoding::Big5:
            return L"big5";
        case TextEncoding::Utf8:
            return L"utf-8";
        case TextEncoding::Utf16Le:
            return L"utf-16le";
        case TextEncoding::Utf16Be:
            return L"utf-16be";
    }
    return L"";
}

std::wstring_view PieceEncodingOption(PieceEncoding encoding) {
    switch (encoding) {
        case PieceEncoding::Keep:
            return L"keep";
        case PieceEncoding::Utf8:
            return L"utf-8";
        case PieceEncoding::Utf8WithMark:
            return L"utf-8-bom";
        case PieceEncoding::Gb18030:
            return L"gb18030";
    }
    return L"";
}

std::wstring Option(std::wstring_view name, std::wstring_view value) {
    return std::wstring(name) + L"=" + std::wstring(value);
}

std::wstring Option(std::wstring_view name, std::int32_t value) {
    return Option(name, std::to_wstring(value));
}

void AddTxt(std::vector<std::wstring>& arguments, const TxtChoices& txt) {
    // Used by the cuts by size and into equal parts; the two cuts at chapters ignore it.
    const std::wstring_view place = txt.place == CutPlace::Lines ? L"line" : L"char";
    switch (txt.cut) {
        case TxtCut::ChaptersUnderSize:
            arguments.push_back(Option(L"--size", txt.sizeKilobytes));
            arguments.push_back(L"--cut=chapter");
            break;
        case TxtCut::ChaptersEach:
            arguments.push_back(Option(L"--chapters", txt.chaptersEach));
            break;
        case TxtCut::Size:
            arguments.push_back(Option(L"--size", txt.sizeKilobytes));
            arguments.push_back(Option(L"--cut", place));
            break;
        case TxtCut::EqualParts:
            arguments.push_back(Option(L"--parts", txt.parts));
            arguments.push_back(Option(L"--cut", place));
            break;
    }
    const bool atChapters = txt.cut == TxtCut::ChaptersUnderSize || txt.cut == TxtCut::ChaptersEach;
    if (atChapters && txt.naming == PieceNaming::Title) arguments.push_back(L"--name=title");
    arguments.push_back(Option(L"--to", PieceEncodingOption(txt.encoding)));
}

void AddEpub(std::vector<std::wstring>& arguments, const EpubChoices& epub) {
    arguments.push_back(L"--format=epub");
    if (!epub.wholeBook) arguments.push_back(Option(L"--chapters", epub.chaptersEach));
    // An empty title, author, language or cover sends no option. The first three are held as UTF-8
    // and widened here, while the cover is already a wide path.
    if (!epub.title.empty()) arguments.push_back(Option(L"--title", WideFromUtf8(epub.title)));
    if (!epub.author.empty()) arguments.push_back(Option(L"--author", WideFromUtf8(epub.author)));
    if (!epub.language.empty()) {
        arguments.push_back(Option(L"--language", WideFromUtf8(epub.language)));
    }
    if (!epub.coverPath.empty()) arguments.push_back(Option(L"--cover", epub.coverPath));
}

// `--clean` alone for all six rules, else the rules by name; `--unwrap` and
// `--remove` on their own, as the command line takes them.
void AddCleaning(std::vector<std::wstring>& arguments, const CleaningChoices& cleaning) {
    const std::pair<bool, std::wstring_view> rules[] = {
        {cleaning.urls, L"urls"},     {cleaning.ads, L"ads"},       {cleaning.titles, L"titles"},
        {cleaning.blanks, L"blanks"}, {cleaning.indent, L"indent"}, {cleaning.spaces, L"spaces"}};
    std::wstring named;
    bool all = true;
    for (const auto& [chosen, name] : rules) {
        all = all && chosen;
        // A comma goes before each name but the first: urls and blanks alone give
        // --clean=urls,blanks. With no rule chosen the text stays empty and no --clean is sent.
        if (chosen) named += (named.empty() ? L"" : L",") + std::wstring(name);
    }
    if (all) {
        arguments.push_back(L"--clean");
    } else if (!named.empty()) {
        arguments.push_back(Option(L"--clean", named));
    }
    if (cleaning.unwrap) arguments.push_back(L"--unwrap");
    if (!cleaning.removePattern.empty()) {
        arguments.push_back(Option(L"--remove", WideFromUtf8(cleaning.removePattern)));
    }
}

bool NeedsWindowsQuotes(const std::wstring& argument) {
    // An empty argument needs quotes or it would vanish from the line. The set also holds the
    // characters cmd.exe acts on outside quotes.
    return argument.empty() || argument.find_first_of(L" \t\n\v\"&|<>^()") != std::wstring::npos;
}

// The C runtime's quoting: backslashes are plain but before a quote.
std::wstring InWindowsQuotes(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A run of n backslashes before a quote becomes 2n+1, the last one escaping the quote;
        // before another character it stays n. One backslash and a quote thus come out as three
        // backslashes and a quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    // The closing quote comes next, so backslashes at the end are doubled too; otherwise a folder
    // path ending in one would escape that quote and run on into the next argument.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

bool IsPosixPlain(wchar_t c) {
    // Only ASCII letters and digits count, so a path with Chinese characters gets quotes. The
    // tilde is not listed, as a shell may expand it.
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
           std::wstring_view(L"_@%+=:,./-").find(c) != std::wstring_view::npos;
}

std::wstring Joined(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    std::wstring (*quote)(const std::wstring&)) {
    std::wstring line = quote(program);
    for (const std::wstring& argument : arguments) line += L" " + quote(argument);
    return line;
}

}  // namespace

std::vector<std::wstring> CommandArguments(const BookSource& source, const ReaderChoices& choices,
                                           const std::optional<std::wstring>& tocPath) {
    std::vector<std::wstring> arguments;
    if (choices.kind == OutputKind::Epub) {
        AddEpub(arguments, choices.epub);
    } else {
        AddTxt(arguments, choices.txt);
    }
    if (choices.conversion) {
        arguments.push_back(Option(L"--convert", ChineseConfigName(*choices.conversion)));
    }
    AddCleaning(arguments, choices.cleaning);
    if (source.encoding)
        arguments.push_back(Option(L"--encoding", EncodingOption(*source.encoding)));
    // A pattern set for the book is still left out when the choices do not cut at chapters.
    if (source.headingPattern && CutsAtChapters(choices)) {
        arguments.push_back(Option(L"--heading", WideFromUtf8(*source.headingPattern)));
    }
    if (tocPath) arguments.push_back(Option(L"--toc", *tocPath));
    const std::wstring output = PiecePrefixFor(source.path, choices.output);
    // A path beginning with a dash would read as an option, so -- ends the options first. New
    // options must be added above this line.
    if (source.path.starts_with(L'-') || output.starts_with(L'-')) arguments.push_back(L"--");
    arguments.push_back(source.path);
    arguments.push_back(output);
    return arguments;
}

std::wstring QuotedForWindows(const std::wstring& argument) {
    if (!NeedsWindowsQuotes(argument) && argument.find_first_of(L"%!") == std::wstring::npos) {
        return argument;
    }
    const std::wstring quoted = InWindowsQuotes(argument);
    // Without %, ! or an inner quote, ordinary quotes are enough: & or < between them is literal
    // to cmd.exe.
    const bool cmdExpands = argument.find_first_of(L"%!\"") != std::wstring::npos;
    if (!cmdExpands) return quoted;
    std::wstring escaped;
    for (const wchar_t c : quoted) {
        // The surrounding quotes get a ^ as well, so cmd.exe sees no quoted stretch and the other
        // special characters need their own. For example, 50% off becomes ^"50^% off^".
        if (std::wstring_view(L"()%!^\"<>&|").find(c) != std::wstring_view::npos) escaped += L'^';
        escaped += c;
    }
    return escaped;
}

std::wstring QuotedForPosix(const std::wstring& argument) {
    // all_of is true for an empty range, so the empty argument is tested apart; it comes out as
    // two single quotes.
    if (!argument.empty() && std::all_of(argument.begin(), argument.end(), IsPosixPlain)) {
        return argument;
    }
    std::wstring quoted = L"'";
    // Nothing can be escaped within single quotes, so a quote inside closes them, adds an escaped
    // quote and opens them again: it's becomes 'it'\''s'.
    for (const wchar_t c : argument)
        quoted += c == L'\'' ? std::wstring(L"'\\''") : std::wstring(1, c);
    return quoted + L"'";
}

std::wstring WindowsCommandLine(const std::wstring& program,
                                const std::vector<std::wstring>& arguments) {
    return Joined(program, arguments, QuotedForWindows);
}

std::wstring PosixCommandLine(const std::wstring& program,
                              const std::vector<std::wstring>& arguments) {
    return Joined(program, arguments, QuotedForPosix);
}

}  // namespace quillan::model
