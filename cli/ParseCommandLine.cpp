// Reads the arguments by the table of options, then settles what they mean
// together: the clashes, the cut in effect and the EPUB book's terms.
#include <cstdint>

#include "CommandLine.h"
#include "OptionTable.h"
#include "Translation.h"

namespace quillan::cli {

namespace {

ParsedCommandLine Refuse(std::wstring error) {
    return {std::nullopt, std::move(error)};
}

// A separate value that is "--" or starts with "-" and a letter is an
// option given by mistake, not a value; "-1" is a value.
bool LooksLikeAnOption(std::wstring_view argument) {
    if (argument == L"--") return true;
    return argument.size() >= 2 && argument[0] == L'-' &&
           ((argument[1] >= L'a' && argument[1] <= L'z') ||
            (argument[1] >= L'A' && argument[1] <= L'Z') || argument[1] == L'-');
}

// Sets the option at `arguments[at]`, moving `at` past a separate value;
// returns the error, or nothing.
std::optional<std::wstring> SetOption(Options& options, GivenOptions& given,
                                      const std::vector<std::wstring>& arguments, std::size_t& at) {
    const std::wstring& argument = arguments[at];
    if (const CommandOption* flag = FindOption(argument);
        flag && (flag->value == ValueKind::None || flag->value == ValueKind::Words)) {
        return flag->set(*flag, options, given, {});
    }
    const std::size_t equals = argument.find(L'=');
    const std::wstring name = argument.substr(0, equals);
    const CommandOption* option = FindOption(name);
    if (option == nullptr || option->value == ValueKind::None) {
        return Format(Translate("unknown option {1}"), {argument});
    }
    if (option->value == ValueKind::Count && !given.mode.empty()) {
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
    return option->set(*option, options, given, value);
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
    if (given.jobs) return Clash(kList, L"--jobs");
    if (given.format) return Clash(kList, L"--format");
    if (given.toc) return Clash(kList, L"--toc");
    if (!given.cleaning.empty()) return Clash(kList, given.cleaning);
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
        return Format(Translate("--format=epub and {1} cannot go together: an EPUB holds whole "
                                "chapters"),
                      {CutOption(*given.cut)});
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
    const std::wstring cut = CutOption(options.cutAt);
    if (given.cut) {
        return Format(Translate("--heading and {1} cannot go together: headings are looked for by "
                                "--chapters, --cut=chapter and --list-chapters"),
                      {cut});
    }
    return Format(Translate("--heading and {1} (the cut in effect) cannot go together: headings "
                            "are looked for by --chapters, --cut=chapter and --list-chapters"),
                  {cut});
}

// A table of contents names the headings that a split cuts at, in place of
// any pattern's.
std::optional<std::wstring> TocClash(const Options& options, const GivenOptions& given) {
    if (!given.toc) return std::nullopt;
    if (given.heading) return Clash(L"--toc", L"--heading");
    if (options.action == Action::Split && options.cutAt == CutAt::Chapter) return std::nullopt;
    return Translate(
        "--toc names the chapter headings: it goes with --chapters, --cut=chapter and "
        "--format=epub");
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
        } else if (auto error = SetOption(options, given, arguments, at)) {
            return Refuse(*error);
        }
    }
    if (options.action == Action::ShowHelp || options.action == Action::ShowVersion) {
        return {options, {}};
    }
    if (auto clash = FindClash(options, given)) return Refuse(*clash);
    if (auto error = SettleEpub(options, given)) return Refuse(*error);
    if (auto error = SettleCut(options, given.cut)) return Refuse(*error);
    if (auto clash = HeadingClash(options, given)) return Refuse(*clash);
    if (auto clash = TocClash(options, given)) return Refuse(*clash);
    if (given.positional.empty()) return Refuse(Translate("no SOURCE given"));
    std::vector<std::wstring>& positional = given.positional;
    if (positional.size() > 2 && options.action == Action::ListChapters) {
        return Refuse(Translate("too many arguments"));
    }
    options.source = positional[0];
    if (positional.size() >= 2) {
        options.output = positional.back();
        positional.pop_back();
    }
    options.sources = std::move(positional);
    return {options, {}};
}

}  // namespace quillan::cli
