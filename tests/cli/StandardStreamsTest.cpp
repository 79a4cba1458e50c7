// The quillan program with its standard streams closed or failing: a closed
// descriptor is not taken by a file of the split, and output that cannot be
// written fails the command with the system's reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace quillan::cli {
namespace {

using quillan::testing::TempFolder;

struct Ran {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string err;  // what it wrote to standard error
};

// Runs the program on `arguments` with `actions` applied to its descriptors
// first, standard error going to `errPath`.
Ran RunProgram(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions,
               const std::filesystem::path& errPath) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv{const_cast<char*>(QUILLAN_PROGRAM)};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    Ran ran;
    if (posix_spawn(&child, QUILLAN_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
        return ran;
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) ran.status = WEXITSTATUS(status);
    std::ifstream err(errPath, std::ios::binary);
    ran.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return ran;
}

class StandardStreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(m_source, std::ios::binary) << std::string(3000, 'q');
        std::filesystem::create_directory(m_out);
        posix_spawn_file_actions_init(&m_actions);
    }
    void TearDown() override { posix_spawn_file_actions_destroy(&m_actions); }

    std::vector<std::string> VerboseSplit() const {
        return {"--verbose", "--size=1", m_source.string(), m_out.string() + "/"};
    }

    TempFolder m_folder;
    std::filesystem::path m_source = m_folder.Path() / "book.txt";
    std::filesystem::path m_out = m_folder.Path() / "out";
    std::filesystem::path m_errPath = m_folder.Path() / "err.txt";
    posix_spawn_file_actions_t m_actions{};
};

TEST_F(StandardStreamsTest, ClosedStandardInputAndOutputTakeNoPiece) {
    posix_spawn_file_actions_addclose(&m_actions, 0);
    posix_spawn_file_actions_addclose(&m_actions, 1);
    const Ran ran = RunProgram(VerboseSplit(), m_actions, m_errPath);
    EXPECT_EQ(ran.status, 0) << ran.err;
    std::string joined;
    for (const char* name : {"book000.txt", "book001.txt", "book002.txt"}) {
        std::ifstream piece(m_out / name, std::ios::binary);
        joined.append(std::istreambuf_iterator<char>(piece), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(joined, std::string(3000, 'q')) << "the pieces hold the text and nothing else";
}

TEST_F(StandardStreamsTest, OutputThatCannotBeWrittenFailsWithTheReason) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/full", O_WRONLY, 0);
    const Ran ran = RunProgram(VerboseSplit(), m_actions, m_errPath);
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("quillan: write error: No space left on device\n"), std::string::npos)
        << ran.err;
}

// The program itself says why after its notice, and refuses an option where
// a value should stand as a wrong command line.
TEST_F(StandardStreamsTest, TheProgramSaysWhyAndRefusesAnOptionForAValue) {
    const std::string missing = (m_folder.Path() / "missing.txt").string();
    const Ran notOpened = RunProgram({missing}, m_actions, m_errPath);
    EXPECT_EQ(notOpened.status, 1);
    EXPECT_NE(notOpened.err.find("\nquillan: " + missing + ": No such file or directory\n"),
              std::string::npos)
        << notOpened.err;
    const Ran optionForValue =
        RunProgram({"--size", "--verbose", m_source.string()}, m_actions, m_errPath);
    EXPECT_EQ(optionForValue.status, 2);
    EXPECT_NE(optionForValue.err.find("quillan: --size needs a value"), std::string::npos)
        << optionForValue.err;
}

}  // namespace
}  // namespace quillan::cli
