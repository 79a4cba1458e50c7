/*
 * Turns the argument list into one call of a command and hands back its exit status. Parsing comes
 * first, then the converter load for the two actions that read books, then the switch on the
 * action. The same Options object passes through all three steps, so what the load puts in it
 * reaches the command.
 */
#include "CommandLine.h"

#include <string_view>

#include "Commands.h"
#include "DictionaryFile.h"
#include "ProgressDisplay.h"
#include "QuillanVersion.h"
#include "Report.h"
#include "Translation.h"

namespace quillan::cli {

namespace {

constexpr std::wstring_view kVersionText = L"quillan " QUILLAN_VERSION_TEXT L"\n";

}  // namespace

int RefuseUsage(TextSink& err, const std::wstring& error) {
    // One line and a pointer to the help, as GNU tools answer a wrong command line.
    err.Write(L"quillan: " + error + L"\n" +
              Translate("Try 'quillan --help' for more information.\n"));
    return kExitUsage;
}

int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err) {
    // The temporary clock lives until this full expression ends, so it outlasts the whole run that
    // refers to it.
    return RunCommand(arguments, out, err, SteadyClock());
}

int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err,
               const Clock& clock) {
    ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) return RefuseUsage(err, parsed.error);
    const Action action = parsed.options->action;
    // Help and version skip the load, so they answer even when the converter asked for cannot be
    // loaded.
    if (parsed.options->convert && (action == Action::Split || action == Action::ListChapters)) {
        // Loaded before any book is read, so that a broken file writes nothing.
        Options& options = *parsed.options;
        LoadedConverter loaded = LoadChineseConverter(*options.convert, DictionaryFolders());
        if (const auto* failure = std::get_if<ConverterLoadFailure>(&loaded)) {
            err.Write(ConversionFailureText(*failure, *options.convert));
            return kExitFailure;
        }
        options.conversion = ChineseConversion{
            *options.convert, std::get<std::shared_ptr<const ChineseConverter>>(loaded)};
    }
    switch (parsed.options->action) {
        case Action::ShowHelp:
            out.Write(UsageText());
            return kExitSuccess;
        case Action::ShowVersion:
            out.Write(std::wstring(kVersionText));
            return kExitSuccess;
        case Action::ListChapters:
            return ListChaptersCommand(*parsed.options, out, err);
        case Action::Split:
            break;
    }
    // Only a split gets here, as the other cases have returned; two or more sources go to
    // BooksCommand, otherwise SplitCommand runs.
    if (parsed.options->sources.size() > 1) return BooksCommand(*parsed.options, out, err, clock);
    return SplitCommand(*parsed.options, out, err, clock);
}

}  // namespace quillan::cli
