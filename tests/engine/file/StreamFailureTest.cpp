// What the streams raise when the operating system fails them, and what the
// user is told.
#include <gtest/gtest.h>

#include <system_error>

#include "FaultyFileSystem.h"
#include "TempFolder.h"
#include "TextStream.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::FaultyFileSystem;
using Call = FaultyFileSystem::Call;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

TEST(FileErrorText, FillsTheCausesTemplateWithThePath) {
    struct Case {
        FileErrorCause cause;
        std::wstring path;
        std::wstring text;
    };
    // The path goes in as it stands, so the percent sign of /b/100%.txt comes out unchanged, and
    // an empty path reads as "an unnamed file". The seek text is the one without a closing full
    // stop.
    const Case cases[] = {
        {FileErrorCause::Unspecified, L"C:\\b\\s.txt",
         L"An unknown error occurred while accessing C:\\b\\s.txt."},
        {FileErrorCause::InvalidHandle, L"/b/s.txt",
         L"An invalid file handle was associated with /b/s.txt."},
        {FileErrorCause::SeekFailed, L"/b/s.txt", L"Seek failed on /b/s.txt"},
        {FileErrorCause::DiskFull, L"/b/100%.txt", L"Disk full while accessing /b/100%.txt."},
        {FileErrorCause::DiskFull, L"", L"Disk full while accessing an unnamed file."},
    };
    for (const Case& c : cases) EXPECT_EQ(FileError(c.cause, 0, c.path).GetText(), c.text);
}

// A failure keeps the code it was raised with: the system's code in both
// forms, any other code as it is, with no system code.
TEST(FileErrorCode, KeepsTheCodeItWasRaisedWith) {
    const FileError system(FileErrorCause::DiskFull, 28, L"/b/s.txt");
    EXPECT_EQ(system.m_nOsError, 28);
    EXPECT_EQ(system.m_errorCode, std::error_code(28, std::system_category()));
    // Zero stands for "no system code", and an error_code with the value 0 tests false.
    const FileError none(FileErrorCause::Unspecified, 0, L"/b/s.txt");
    EXPECT_FALSE(none.m_errorCode);
    // make_error_code gives a code of the generic category. It must not be taken for a system code
    // although its value is not zero, so m_nOsError stays 0.
    const std::error_code other = std::make_error_code(std::errc::no_space_on_device);
    const FileError foreign(FileErrorCause::DiskFull, other, L"/b/s.txt");
    EXPECT_EQ(foreign.m_nOsError, 0);
    EXPECT_EQ(foreign.m_errorCode, other);
}

class StreamFailureTest : public ::testing::Test {
protected:
    // Expects `action` to raise a FileError of `cause` naming `path`.
    template <class Action>
    void ExpectFailure(Action action, FileErrorCause cause, const std::wstring& path) {
        try {
            action();
            // ADD_FAILURE records the failure without throwing, so the handler below cannot
            // swallow it. An exception of another type passes through and fails the test.
            ADD_FAILURE() << "nothing was raised";
        } catch (const FileError& error) {
            EXPECT_EQ(error.m_nCause, cause);
            EXPECT_EQ(error.m_strPath, path);
            // The callers all bring about their failure through m_system, so the one code 5 is
            // expected whichever call failed.
            EXPECT_EQ(error.m_nOsError, 5);
            EXPECT_EQ(error.m_errorCode, std::error_code(5, std::system_category()));
        }
    }

    // The order matters: m_path is built from m_folder and m_seam from m_system. Members are
    // destroyed in reverse, so the seam goes before the system it was given.
    TempFolder m_folder;
    std::wstring m_path = m_folder.Child(L"file.txt");
    FaultyFileSystem m_system;
    ScopedFileSystem m_seam{m_system};
};

TEST_F(StreamFailureTest, AFailedReadIsUnspecifiedAndLeavesTheStreamOpen) {
    WriteBytes(m_path, Bytes(10000, 'a'));
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // The first Read has to get its 8192 bytes with one system read, so that the second falls on
    // the next request. 1808 bytes are still unread then, so the failure cannot be mistaken for
    // the end of the file.
    m_system.FailOn(Call::Read, 2);
    char buffer[8192];
    EXPECT_EQ(stream.Read(buffer, 8192), 8192u);
    ExpectFailure([&] { stream.Read(buffer, 100); }, FileErrorCause::Unspecified, stream.Path());
    EXPECT_TRUE(stream.IsOpen());
    stream.Close();
}

TEST_F(StreamFailureTest, MeasuringFailsWithTheCauseOfTheFailingStep) {
    WriteBytes(m_path, "text");
    struct Case {
        int failingSeek;  // 1: ask the position, 2: go to the end, 3: go back
        FileErrorCause cause;
    };
    for (const Case c :
         {Case{1, FileErrorCause::InvalidHandle}, Case{2, FileErrorCause::SeekFailed},
          Case{3, FileErrorCause::SeekFailed}}) {
        TextReadStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        // FailOn counts from here, after Open, so 1 is the first seek that GetLength itself makes.
        m_system.FailOn(Call::Seek, c.failingSeek);
        ExpectFailure([&] { stream.GetLength(); }, c.cause, stream.Path());
    }
}

TEST_F(StreamFailureTest, AFailedWriteIsUnspecifiedAndKeepsWhatWasWritten) {
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    const Bytes text(3 * 4096, 'w');
    stream.Write(text.data(), 4096);
    // The first 4096 bytes are in the file already. The 8192 after them are lost with the failed
    // write, and Close neither raises nor tries them again: the file ends with 4096 bytes, not
    // 12288.
    m_system.FailOn(Call::Write, 1);
    ExpectFailure([&] { stream.Write(text.data(), 8192); }, FileErrorCause::Unspecified,
                  stream.Path());
    stream.Close();
    EXPECT_EQ(ReadBytes(m_path), Bytes(4096, 'w'));
}

TEST_F(StreamFailureTest, AFailedCloseIsDiskFullAndStillClosesTheStream) {
    struct Case {
        const char* what;
        Call failing;
    };
    for (const Case c : {Case{"the waiting bytes", Call::Write}, Case{"the handle", Call::Close}}) {
        TextWriteStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        // Seven bytes fill no block, so they wait in the stream and the first system write comes
        // from Close.
        stream.Write("waiting", 7);
        m_system.FailOn(c.failing, 1);
        ExpectFailure([&] { stream.Close(); }, FileErrorCause::DiskFull, stream.Path());
        EXPECT_FALSE(stream.IsOpen()) << c.what;
        EXPECT_TRUE(stream.Open(m_path)) << "reopened after a failed close of " << c.what;
        stream.Close();
    }
}

TEST_F(StreamFailureTest, ErrorTextsCarryTheAbsolutePathOfARelativeOpen) {
    WriteBytes(m_path, "text");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    TextReadStream stream;
    const bool opened = stream.Open(L"file.txt");
    // The folder is set back before the ASSERT, which leaves the test at once when it fails. It
    // also means that the path in the error text must have been made absolute by Open, not when
    // the read fails.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(opened);
    m_system.FailOn(Call::Read, 1);
    char buffer[4];
    try {
        stream.Read(buffer, 4);
        ADD_FAILURE() << "nothing was raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.GetText(), L"An unknown error occurred while accessing " +
                                       std::filesystem::path(m_path).lexically_normal().wstring() +
                                       L".");
    }
}

// Remember is a plain function with no state of its own, so the messages go to a global that the
// test clears first.
std::vector<std::wstring> g_reports;
void Remember(const std::wstring& message) {
    g_reports.push_back(message);
}

TEST_F(StreamFailureTest, ADestructorShowsAFailedCloseInsteadOfThrowing) {
    g_reports.clear();
    SetDestructorFailureReporter(Remember);
    std::wstring path;
    {
        TextWriteStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        // Copied now, because the stream is gone when its report is checked.
        path = stream.Path();
        stream.Write("waiting", 7);
        // Leaving the scope makes the destructor close the stream, and writing the waiting bytes
        // fails there.
        m_system.FailOn(Call::Write, 1);
    }
    SetDestructorFailureReporter(nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    const std::wstring& report = g_reports[0];
    // With 0 as its start, rfind matches at the front of the text or nowhere.
    EXPECT_EQ(report.rfind(L"Exception thrown in destructor (", 0), 0u) << "starts the report";
    EXPECT_NE(report.find(L"TextStream.cpp:"), std::wstring::npos) << "names where it sits";
    const std::wstring tail = L")\nDisk full while accessing " + path + L".";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

}  // namespace
}  // namespace quillan
