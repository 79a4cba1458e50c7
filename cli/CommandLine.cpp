#include "CommandLine.h"

#include <string_view>

#include "Commands.h"
#include "ProgressDisplay.h"
#include "QuillanVersion.h"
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
    return RunCommand(arguments, out, err, SteadyClock());
}

int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err,
               const Clock& clock) {
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.options) return RefuseUsage(err, parsed.error);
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
    if (parsed.options->sources.size() > 1) return BooksCommand(*parsed.options, out, err, clock);
    return SplitCommand(*parsed.options, out, err, clock);
}

}  // namespace quillan::cli
