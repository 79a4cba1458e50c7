// The quillan program itself, interrupted while it cuts a book into many
// small pieces: by SIGINT, SIGTERM or SIGKILL at several moments, by its
// reader going away (--verbose | head -1), and while its reader has stopped
// reading. What stays on disk is complete pieces and at most the one being
// written; Ctrl+C, a termination request and a closed pipe end it as the
// signal would, after it closed its files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TempFolder.h"

namespace quillan::cli {
namespace {

using namespace std::chrono_literals;
using quillan::testing::TempFolder;

constexpr std::size_t kPieceBytes = 1024;
constexpr std::size_t kBookBytes = 48 * 1024 * 1024;  // enough pieces to take a while

// Starts the program with `arguments`, its standard output on `out` (or
// /dev/null for -1) and its standard error on `err` (or the test's for -1),
// without `keepFromChild`; returns its process id.
pid_t Start(const std::vector<std::string>& arguments, int out, int keepFromChild = -1,
            int err = -1) {
    const pid_t child = fork();
    if (child != 0) return child;
    if (keepFromChild >= 0) close(keepFromChild);
    const int sink = out >= 0 ? out : open("/dev/null", O_WRONLY);
    dup2(sink, STDOUT_FILENO);
    if (err >= 0) dup2(err, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(QUILLAN_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(QUILLAN_PROGRAM, argv.data());
    _exit(127);
}

class InterruptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(m_book, std::ios::binary) << std::string(kBookBytes, 'q');
        std::filesystem::create_directory(m_out);
    }

    std::size_t PieceCount() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(m_out),
                                                      std::filesystem::directory_iterator()));
    }

    // Waits until the program has made at least `count` pieces.
    void WaitForPieces(pid_t child, std::size_t count) const {
        const auto giveUp = std::chrono::steady_clock::now() + 60s;
        while (PieceCount() < count && std::chrono::steady_clock::now() < giveUp) {
            ASSERT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the split ended before";
            std::this_thread::sleep_for(1ms);
        }
    }

    // Every piece but the last holds its whole share; the last holds at
    // most that; no other file is there.
    void ExpectCompletePiecesAndOneBeingWritten(const std::string& what) const {
        const std::size_t count = PieceCount();
        ASSERT_GT(count, 0u) << what;
        for (std::size_t index = 0; index < count; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "book%03zu.txt", index);
            const std::filesystem::path piece = m_out / name;
            ASSERT_TRUE(std::filesystem::exists(piece)) << what << ": " << name << " missing";
            const auto size = std::filesystem::file_size(piece);
            if (index + 1 < count) {
                ASSERT_EQ(size, kPieceBytes) << what << ": " << name;
            } else {
                EXPECT_LE(size, kPieceBytes) << what << ": " << name;
            }
        }
    }

    void ClearPieces() {
        std::filesystem::remove_all(m_out);
        std::filesystem::create_directory(m_out);
    }

    TempFolder m_folder;
    std::filesystem::path m_book = m_folder.Path() / "book.txt";
    std::filesystem::path m_out = m_folder.Path() / "out";
};

TEST_F(InterruptionTest, ASignalLeavesCompletePiecesAndAtMostTheOneBeingWritten) {
    struct Case {
        int signal;
        bool endsBySignal;  // caught, it still ends the program as the signal does
    };
    const Case cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGKILL, true}};
    for (const Case& c : cases) {
        for (const std::size_t moment : {std::size_t{1}, std::size_t{50}, std::size_t{2000}}) {
            const std::string what =
                std::string(strsignal(c.signal)) + " after " + std::to_string(moment) + " pieces";
            ClearPieces();
            const pid_t child = Start({"--size=1", m_book.string(), m_out.string() + "/"}, -1);
            WaitForPieces(child, moment);
            kill(child, c.signal);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                ADD_FAILURE() << what << ": the split ended before the signal";
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << what;
            ExpectCompletePiecesAndOneBeingWritten(what);
        }
    }
}

// Books side by side stop together, and end the program as one book would:
// no book's line and no summary are printed after the signal.
TEST_F(InterruptionTest, ASignalStopsEveryBookOfSeveral) {
    const std::filesystem::path other = m_folder.Path() / "other.txt";
    std::filesystem::copy_file(m_book, other);
    const std::filesystem::path said = m_folder.Path() / "said.txt";
    for (const int signal : {SIGINT, SIGTERM}) {
        ClearPieces();
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(out, 0);
        const pid_t child = Start(
            {"--size=1", "--jobs=2", m_book.string(), other.string(), m_out.string() + "/"}, out);
        close(out);
        WaitForPieces(child, 100);
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(std::filesystem::file_size(said), 0u) << strsignal(signal);
    }
}

TEST_F(InterruptionTest, AReaderThatGoesAwayStopsTheSplit) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = Start({"--verbose", "--size=1", m_book.string(), m_out.string() + "/"},
                              pipeEnds[1], pipeEnds[0]);
    close(pipeEnds[1]);
    // Like head -1: one line, then the reader is gone.
    std::string line;
    char byte = 0;
    while (read(pipeEnds[0], &byte, 1) == 1 && byte != '\n') line += byte;
    close(pipeEnds[0]);
    EXPECT_NE(line.find("book000.txt"), std::string::npos) << line;
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
    EXPECT_LT(PieceCount(), kBookBytes / kPieceBytes) << "it went on to the end";
    ExpectCompletePiecesAndOneBeingWritten("a closed pipe");
}

// Waits until the bytes waiting in the pipe of `readEnd` stop growing for a
// while: its writer is held up, the pipe full.
void WaitUntilThePipeStaysFull(int readEnd, pid_t writer) {
    const auto giveUp = std::chrono::steady_clock::now() + 60s;
    int waiting = -1;
    int steadyFor = 0;
    while (steadyFor < 30 && std::chrono::steady_clock::now() < giveUp) {
        ASSERT_EQ(waitpid(writer, nullptr, WNOHANG), 0) << "it ended before its output filled";
        std::this_thread::sleep_for(10ms);
        int now = 0;
        ASSERT_EQ(ioctl(readEnd, FIONREAD, &now), 0);
        steadyFor = now > 0 && now == waiting ? steadyFor + 1 : 0;
        waiting = now;
    }
}

// Its reader no longer reads and holds the pipe open (quillan ... | less,
// and Ctrl+C or kill): a write held up on the full pipe ends with the
// signal, and the program as the signal would end it, at once; not when the
// reader lets go.
TEST_F(InterruptionTest, ASignalEndsTheProgramWhileItsOutputIsHeldUp) {
    const std::filesystem::path headings = m_folder.Path() / "headings.txt";
    {
        std::ofstream book(headings, std::ios::binary);
        for (int chapter = 1; chapter <= 20000; ++chapter) {
            book << "第" << chapter << "章 风起\n　　天色暗了。\n";
        }
    }
    enum class Left { Nothing, PiecesOfOneKilobyte, WholeChapters };
    struct Case {
        std::vector<std::string> command;
        Left left;  // on disk after the signal
    };
    const Case cases[] = {
        {{"--list-chapters", headings.string()}, Left::Nothing},
        {{"--dry-run", "--size=10", m_book.string(), m_out.string() + "/"}, Left::Nothing},
        {{"--verbose", "--size=1", m_book.string(), m_out.string() + "/"},
         Left::PiecesOfOneKilobyte},
        {{"--verbose", "--chapters=1", headings.string(), m_out.string() + "/"},
         Left::WholeChapters},
    };
    const int noOutput = open("/dev/null", O_WRONLY);
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const Case& c : cases) {
            const std::string what =
                std::string(strsignal(signal)) + " to " + c.command[0] + " " + c.command[1];
            ClearPieces();
            int outEnds[2];
            ASSERT_EQ(pipe(outEnds), 0);
            const pid_t child = Start(c.command, outEnds[1], outEnds[0], noOutput);
            close(outEnds[1]);
            WaitUntilThePipeStaysFull(outEnds[0], child);
            kill(child, signal);
            // The reader holds on for as long as the program takes; it must
            // take much less than this.
            const auto giveUp = std::chrono::steady_clock::now() + 5s;
            int status = 0;
            pid_t ended = 0;
            while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
                   std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(5ms);
            }
            if (ended == 0) {
                ADD_FAILURE() << what << ": still running 5 s after the signal";
                close(outEnds[0]);
                waitpid(child, &status, 0);
                continue;
            }
            close(outEnds[0]);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << what << ": status " << status;
            switch (c.left) {
                case Left::Nothing:
                    EXPECT_EQ(PieceCount(), 0u) << what;
                    break;
                case Left::PiecesOfOneKilobyte:
                    ExpectCompletePiecesAndOneBeingWritten(what);
                    break;
                case Left::WholeChapters:
                    EXPECT_GT(PieceCount(), 0u) << what;
                    break;
            }
        }
    }
    close(noOutput);
}

// A heading pattern that costs milliseconds a line keeps a listing or a
// split by chapters long on one block: a signal still ends it soon, and as
// the signal would have.
TEST_F(InterruptionTest, ASignalEndsASlowHeadingSearchAsItWould) {
    {
        std::ofstream book(m_book, std::ios::binary | std::ios::trunc);
        for (int line = 0; line < 2000; ++line) book << std::string(20, 'a') << '\n';
        // Cheap lines, past the first block.
        for (int line = 0; line < 200000; ++line) book << "x\n";
    }
    const std::string pattern = "--heading=^(\\w+ ?)+\\d";
    const std::vector<std::string> commands[] = {
        {"--verbose", "--list-chapters", pattern, m_book.string()},
        {"--verbose", "--chapters=1", pattern, m_book.string(), m_out.string() + "/"},
    };
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) {
        for (const std::vector<std::string>& command : commands) {
            const std::string what = std::string(strsignal(signal)) + " to " + command[1];
            int errEnds[2];
            ASSERT_EQ(pipe(errEnds), 0);
            const pid_t child = Start(command, -1, errEnds[0], errEnds[1]);
            close(errEnds[1]);
            // The encoding is told just before the search begins.
            std::string told;
            char byte = 0;
            while (told.find("encoding:") == std::string::npos && read(errEnds[0], &byte, 1) == 1)
                told += byte;
            EXPECT_NE(told.find("encoding:"), std::string::npos) << what << ": " << told;
            kill(child, signal);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            close(errEnds[0]);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << what << ": status " << status;
        }
    }
}

}  // namespace
}  // namespace quillan::cli
