// The progress display on a real pseudo-terminal: drawn and erased when
// standard error is a terminal, absent when it is a file. The in-process
// tests time the split with a stepping clock; the program itself is made to
// take longer than half a second by holding up its standard output, and
// otherwise checked for what stays on the screen, whatever its speed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "StandardStream.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using namespace std::chrono_literals;
using quillan::testing::TempFolder;
using testing::RecordingSink;
using testing::SteppingClock;
using testing::WriteTextFile;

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
        WriteTextFile(m_folder.Path() / "Story.txt", kSourceLines);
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

    // Starts the program with all three standard streams on the terminal,
    // standard error on `errFile` when given, standard output on `outFd`
    // when given; returns its process id.
    pid_t StartProgram(const std::vector<std::string>& arguments,
                       const std::filesystem::path* errFile, int outFd = -1) {
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            const int terminal = m_slave->Get();
            ioctl(terminal, TIOCSCTTY, 0);
            dup2(terminal, 0), dup2(terminal, 1), dup2(terminal, 2);
            if (outFd >= 0) dup2(outFd, 1);
            if (errFile) {
                const int fd = open(errFile->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(fd, 2);
            }
            std::vector<char*> argv;
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return child;
    }

    static int ExitStatus(pid_t child) {
        int status = -1;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    int RunProgram(const std::filesystem::path* errFile) {
        return ExitStatus(StartProgram(ProgramArguments(), errFile));
    }

    TempFolder m_folder;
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

// Fills the pipe, leaving its write end blocking.
void FillPipe(int writeEnd) {
    fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) | O_NONBLOCK);
    const std::string chunk(4096, '.');
    while (write(writeEnd, chunk.data(), chunk.size()) > 0) {
    }
    fcntl(writeEnd, F_SETFL, fcntl(writeEnd, F_GETFL) & ~O_NONBLOCK);
}

// Reads both until the pipe's writer is gone: the pipe's bytes, and what the
// terminal showed.
std::pair<std::string, std::string> DrainBoth(int pipeEnd, int master) {
    std::string piped, shown;
    char chunk[4096];
    for (;;) {
        pollfd watched[2] = {{pipeEnd, POLLIN, 0}, {master, POLLIN, 0}};
        if (poll(watched, 2, 10000) <= 0) break;
        if (watched[1].revents & POLLIN) {
            const ssize_t got = read(master, chunk, sizeof chunk);
            if (got > 0) shown.append(chunk, static_cast<std::size_t>(got));
        }
        if (watched[0].revents & (POLLIN | POLLHUP)) {
            const ssize_t got = read(pipeEnd, chunk, sizeof chunk);
            if (got <= 0) break;
            piped.append(chunk, static_cast<std::size_t>(got));
        }
    }
    shown += Drain(master, false);
    return {piped, shown};
}

TEST_F(TerminalProgress, TheProgramDrawsTheLineWhenASplitTakesLongerThanHalfASecond) {
    // The split lists its pieces on standard output, a pipe that is full:
    // the program waits in its first write, which follows the making of the
    // first piece, until the test has seen that piece and then waited more
    // than half a second itself, so that the split takes that long on any
    // machine.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const Descriptor readEnd(ends[0]);
    pid_t child = -1;
    {
        const Descriptor writeEnd(ends[1]);  // the program's only, once started
        FillPipe(writeEnd.Get());
        const std::vector<std::string> arguments{QUILLAN_PROGRAM, "--verbose", "--size=64",
                                                 Utf8FromWide(m_folder.Child(L"Story.txt")),
                                                 Utf8FromWide(m_folder.Child(L"out-"))};
        child = StartProgram(arguments, nullptr, writeEnd.Get());
    }
    const std::filesystem::path firstPiece = m_folder.Path() / "out-Story000.txt";
    for (int tries = 0; !std::filesystem::exists(firstPiece); ++tries) {
        ASSERT_LT(tries, 3000) << "the program never made its first piece";
        std::this_thread::sleep_for(10ms);
    }
    std::this_thread::sleep_for(600ms);
    m_slave.reset();
    const auto [piped, shown] = DrainBoth(readEnd.Get(), m_master->Get());
    EXPECT_EQ(ExitStatus(child), kExitSuccess);
    EXPECT_NE(piped.find("Story000.txt\n"), std::string::npos);
    EXPECT_NE(piped.find(kCompleted), std::string::npos);
    EXPECT_NE(shown.find("% "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" MB/s "), std::string::npos) << shown;
    // The encoding line, written before the split starts, stays; the
    // progress line is erased.
    EXPECT_EQ(VisibleLines(shown), std::vector<std::string>{"encoding: UTF-8"})
        << "erased at the end";
}

}  // namespace
}  // namespace quillan::cli
