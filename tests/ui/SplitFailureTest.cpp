// Failures that escape the split command: the framework reports them with
// their own texts, captioned with the program's name, and the dialog goes on.
#include <gtest/gtest.h>

#include <new>

#include "FileError.h"
#include "FileSystem.h"
#include "GuiDriver.h"
#include "SplitFixture.h"
#include "UserNotice.h"

namespace {

// The platform's file layer, except that the chosen read fails: with an
// operating-system error, or by running out of memory.
class FailingRead final : public quillan::FileSystem {
public:
    enum class Failure { OsError, OutOfMemory };
    FailingRead(Failure failure, int nth, bool failSourceClose = false)
        : m_failure(failure), m_nth(nth), m_failSourceClose(failSourceClose) {}

    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        return m_real.AbsolutePath(path);
    }
    quillan::NativeFile Open(const std::wstring& path, quillan::OpenFor purpose) override {
        const quillan::NativeFile file = m_real.Open(path, purpose);
        if (purpose == quillan::OpenFor::Reading) m_source = file;
        return file;
    }
    quillan::Transfer Read(quillan::NativeFile file, void* buffer, std::uint32_t count) override {
        if (++m_reads == m_nth) {
            if (m_failure == Failure::OutOfMemory) throw std::bad_alloc();
            return {0, ERROR_READ_FAULT};
        }
        return m_real.Read(file, buffer, count);
    }
    quillan::Transfer Write(quillan::NativeFile file, const void* buffer,
                            std::uint32_t count) override {
        return m_real.Write(file, buffer, count);
    }
    quillan::Position Seek(quillan::NativeFile file, std::int32_t distance,
                           quillan::SeekOrigin origin) override {
        return m_real.Seek(file, distance, origin);
    }
    std::int32_t Close(quillan::NativeFile file) override {
        const std::int32_t result = m_real.Close(file);
        return m_failSourceClose && file == m_source ? ERROR_WRITE_FAULT : result;
    }

private:
    quillan::FileSystem& m_real = quillan::PlatformFileSystem();
    Failure m_failure;
    int m_nth;
    bool m_failSourceClose;
    int m_reads = 0;
    quillan::NativeFile m_source = quillan::kNoFile;
};

struct FailureCase {
    const char* m_szName;
    FailingRead::Failure m_failure;
    LPCWSTR m_icon;
    bool m_bSystemModal;
};

void PrintTo(const FailureCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class EscapedSplitFailure : public testing::TestWithParam<FailureCase> {};

std::wstring ExpectedText(const FailureCase& test, const splittest::SplitFiles& files) {
    if (test.m_failure == FailingRead::Failure::OutOfMemory) return L"Out of memory.";
    const std::wstring absolute = *quillan::PlatformFileSystem().AbsolutePath(files.SourcePath());
    return quillan::FileError(quillan::FileErrorCause::Unspecified, 0, absolute).GetText();
}

TEST_P(EscapedSplitFailure, IsReportedAndTheDialogTakesInputAgain) {
    const FailureCase& test = GetParam();
    gui::RunningApp app;
    splittest::SplitFiles files;
    // Several reads: pieces of 1 KB from 300 KB.
    files.Fill(app, std::string(1024, 'q'), 300);
    const splittest::DialogState before = splittest::DialogState::Read(app);
    {
        FailingRead failing(test.m_failure, 3);
        quillan::ScopedFileSystem scoped(failing);
        app.Click(IDOK);
        const gui::SeenMessageBox box = app.WaitForMessageBox();
        EXPECT_EQ(box.m_strText, ExpectedText(test, files));
        EXPECT_EQ(box.m_strCaption, L"quillan_gui_tests");  // the program file's name
        EXPECT_EQ(box.m_hIcon, LoadIconW(nullptr, test.m_icon));
        EXPECT_EQ(box.m_buttons, std::vector<int>{IDOK});
        EXPECT_EQ(box.m_bTopmost, test.m_bSystemModal);
        EXPECT_EQ(box.m_hOwner, app.Dialog());
        app.Dismiss(box);
    }
    EXPECT_EQ(splittest::DialogState::Read(app), before);
    // The next command runs as usual.
    app.Click(IDOK);
    const gui::SeenMessageBox done = app.WaitForMessageBox();
    EXPECT_EQ(done.m_strText, quillan::notices::kSplitComplete);
    app.Dismiss(done);
    EXPECT_EQ(files.JoinedPieces(), files.Source());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, EscapedSplitFailure,
    testing::Values(FailureCase{"FileError", FailingRead::Failure::OsError, IDI_HAND, false},
                    FailureCase{"OutOfMemory", FailingRead::Failure::OutOfMemory, IDI_EXCLAMATION,
                                true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.m_szName; });

// The source, closed on the way out, reports its failing close first, in a
// box of its own, before the failure that unwound the command.
TEST(EscapedSplitFailure, AFailingCloseOnTheWayOutIsShownFirst) {
    gui::RunningApp app;
    splittest::SplitFiles files;
    files.Fill(app, std::string(1024, 'q'), 300);
    FailingRead failing(FailingRead::Failure::OsError, 3, true);
    quillan::ScopedFileSystem scoped(failing);
    app.Click(IDOK);
    const gui::SeenMessageBox close = app.WaitForMessageBox();
    const std::wstring absolute = *quillan::PlatformFileSystem().AbsolutePath(files.SourcePath());
    EXPECT_TRUE(close.m_strText.starts_with(L"Exception thrown in destructor ("))
        << close.m_strText;
    EXPECT_TRUE(close.m_strText.ends_with(L")\nDisk full while accessing " + absolute + L"."))
        << close.m_strText;
    EXPECT_EQ(close.m_strCaption, L"quillan_gui_tests");
    EXPECT_EQ(close.m_hIcon, LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(close.m_buttons, std::vector<int>{IDOK});
    app.Dismiss(close);
    const gui::SeenMessageBox read = app.WaitForMessageBox();
    EXPECT_TRUE(read.m_strText.starts_with(L"An unknown error occurred while accessing "))
        << read.m_strText;
    EXPECT_EQ(read.m_hIcon, LoadIconW(nullptr, IDI_HAND));
    app.Dismiss(read);
}

}  // namespace
