// The progress display on a real pseudo-terminal: drawn and erased when
// standard error is a terminal, absent when it is a file. The in-process
// tests time the split with a stepping clock; the tests of the program
// itself check what stays on the screen, whatever the split's speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "ScratchFolder.h"
#include "StandardStream.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using namespace std::chrono_literals;
using testing::RecordingSink;
using testing::ScratchFolder;
using testing::SteppingClock;

constexpr int kSourceLines = 4 * 1024 * 1024 / 64;
const std::string kCompleted = "已完成文件分割!";

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

struct ClosesFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePointer = std::unique_ptr<std::FILE, ClosesFile>;

// Everything the terminal's other side can read now, or until the last
// writer is gone when `untilClosed`.
std::string Drain(int master, bool untilClosed) {
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(master, chunk, sizeof chunk);
        if (got > 0) {
            bytes.append(chunk, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            // EAGAIN: nothing more now; EIO or 0: the other side is closed.
            if (!untilClosed || got == 0 || errno != EAGAIN) return bytes;
        }
    }
}

// The lines a terminal shows after `bytes`: CR moves back to the line's
// start, later characters overwrite earlier ones, trailing blanks and empty
// lines at the end are not seen.
std::vector<std::string> VisibleLines(const std::string& bytes) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (const char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (column < line.size()) {
                line[column] = c;
            } else {
                line.push_back(c);
            }
            ++column;
        }
    }
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

class TerminalProgress : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteTextFile(m_folder.Path() / "Story.txt", kSourceLines);
        int master = -1, slave = -1;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        m_master = std::make_unique<Descriptor>(master);
        m_slave = std::make_unique<Descriptor>(slave);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }

    std::vector<std::wstring> Arguments() const {
        return {L"--parts=4", m_folder.Child(L"Story.txt"), m_folder.Child(L"out-")};
    }
    std::vector<std::string> ProgramArguments() const {
        std::vector<std::string> arguments{QUILLAN_PROGRAM};
        for (const std::wstring& argument : Arguments())
            arguments.push_back(Utf8FromWide(argument));
        return arguments;
    }

    // Runs the program with all three standard streams on the terminal, or
    // standard error on `errFile` when given; returns its exit status.
    int RunProgram(const std::filesystem::path* errFile) {
        const std::vector<std::string> arguments = ProgramArguments();
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            const int terminal = m_slave->Get();
            ioctl(terminal, TIOCSCTTY, 0);
            dup2(terminal, 0), dup2(terminal, 1), dup2(terminal, 2);
            if (errFile) {
                const int fd = open(errFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = -1;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ScratchFolder m_folder;
    std::unique_ptr<Descriptor> m_master;
    std::unique_ptr<Descriptor> m_slave;
};

TEST_F(TerminalProgress, ALongSplitDrawsTheLineOnTheTerminalAndErasesIt) {
    FilePointer terminal(fdopen(dup(m_slave->Get()), "w"));
    ASSERT_NE(terminal, nullptr);
    StandardStream err(terminal.get());
    ASSERT_TRUE(err.IsTerminal());
    RecordingSink out(false);
    SteppingClock clock(200ms);

    EXPECT_EQ(RunCommand(Arguments(), out, err, clock), kExitSuccess);
    const std::string shown = Drain(m_master->Get(), false);
    EXPECT_NE(shown.find("% "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" MB/s "), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\r');
    EXPECT_EQ(VisibleLines(shown), std::vector<std::string>{});
}

TEST_F(TerminalProgress, NothingIsDrawnWhenStandardErrorIsAFile) {
    const auto path = m_folder.Path() / "stderr.txt";
    FilePointer file(std::fopen(path.c_str(), "w"));
    ASSERT_NE(file, nullptr);
    StandardStream err(file.get());
    EXPECT_FALSE(err.IsTerminal());
    RecordingSink out(false);
    SteppingClock clock(200ms);

    EXPECT_EQ(RunCommand(Arguments(), out, err, clock), kExitSuccess);
    file.reset();
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(TerminalProgress, TheProgramLeavesOnlyItsNoticeOnTheTerminal) {
    EXPECT_EQ(RunProgram(nullptr), kExitSuccess);
    m_slave.reset();
    EXPECT_EQ(VisibleLines(Drain(m_master->Get(), true)), std::vector<std::string>{kCompleted});
}

TEST_F(TerminalProgress, TheProgramWritesNothingToAStandardErrorFile) {
    const auto path = m_folder.Path() / "stderr.txt";
    EXPECT_EQ(RunProgram(&path), kExitSuccess);
    m_slave.reset();
    EXPECT_EQ(VisibleLines(Drain(m_master->Get(), true)), std::vector<std::string>{kCompleted});
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

}  // namespace
}  // namespace quillan::cli
