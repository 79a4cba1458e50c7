// What a split command writes where, with and without a terminal: progress,
// piece names, the final notice and errors.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "FileSystem.h"
#include "TempFolder.h"

namespace quillan::cli {
namespace {

using namespace std::chrono_literals;
using quillan::testing::TempFolder;
using testing::Channel;
using testing::Entry;
using testing::RecordingSink;
using testing::SteppingClock;
using testing::Transcript;
using testing::WriteTextFile;

constexpr const wchar_t* kCompleted = L"已完成文件分割!\n";
constexpr const wchar_t* kOpenSourceFailed = L"打开源文件失败!请确认源文件路径是否正确.\n";
// 4 MiB of text: the split reads it in several blocks, each one reported.
constexpr int kSourceLines = 4 * 1024 * 1024 / 64;

// The progress display's state, replayed from what reached standard error:
// a text that starts with CR draws the line, one that also ends with CR
// erases it.
struct TerminalReplay {
    bool anyProgressDrawn = false;
    bool outputWhileShown = false;  // a text on standard output ran into the line
    bool shownAtEnd = false;
};

// Folds the transcript, in order, into the three flags. Only the last state of the line is kept
// while walking, so an erase followed by a redraw counts as shown again.
TerminalReplay Replay(const Transcript& transcript) {
    TerminalReplay replay;
    bool shown = false;
    for (const Entry& entry : transcript) {
        // The empty check comes first because front() and back() on an empty string are undefined.
        // The flag also covers the back() call below.
        const bool startsWithReturn = !entry.text.empty() && entry.text.front() == L'\r';
        if (entry.channel == Channel::Err && startsWithReturn) {
            // A lone CR is both the first and the last character, so it counts as erasing the
            // line.
            shown = entry.text.back() != L'\r';
            if (shown && entry.text.find(L'%') != std::wstring::npos)
                replay.anyProgressDrawn = true;
        } else if (shown) {
            // This branch takes every text that does not redraw or erase the line: anything on
            // standard output, and also a text on standard error without a leading CR, such as an
            // error message written beside a progress line that still stands.
            replay.outputWhileShown = true;
        }
    }
    replay.shownAtEnd = shown;
    return replay;
}

struct CommandRun {
    int status;
    Transcript transcript;
};

CommandRun RunWith(const std::vector<std::wstring>& arguments, bool errIsTerminal,
                   std::chrono::milliseconds clockStep) {
    // Both sinks append to one transcript, which keeps the order between the two channels. With a
    // transcript each, Replay could not tell whether a piece name was written before or after the
    // line was erased.
    auto transcript = std::make_shared<Transcript>();
    RecordingSink out(false, Channel::Out, transcript);
    RecordingSink err(errIsTerminal, Channel::Err, transcript);
    SteppingClock clock(clockStep);
    const int status = RunCommand(arguments, out, err, clock);
    return {status, *transcript};
}

std::vector<std::wstring> TextsOf(const Transcript& transcript, Channel channel) {
    std::vector<std::wstring> texts;
    for (const Entry& entry : transcript) {
        if (entry.channel == channel) texts.push_back(entry.text);
    }
    return texts;
}

class CommandProgress : public ::testing::Test {
protected:
    // 4 * 1024 * 1024 / 64 gives 65536 lines, which makes 4 MiB at 64 bytes a line.
    void SetUp() override { WriteTextFile(m_folder.Path() / "Story.txt", kSourceLines); }

    std::wstring Source() const { return m_folder.Child(L"Story.txt"); }
    std::wstring Output() const { return m_folder.Child(L"out-"); }
    // The names verbose mode prints, one text each with its line end. The fixed "00" fits
    // one-digit numbers only: 3 gives Story003.txt, but 10 would give Story0010.txt, so count must
    // not pass 10.
    std::vector<std::wstring> PieceNames(int count) const {
        std::vector<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(Output() + L"Story00" + std::to_wstring(i) + L".txt\n");
        }
        return names;
    }

    TempFolder m_folder;
};

struct ProgressCase {
    const char* name;
    std::vector<std::wstring> options;
    bool errIsTerminal;
    std::chrono::milliseconds clockStep;
    bool progressExpected;
    bool namesExpected;
    bool noticeExpected;
};

TEST_F(CommandProgress, ShowsProgressOnlyOnATerminalForALongSplitAndErasesItFirst) {
    const ProgressCase cases[] = {
        {"terminal, long split", {}, true, 200ms, true, false, true},
        {"not a terminal", {}, false, 200ms, false, false, true},
        {"terminal, quick split", {}, true, 0ms, false, false, true},
        {"quiet on a terminal", {L"--quiet"}, true, 200ms, false, false, false},
        {"verbose on a terminal", {L"--verbose"}, true, 200ms, true, true, true},
        {"verbose, not a terminal", {L"--verbose"}, false, 200ms, false, true, true},
    };
    for (const ProgressCase& c : cases) {
        std::vector<std::wstring> arguments = c.options;
        // The options go first, then the source and the output prefix, whose order matters because
        // they are told apart by position.
        arguments.insert(arguments.end(), {L"--parts=4", Source(), Output()});
        const CommandRun run = RunWith(arguments, c.errIsTerminal, c.clockStep);
        const TerminalReplay replay = Replay(run.transcript);

        EXPECT_EQ(run.status, kExitSuccess) << c.name;
        EXPECT_EQ(replay.anyProgressDrawn, c.progressExpected) << c.name;
        EXPECT_FALSE(replay.outputWhileShown) << c.name;
        EXPECT_FALSE(replay.shownAtEnd) << c.name;
        // Compared as a whole list, so the order counts too: the four piece names, then the
        // notice. For the quiet case the list stays empty and any text at all fails.
        std::vector<std::wstring> expectedOut;
        if (c.namesExpected) expectedOut = PieceNames(4);
        if (c.noticeExpected) expectedOut.push_back(kCompleted);
        EXPECT_EQ(TextsOf(run.transcript, Channel::Out), expectedOut) << c.name;
        // Where progress is drawn, standard error also holds its many redraws, so only the
        // replayed flags are checked there. Without progress the channel is compared text by text.
        if (!c.progressExpected) {
            // --verbose names the source's encoding, and nothing else goes there.
            std::vector<std::wstring> expectedErr;
            if (c.namesExpected) expectedErr.push_back(L"encoding: UTF-8\n");
            EXPECT_EQ(TextsOf(run.transcript, Channel::Err), expectedErr) << c.name;
        }
    }
}

TEST_F(CommandProgress, AFailureIsReportedOnStandardErrorWithNoProgressLeftOnTheLine) {
    // The terminal and the 200 ms steps are those under which a long split does draw progress, so
    // the conditions for a leftover line are met.
    const CommandRun run = RunWith({Source() + L".missing", Output()}, true, 200ms);
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_EQ(TextsOf(run.transcript, Channel::Out), std::vector<std::wstring>{});
    // The list has exactly one entry: the notice and the line with the path and the system's
    // reason must arrive as a single text. Error 2 is "no such file" both in POSIX systems and in
    // Windows.
    EXPECT_EQ(TextsOf(run.transcript, Channel::Err),
              std::vector<std::wstring>{std::wstring(kOpenSourceFailed) + L"quillan: " + Source() +
                                        L".missing: " + SystemErrorText(2) + L"\n"});
}

}  // namespace
}  // namespace quillan::cli
