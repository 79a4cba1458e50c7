#include "CommandLine.h"

#include <new>
#include <string_view>

#include "FileError.h"
#include "Interruption.h"
#include "PieceName.h"
#include "ProgressDisplay.h"
#include "QuillanVersion.h"
#include "SplitRun.h"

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

ParsedCommandLine Refuse(std::wstring error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

std::wstring UsageText() {
    return L"Usage: quillan [--size=KB | --parts=N | --chars=N] SOURCE [OUTPUT]\n"
           L"Cut a text file into numbered pieces named OUTPUT + stem + 000.txt, 001.txt, ...\n"
           L"OUTPUT is used unchanged as the start of every piece name; without it the\n"
           L"pieces go beside the source. An empty OUTPUT means the current directory.\n"
           L"\n"
           L"Options:\n"
           L"  --size=KB    pieces of KB kilobytes of text (the default, 500)\n"
           L"  --parts=N    N pieces sharing the text equally\n"
           L"  --chars=N    pieces of N Chinese characters (2 bytes each)\n"
           L"  --verbose    print each piece's name as it is created\n"
           L"  --quiet      print nothing but errors\n"
           L"  --help       show this text\n"
           L"  --version    show the version\n";
}

ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
    Options options;
    std::vector<std::wstring> positional;
    bool modeGiven = false;
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::wstring& argument = arguments[at];
        if (optionsEnded || argument.size() < 2 || argument[0] != L'-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == L"--") {
            optionsEnded = true;
        } else if (argument == L"--help" || argument == L"-h") {
            options.action = Action::ShowHelp;
        } else if (argument == L"--version") {
            options.action = Action::ShowVersion;
        } else if (argument == L"--verbose" || argument == L"-v") {
            options.verbosity = Verbosity::Verbose;
        } else if (argument == L"--quiet" || argument == L"-q") {
            options.verbosity = Verbosity::Quiet;
        } else {
            const std::size_t equals = argument.find(L'=');
            const ModeOption* mode = FindModeOption(std::wstring_view(argument).substr(0, equals));
            if (mode == nullptr) return Refuse(L"unknown option " + argument);
            if (modeGiven) return Refuse(L"give at most one of --size, --parts and --chars");
            std::wstring value;
            if (equals != std::wstring::npos) {
                value = argument.substr(equals + 1);
            } else if (at + 1 < arguments.size() && !LooksLikeAnOption(arguments[at + 1])) {
                value = arguments[++at];
            } else {
                return Refuse(std::wstring(mode->name) + L" needs a value");
            }
            options.mode = {mode->mode, ReadModeValue(value)};
            modeGiven = true;
        }
    }
    if (options.action != Action::Split) return {options, {}};
    if (positional.empty()) return Refuse(L"no SOURCE given");
    if (positional.size() > 2) return Refuse(L"too many arguments");
    options.source = positional[0];
    if (positional.size() == 2) options.output = positional[1];
    return {options, {}};
}

namespace {

// The line that says why, after the notice or failure text: the path and
// the reason in the system's words.
std::wstring ReasonLine(const std::wstring& path, const std::wstring& reason) {
    return L"quillan: " + path + L": " + reason + L"\n";
}

std::wstring Describe(const OpenFailure& why) {
    switch (why.kind) {
        case OpenFailure::Kind::NotARegularFile:
            return L"is not a regular file";
        case OpenFailure::Kind::InUse:
            return L"is in use by another program";
        case OpenFailure::Kind::NameTooLong:
            return L"File name too long";
        case OpenFailure::Kind::System:
            break;
    }
    return SystemErrorText(why.osError);
}

// Why a stream failed: a source too large to be measured, or the system's
// reason for a failed read, write or close; nothing when there is none.
std::wstring Describe(const FileError& error) {
    if (error.m_nCause == FileErrorCause::InvalidHandle ||
        error.m_nCause == FileErrorCause::SeekFailed) {
        return ReasonLine(error.m_strPath, L"is larger than 2 GiB, the most that can be cut");
    }
    if (error.m_nOsError == 0) return {};
    return ReasonLine(error.m_strPath, SystemErrorText(error.m_nOsError));
}

// Passes the split's events on to what the options ask for: the names of
// the pieces for --verbose, the progress display when it is shown.
class CommandObserver final : public SplitObserver {
public:
    CommandObserver(TextSink& out, std::wstring source, bool listPieces, ProgressDisplay* progress)
        : m_out(out),
          m_strSource(std::move(source)),
          m_listPieces(listPieces),
          m_progress(progress) {}

    void PieceCreated(const std::wstring& name) override {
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

    void SourceNotOpened(const OpenFailure& why) override {
        m_strWhy = ReasonLine(m_strSource, Describe(why));
    }

    void PieceNotCreated(const std::wstring& name, const OpenFailure& why) override {
        m_strWhy = ReasonLine(name, Describe(why));
    }

    bool StopRequested() override { return InterruptionRequested(); }

    // Why the split failed, where the notice alone does not say.
    const std::wstring& Why() const { return m_strWhy; }

private:
    std::wstring m_strWhy;
    TextSink& m_out;
    const std::wstring m_strSource;
    const bool m_listPieces;
    ProgressDisplay* const m_progress;
};

// The text that ends a split, and whether it reports success.
struct Outcome {
    std::wstring text;
    bool completed = false;
    std::wstring why;  // a line that says why it failed, or nothing
};

Outcome RunReportingFailures(SplitPlan& plan, const SplitRequest& request,
                             SplitObserver& observer) {
    try {
        const SplitResult result = RunSplit(plan, request, &observer);
        return {result.m_notice.m_strText, result.m_nOutcome == SplitOutcome::Completed, {}};
    } catch (const FileError& error) {
        return {error.GetText(), false, Describe(error)};
    } catch (const std::bad_alloc&) {
        return {L"Out of memory.", false, {}};
    }
}

int Split(const Options& options, TextSink& out, TextSink& err, const Clock& clock) {
    SplitRequest request{
        options.source, options.output.value_or(FolderOf(options.source)), {options.mode}};
    SplitPlan plan;
    const bool quiet = options.verbosity == Verbosity::Quiet;
    ProgressDisplay progress(err, clock);
    CommandObserver observer(out, options.source, options.verbosity == Verbosity::Verbose,
                             !quiet && err.IsTerminal() ? &progress : nullptr);
    Outcome outcome;
    try {
        outcome = RunReportingFailures(plan, request, observer);
    } catch (const SplitStopped&) {
        progress.Erase();
        return kExitInterrupted;
    }
    progress.Erase();
    if (!outcome.completed) {
        err.Write(outcome.text + L"\n" + (outcome.why.empty() ? observer.Why() : outcome.why));
        return kExitFailure;
    }
    if (!quiet) out.Write(outcome.text + L"\n");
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
        case Action::Split:
            break;
    }
    return Split(*parsed.options, out, err, clock);
}

}  // namespace quillan::cli
