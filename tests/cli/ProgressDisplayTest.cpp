// The progress line's format, and when the display draws, redraws and erases.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "CliDoubles.h"
#include "ProgressDisplay.h"

namespace quillan::cli {
namespace {

using std::chrono::milliseconds;
using testing::ManualClock;
using testing::RecordingSink;

struct LineCase {
    std::uint64_t rawBytesRead;
    std::uint64_t fileLength;
    std::uint32_t piecesCreated;
    milliseconds elapsed;
    const wchar_t* expected;
};

TEST(ProgressLine, ShowsPercentThroughputAndPieces) {
    const LineCase cases[] = {
        {0, 1000, 0, milliseconds(1000), L"  0%      0.0 MB/s  0 pieces"},
        {500'000'000, 1'000'000'000, 1, milliseconds(2000), L" 50%    250.0 MB/s  1 piece"},
        {1'073'741'824, 1'073'741'824, 2098, milliseconds(1000),
         L"100%   1073.7 MB/s  2098 pieces"},
        // Percent rounds down: 100% only when all is read.
        {999, 1000, 3, milliseconds(1000), L" 99%      0.0 MB/s  3 pieces"},
        // No time passed yet: no division by zero.
        {4096, 8192, 0, milliseconds(0), L" 50%      0.0 MB/s  0 pieces"},
        // More read than measured at the start (a growing file) stays at 100%.
        {3000, 2000, 1, milliseconds(1000), L"100%      0.0 MB/s  1 piece"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(ProgressLine(c.rawBytesRead, c.fileLength, c.piecesCreated, c.elapsed),
                  c.expected)
            << "raw " << c.rawBytesRead << " of " << c.fileLength;
    }
}

// One step of a scenario: the clock moves on, then the display hears of
// progress (pieces counted so far) or is told to erase.
struct Step {
    int atMilliseconds;
    int pieces;  // -1: Erase
};

struct DisplayCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> expected;  // the texts written to the terminal, in order
};

constexpr std::uint64_t kLength = 1000;
constexpr std::uint64_t kRead = 500;

std::wstring LineAt(int atMilliseconds, int pieces) {
    return ProgressLine(kRead, kLength, static_cast<std::uint32_t>(pieces),
                        milliseconds(atMilliseconds));
}
std::wstring Drawn(int atMilliseconds, int pieces, std::size_t cover = 0) {
    return L"\r" + LineAt(atMilliseconds, pieces) + std::wstring(cover, L' ');
}
std::wstring Erased(std::size_t length) {
    return L"\r" + std::wstring(length, L' ') + L"\r";
}

std::vector<std::wstring> Play(const std::vector<Step>& steps) {
    ManualClock clock;
    RecordingSink terminal(true);
    ProgressDisplay display(terminal, clock);
    for (const Step& step : steps) {
        clock.Set(milliseconds(step.atMilliseconds));
        if (step.pieces < 0) {
            display.Erase();
        } else {
            display.SourceProgress(kRead, kLength, static_cast<std::uint32_t>(step.pieces));
        }
    }
    return terminal.Texts();
}

TEST(ProgressDisplay, DrawsAfterHalfASecondAtMostTenTimesASecondAndErases) {
    const std::size_t longLine = LineAt(500, 0).size();  // "0 pieces" is one longer than "1 piece"
    const DisplayCase cases[] = {
        {"silent during the first half second", {{0, 0}, {100, 0}, {499, 0}}, {}},
        {"appears at half a second", {{100, 0}, {500, 0}}, {Drawn(500, 0)}},
        {"redraws at most every tenth of a second",
         {{500, 0}, {550, 1}, {599, 1}, {600, 2}, {650, 3}, {700, 4}},
         {Drawn(500, 0), Drawn(600, 2), Drawn(700, 4)}},
        {"a shorter line covers what is left of the longer one",
         {{500, 0}, {600, 1}},
         {Drawn(500, 0), Drawn(600, 1, longLine - LineAt(600, 1).size())}},
        {"erasing clears the whole line once",
         {{500, 0}, {520, -1}, {530, -1}},
         {Drawn(500, 0), Erased(longLine)}},
        {"erasing with nothing shown writes nothing", {{100, 0}, {200, -1}}, {}},
        {"after an erasure the line comes back at the next redraw",
         {{500, 0}, {520, -1}, {550, 1}, {600, 2}},
         {Drawn(500, 0), Erased(longLine), Drawn(600, 2)}},
    };
    for (const DisplayCase& c : cases) {
        EXPECT_EQ(Play(c.steps), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace quillan::cli
