// Failures that escape the split command: the framework reports them with
// their own texts, captioned with the program's name, and the dialog goes on.
#include <gtest/gtest.h>

#include <new>

#include "FaultyFileSystem.h"
#include "FileError.h"
#include "FileSystem.h"
#include "GuiDriver.h"
#include "SplitFixture.h"
#include "UserNotice.h"

namespace {

using quillan::testing::FaultyFileSystem;

enum class Failure { OsError, OutOfMemory };

// The third read of the split fails: with an operating-system error, or by
// running out of memory.
void FailThirdRead(FaultyFileSystem& files, Failure failure) {
    files.FailOn(FaultyFileSystem::Call::Read, 3, ERROR_READ_FAULT);
    if (failure == Failure::OutOfMemory) files.RunOutOfMemoryOnFailingRead();
}

struct FailureCase {
    const char* m_szName;
    Failure m_failure;
    LPCWSTR m_icon;
    bool m_bSystemModal;
};

void PrintTo(const FailureCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class EscapedSplitFailure : public testing::TestWithParam<FailureCase> {};

std::wstring ExpectedText(const FailureCase& test, const splittest::SplitFiles& files) {
    if (test.m_failure == Failure::OutOfMemory) return L"Out of memory.";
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
        FaultyFileSystem failing;
        FailThirdRead(failing, test.m_failure);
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
    testing::Values(FailureCase{"FileError", Failure::OsError, IDI_HAND, false},
                    FailureCase{"OutOfMemory", Failure::OutOfMemory, IDI_EXCLAMATION, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.m_szName; });

// The source, closed on the way out, reports its failing close first, in a
// box of its own, before the failure that unwound the command.
TEST(EscapedSplitFailure, AFailingCloseOnTheWayOutIsShownFirst) {
    gui::RunningApp app;
    splittest::SplitFiles files;
    files.Fill(app, std::string(1024, 'q'), 300);
    FaultyFileSystem failing;
    FailThirdRead(failing, Failure::OsError);
    failing.FailClosing(quillan::OpenFor::Reading, ERROR_WRITE_FAULT);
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
