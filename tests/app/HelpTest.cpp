// F1: the help engine is asked for the topic of the dialog with the focus.
#include <gtest/gtest.h>

#include <mutex>

#include "FaultyFileSystem.h"
#include "FileSystem.h"
#include "GuiDriver.h"
#include "HelpEngine.h"
#include "SplitFixture.h"
#include "resource.h"

namespace {

using gui::RunningApp;

// One call of the help engine. The file name is copied into a string of its own, so a request can
// still be read after the call that brought it has returned.
struct HelpRequest {
    HWND m_hWnd;
    std::wstring m_strFile;
    UINT m_nCommand;
    ULONG_PTR m_nTopic;
};

// Stands in for the system's help engine: records each request.
class RecordingHelp {
public:
    // The records are static because the engine is a plain function with no object to write to.
    // They outlast a test, so each construction empties them and sets the answer anew.
    explicit RecordingHelp(BOOL answer) : m_scope(&Answer) {
        std::lock_guard lock(s_mutex);
        s_requests.clear();
        s_answer = answer;
    }
    // Returns a copy made under the lock, so a test can poll while requests may still arrive.
    static std::vector<HelpRequest> Requests() {
        std::lock_guard lock(s_mutex);
        return s_requests;
    }

private:
    static BOOL WINAPI Answer(HWND window, LPCWSTR file, UINT command, ULONG_PTR data) {
        std::lock_guard lock(s_mutex);
        s_requests.push_back({window, file, command, data});
        return s_answer;
    }

    framework::ScopedHelpEngine m_scope;
    static inline std::mutex s_mutex;
    static inline std::vector<HelpRequest> s_requests;
    static inline BOOL s_answer = TRUE;
};

TEST(HelpKey, AsksForTheMainDialogsTopicInTheProgramsHelpFile) {
    RecordingHelp help(TRUE);
    RunningApp app;
    app.FocusOn(IDC_SOURCE_PATH);
    gui::PressKey(VK_F1);
    ASSERT_TRUE(gui::WaitUntil([] { return !RecordingHelp::Requests().empty(); }));
    const HelpRequest request = RecordingHelp::Requests().front();
    EXPECT_EQ(request.m_hWnd, app.Dialog());
    EXPECT_EQ(request.m_strFile, app.App().HelpFilePath());
    EXPECT_EQ(request.m_nCommand, UINT{HELP_CONTEXT});
    // 0x20000 plus the dialog's resource id: IDD_MAIN_DIALOG is 102, or 0x66. The About box, 100,
    // gives 0x20064 in the next test.
    EXPECT_EQ(request.m_nTopic, 0x20066u);
    EXPECT_TRUE(app.OtherWindows().empty());
}

TEST(HelpKey, InTheAboutBoxAsksForItsTopic) {
    RecordingHelp help(TRUE);
    RunningApp app;
    PostMessageW(app.Dialog(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    // The focus id alone does not tell, since the main dialog has an IDOK too. With that dialog
    // disabled as well, the About box is up and F1 goes to it.
    ASSERT_TRUE(
        gui::WaitUntil([&] { return app.FocusId() == IDOK && !IsWindowEnabled(app.Dialog()); }));
    gui::PressKey(VK_F1);
    ASSERT_TRUE(gui::WaitUntil([] { return !RecordingHelp::Requests().empty(); }));
    EXPECT_EQ(RecordingHelp::Requests().front().m_nTopic, 0x20064u);
    EXPECT_EQ(RecordingHelp::Requests().front().m_hWnd, app.Dialog());
}

TEST(HelpKey, AFailedRequestIsReportedOnceAndAsksNothingMore) {
    RecordingHelp help(FALSE);
    RunningApp app;
    gui::PressKey(VK_F1);
    const gui::SeenMessageBox box = app.WaitForMessageBox();
    EXPECT_EQ(box.m_strText, L"Failed to launch help.");
    EXPECT_EQ(box.m_strCaption, L"quillan_gui_tests");
    EXPECT_EQ(box.m_hIcon, LoadIconW(nullptr, IDI_EXCLAMATION));
    EXPECT_EQ(box.m_buttons, std::vector<int>{IDOK});
    EXPECT_EQ(RecordingHelp::Requests().size(), 1u);
    // F1 in the report itself starts no new request.
    gui::PressKey(VK_F1);
    gui::PressKey(VK_F1);
    // Enter, after the keys before it, closes the report.
    gui::PressKey(VK_RETURN);
    // Keys are handled in order, so once Enter has closed the box both F1 presses have been dealt
    // with and the count below is final.
    ASSERT_TRUE(gui::WaitUntil([&] { return !IsWindow(box.m_hWnd); }));
    EXPECT_EQ(RecordingHelp::Requests().size(), 1u);
    EXPECT_TRUE(app.OtherWindows().empty());
}

TEST(HelpKey, InAFailureReportAsksForTheFailuresTopic) {
    RecordingHelp help(TRUE);
    RunningApp app;
    splittest::SplitFiles files;
    files.Fill(app, std::string(1024, 'h'), 3);
    // The first read fails: the split command ends in a file error report.
    quillan::testing::FaultyFileSystem failing;
    failing.FailOn(quillan::testing::FaultyFileSystem::Call::Read, 1, ERROR_READ_FAULT);
    quillan::ScopedFileSystem scoped(failing);
    app.Click(IDOK);
    const gui::SeenMessageBox box = app.WaitForMessageBox();
    ASSERT_TRUE(box.m_strText.starts_with(L"An unknown error occurred while accessing "))
        << box.m_strText;
    gui::PressKey(VK_F1);
    ASSERT_TRUE(gui::WaitUntil([] { return !RecordingHelp::Requests().empty(); }));
    // A failure's topic is 0x30000 plus its help number. An unspecified cause has 0xF1A1, which
    // makes 0x3F1A1.
    EXPECT_EQ(RecordingHelp::Requests().front().m_nTopic, 0x30000u + 0xF1A1u);
    app.Dismiss(box);
}

}  // namespace
