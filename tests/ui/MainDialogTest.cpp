// The main dialog run for real: its state after opening, the mode buttons,
// the keyboard, the split command's message box and the ways it ends.
#include <gtest/gtest.h>

#include <vector>

#include "Dialog.h"
#include "GuiDriver.h"
#include "SplitFixture.h"
#include "UserNotice.h"
#include "resource.h"

namespace {

using gui::RunningApp;

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The work area leaves out the taskbar, so it is the rectangle to centre in, not the full screen.
// GetMonitorInfoW needs cbSize set beforehand.
RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

// Whether the whole text of an edit box is selected.
bool WholeTextSelected(HWND box) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The end of a selection is one past its last character, so "300" is fully selected as 0 to 3.
    // An empty box counts as fully selected too.
    return start == 0 && end == static_cast<DWORD>(GetWindowTextLengthW(box));
}

// Each test starts an application of its own, so these values are the initial ones and not left
// over from another test. Only the box of the selected mode accepts input.
TEST(MainDialogOpening, ShowsTheDefaults) {
    RunningApp app;
    EXPECT_TRUE(app.IsChecked(IDC_MODE_FIXED_SIZE));
    EXPECT_FALSE(app.IsChecked(IDC_MODE_EQUAL_PARTS));
    EXPECT_FALSE(app.IsChecked(IDC_MODE_CHAR_COUNT));
    EXPECT_EQ(app.Text(IDC_FIXED_SIZE_KB), L"500");
    EXPECT_EQ(app.Text(IDC_PART_COUNT), L"10");
    EXPECT_EQ(app.Text(IDC_CHAR_COUNT), L"200000");
    EXPECT_TRUE(app.IsEnabled(IDC_FIXED_SIZE_KB));
    EXPECT_FALSE(app.IsEnabled(IDC_PART_COUNT));
    EXPECT_FALSE(app.IsEnabled(IDC_CHAR_COUNT));
    EXPECT_EQ(app.Text(IDC_SOURCE_PATH), L"");
    EXPECT_EQ(app.Text(IDC_OUTPUT_PATH), L"");
    EXPECT_EQ(app.FocusId(), IDC_BROWSE_SOURCE);
}

TEST(MainDialogOpening, IsACentredFixedSizeWindowCaptionedQuillan) {
    RunningApp app;
    EXPECT_EQ(gui::WindowText(app.Dialog()), L"Quillan");
    EXPECT_TRUE(gui::HasStyle(app.Dialog(), WS_CAPTION | WS_SYSMENU));
    // Each absent style gets its own check: HasStyle is true only if all the given bits are set,
    // so a combined mask would pass with just one of them missing.
    EXPECT_FALSE(gui::HasStyle(app.Dialog(), WS_MINIMIZEBOX));
    EXPECT_FALSE(gui::HasStyle(app.Dialog(), WS_MAXIMIZEBOX));
    EXPECT_FALSE(gui::HasStyle(app.Dialog(), WS_THICKFRAME));
    const LONG_PTR exStyle = GetWindowLongPtrW(app.Dialog(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_ACCEPTFILES);
    EXPECT_EQ(GetWindow(app.Dialog(), GW_OWNER), nullptr);

    const RECT window = WindowRect(app.Dialog());
    const RECT work = WorkArea(app.Dialog());
    // The tolerance of 1 absorbs the rounding when an odd sum of edges is halved.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST(MainDialogOpening, PreparedByTheApplicationStart) {
    RunningApp app;
    // The null check turns a missing main window into a failed comparison instead of a crash.
    EXPECT_EQ(app.App().m_pMainWnd != nullptr ? app.App().m_pMainWnd->GetSafeHwnd() : nullptr,
              app.Dialog());
    // The application name and the help file are expected to carry quillan_gui_tests, but the
    // registry key is Quillan.
    EXPECT_EQ(app.App().AppName(), L"quillan_gui_tests");
    EXPECT_EQ(app.App().RegistryKey(), L"Quillan");
    const std::wstring help = app.App().HelpFilePath();
    EXPECT_TRUE(help.ends_with(L"\\quillan_gui_tests.HLP")) << help;
    // The error mode belongs to the whole process, so the test's thread can see what the
    // application's thread has set.
    const UINT mode = GetErrorMode();
    EXPECT_TRUE(mode & SEM_FAILCRITICALERRORS);
    EXPECT_TRUE(mode & SEM_NOOPENFILEERRORBOX);
}

// One mode: its radio button, the box it enables, and the two boxes that must then be disabled.
struct ModeRow {
    int m_nRadio;
    int m_nBox;
    int m_nOthers[2];
};

// Each value box appears once in every row, either as the mode's own box or among the others, so
// ExpectModeSelected checks all three boxes each time.
constexpr ModeRow kModeRows[] = {
    {IDC_MODE_FIXED_SIZE, IDC_FIXED_SIZE_KB, {IDC_PART_COUNT, IDC_CHAR_COUNT}},
    {IDC_MODE_EQUAL_PARTS, IDC_PART_COUNT, {IDC_FIXED_SIZE_KB, IDC_CHAR_COUNT}},
    {IDC_MODE_CHAR_COUNT, IDC_CHAR_COUNT, {IDC_FIXED_SIZE_KB, IDC_PART_COUNT}},
};

const int kRadios[] = {IDC_MODE_FIXED_SIZE, IDC_MODE_EQUAL_PARTS, IDC_MODE_CHAR_COUNT};

void ExpectModeSelected(const RunningApp& app, const ModeRow& row) {
    // Compares every radio button with the expected choice, so a second checked button fails as
    // surely as a missing one. The streamed id tells which button was wrong.
    for (int radio : kRadios) EXPECT_EQ(app.IsChecked(radio), radio == row.m_nRadio) << radio;
    EXPECT_TRUE(app.IsEnabled(row.m_nBox));
    EXPECT_EQ(app.FocusId(), row.m_nBox);
    EXPECT_TRUE(WholeTextSelected(app.Item(row.m_nBox)));
    for (int other : row.m_nOthers) EXPECT_FALSE(app.IsEnabled(other)) << other;
}

// Every mode after every other, the selected one clicked again included.
TEST(MainDialogModes, AClickSelectsTheModeAndItsBoxOnly) {
    RunningApp app;
    // Three modes before and three after give nine changes, all in one running application, so
    // each pair starts from the state that the last one left.
    for (const ModeRow& before : kModeRows) {
        for (const ModeRow& row : kModeRows) {
            SCOPED_TRACE(testing::Message()
                         << "from " << before.m_nRadio << " to " << row.m_nRadio);
            app.Click(before.m_nRadio);
            // The click is only posted, so the focus reaching the mode's box is the sign that it
            // has been handled.
            ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == before.m_nBox; }));
            // Takes the focus away from the box. When a mode is clicked again, the focus would
            // otherwise already be where the next wait expects it, and the wait would end before
            // the second click was handled.
            app.FocusOn(IDC_BROWSE_SOURCE);
            app.Click(row.m_nRadio);
            ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == row.m_nBox; }));
            ExpectModeSelected(app, row);
        }
    }
    // The boxes keep their texts through all of it.
    EXPECT_EQ(app.Text(IDC_FIXED_SIZE_KB), L"500");
    // These two boxes were enabled and disabled several times above, which must not clear or reset
    // them.
    EXPECT_EQ(app.Text(IDC_PART_COUNT), L"10");
    EXPECT_EQ(app.Text(IDC_CHAR_COUNT), L"200000");
}

TEST(MainDialogModes, ATypedValueComesBackFullySelected) {
    RunningApp app;
    app.Click(IDC_MODE_FIXED_SIZE);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == IDC_FIXED_SIZE_KB; }));
    // The click has selected the whole 500, so the first digit replaces it and the result is 300.
    // The virtual key codes of digits and letters equal their character codes, hence the plain
    // literals.
    for (WORD key : {'3', '0', '0'}) gui::PressKey(key);
    // SendInput returns before the application has handled the keys, so the text is awaited rather
    // than read at once.
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Text(IDC_FIXED_SIZE_KB) == L"300"; }));
    app.Click(IDC_MODE_EQUAL_PARTS);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == IDC_PART_COUNT; }));
    app.Click(IDC_MODE_FIXED_SIZE);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == IDC_FIXED_SIZE_KB; }));
    // The value survived the time in which another mode was selected and this box was disabled.
    EXPECT_EQ(app.Text(IDC_FIXED_SIZE_KB), L"300");
    EXPECT_TRUE(WholeTextSelected(app.Item(IDC_FIXED_SIZE_KB)));
    // A letter is refused by the value box.
    gui::PressKey('7');
    gui::PressKey('A');
    gui::PressKey(VK_OEM_MINUS);
    gui::PressKey('8');
    // The typing replaces the selected 300 with 7, and 8 is the last key sent. If the letter and
    // the minus are refused, two characters are reached only after all four keys have been
    // handled; an accepted one would show up in the comparison below.
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Text(IDC_FIXED_SIZE_KB).size() == 2; }));
    EXPECT_EQ(app.Text(IDC_FIXED_SIZE_KB), L"78");
}

// The order lists one full round of Tab stops, starting at the source browse button.
struct TabCase {
    int m_nRadio;  // 0: as opened
    std::vector<int> m_order;
};

TEST(MainDialogKeyboard, TabVisitsTheEnabledStopsInTemplateOrder) {
    // The cases share one application and run in this order, so the one that needs the dialog as
    // opened must stay first. Boxes of unselected modes are disabled and therefore missing from
    // each list. The character count box comes after IDCANCEL, unlike the other two value boxes,
    // which sit between the paths.
    const TabCase cases[] = {
        {0,
         {IDC_BROWSE_SOURCE, IDC_BROWSE_OUTPUT, IDC_SOURCE_PATH, IDC_FIXED_SIZE_KB, IDC_OUTPUT_PATH,
          IDOK, IDCANCEL}},
        {IDC_MODE_CHAR_COUNT,
         {IDC_BROWSE_SOURCE, IDC_BROWSE_OUTPUT, IDC_SOURCE_PATH, IDC_OUTPUT_PATH, IDOK, IDCANCEL,
          IDC_CHAR_COUNT}},
        {IDC_MODE_EQUAL_PARTS,
         {IDC_BROWSE_SOURCE, IDC_BROWSE_OUTPUT, IDC_SOURCE_PATH, IDC_PART_COUNT, IDC_OUTPUT_PATH,
          IDOK, IDCANCEL}},
        {IDC_MODE_FIXED_SIZE,
         {IDC_BROWSE_SOURCE, IDC_BROWSE_OUTPUT, IDC_SOURCE_PATH, IDC_FIXED_SIZE_KB, IDC_OUTPUT_PATH,
          IDOK, IDCANCEL}},
    };
    RunningApp app;
    for (const TabCase& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << test.m_nRadio);
        if (test.m_nRadio != 0) {
            app.Click(test.m_nRadio);
            ASSERT_TRUE(gui::WaitUntil(
                [&] { return app.IsChecked(test.m_nRadio) && app.Focus() != nullptr; }));
            // The click has put the focus elsewhere, and each round has to start from the first
            // stop.
            app.FocusOn(IDC_BROWSE_SOURCE);
        }
        ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == IDC_BROWSE_SOURCE; }));
        std::vector<int> visited{app.FocusId()};
        // Seven stops take seven presses and give eight entries, as the starting stop is recorded
        // before the loop and reached again at its end.
        for (std::size_t step = 0; step < test.m_order.size(); ++step) {
            const HWND before = app.Focus();
            gui::PressKey(VK_TAB);
            // Waits for each move before the next press, so that every stop is recorded and none
            // is skipped.
            ASSERT_TRUE(gui::WaitUntil([&] { return app.Focus() != before; }));
            visited.push_back(app.FocusId());
        }
        std::vector<int> expected = test.m_order;
        expected.push_back(IDC_BROWSE_SOURCE);  // round again
        EXPECT_EQ(visited, expected);
    }
}

// How the split command is started: Enter in a box, or the split button.
enum class Start { EnterInSource, EnterInOutput, EnterInValueBox, SplitButton };

class MainDialogSplitStart : public testing::TestWithParam<Start> {};

// All four ways to start must give the same notice, the same files and an unchanged dialog, so the
// checks after the switch are shared.
TEST_P(MainDialogSplitStart, RunsTheSplitAndKeepsTheDialogAsItWas) {
    RunningApp app;
    splittest::SplitFiles files;
    // 16 bytes repeated 200 times make 3200; three times 1024 is 3072, which leaves 128 bytes for
    // a fourth piece.
    files.Fill(app, "0123456789abcdef", 200);  // 3200 bytes, three pieces of 1 KB and the rest
    const splittest::DialogState before = splittest::DialogState::Read(app);
    switch (GetParam()) {
        case Start::EnterInSource:
            app.FocusOn(IDC_SOURCE_PATH);
            gui::PressKey(VK_RETURN);
            break;
        case Start::EnterInOutput:
            app.FocusOn(IDC_OUTPUT_PATH);
            gui::PressKey(VK_RETURN);
            break;
        case Start::EnterInValueBox:
            app.FocusOn(IDC_FIXED_SIZE_KB);
            gui::PressKey(VK_RETURN);
            break;
        case Start::SplitButton:
            app.Click(IDOK);
            break;
    }
    const gui::SeenMessageBox box = app.WaitForMessageBox();
    EXPECT_EQ(box.m_strText, quillan::notices::kSplitComplete);
    EXPECT_EQ(box.m_strCaption, L"");
    // LoadIconW returns a shared handle for a system icon, so equal handles mean the same icon.
    EXPECT_EQ(box.m_hIcon, LoadIconW(nullptr, IDI_ASTERISK));
    EXPECT_EQ(box.m_buttons, std::vector<int>{IDOK});
    EXPECT_EQ(box.m_hOwner, app.Dialog());
    // The box has to be gone before the dialog is compared, since the dialog is its owner and is
    // disabled while the box is open.
    app.Dismiss(box);

    EXPECT_EQ(files.PieceNames(), (std::vector<std::wstring>{L"book000.txt", L"book001.txt",
                                                             L"book002.txt", L"book003.txt"}));
    // Joining the pieces must give back the source exactly, so a lost, repeated or reordered byte
    // fails here even if the names are right.
    EXPECT_EQ(files.JoinedPieces(), files.Source());
    EXPECT_FALSE(app.HasEnded());
    EXPECT_EQ(splittest::DialogState::Read(app), before);
}

// Without a naming function GoogleTest numbers the cases in this order, from 0 for EnterInSource
// to 3 for SplitButton.
INSTANTIATE_TEST_SUITE_P(EveryWay, MainDialogSplitStart,
                         testing::Values(Start::EnterInSource, Start::EnterInOutput,
                                         Start::EnterInValueBox, Start::SplitButton));

// One situation before the split and the notice it must lead to. m_icon is the identifier of a
// system icon, which the test loads to compare handles.
struct NoticeCase {
    const char* m_szName;
    bool m_bSourceExists;
    std::string m_source;
    std::wstring m_strValue;  // box 1007, KB per piece
    bool m_bOutputExists;
    const wchar_t* m_szText;
    LPCWSTR m_icon;
};

void PrintTo(const NoticeCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class MainDialogNotice : public testing::TestWithParam<NoticeCase> {};

TEST_P(MainDialogNotice, ShowsTheNoticeWithAnEmptyCaptionAndOnlyOK) {
    const NoticeCase& test = GetParam();
    RunningApp app;
    splittest::SplitFiles files;
    files.Fill(app, test.m_source, 1, test.m_bSourceExists, test.m_bOutputExists);
    // Set after Fill, so the case's own value is the one that counts.
    app.SetText(IDC_FIXED_SIZE_KB, test.m_strValue);
    // Read once all inputs are in place, so the later comparison covers only what the command and
    // its notice changed.
    const splittest::DialogState before = splittest::DialogState::Read(app);
    app.Click(IDOK);
    const gui::SeenMessageBox box = app.WaitForMessageBox();
    // The left side is a std::wstring, so this compares the characters and not the pointers.
    EXPECT_EQ(box.m_strText, test.m_szText);
    EXPECT_EQ(box.m_strCaption, L"");
    EXPECT_EQ(box.m_hIcon, LoadIconW(nullptr, test.m_icon));
    EXPECT_EQ(box.m_buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(box.m_bTopmost);
    app.Dismiss(box);
    EXPECT_EQ(splittest::DialogState::Read(app), before);
    EXPECT_FALSE(app.HasEnded());
}

// The failures carry the stop icon, while OnePiece and Done carry the information icon. The 9
// bytes of "some text" fit into one piece of 1 KB, so nothing is split; 3000 bytes do not fit.
// NoOutput and Done differ only in whether the output folder exists.
INSTANTIATE_TEST_SUITE_P(
    EveryNotice, MainDialogNotice,
    testing::Values(NoticeCase{"Missing", false, "text", L"1", true,
                               quillan::notices::kOpenSourceFailed, IDI_HAND},
                    NoticeCase{"Empty", true, "", L"1", true, quillan::notices::kEmptySource,
                               IDI_HAND},
                    NoticeCase{"Zero", true, "some text", L"0", true,
                               quillan::notices::kInvalidValue, IDI_HAND},
                    NoticeCase{"OnePiece", true, "some text", L"1", true,
                               quillan::notices::kNoSplitNeeded, IDI_ASTERISK},
                    NoticeCase{"NoOutput", true, std::string(3000, 'x'), L"1", false,
                               quillan::notices::kCreatePieceFailed, IDI_HAND},
                    NoticeCase{"Done", true, std::string(3000, 'x'), L"1", true,
                               quillan::notices::kSplitComplete, IDI_ASTERISK}),
    [](const testing::TestParamInfo<NoticeCase>& info) { return info.param.m_szName; });

// The ways to end the program: all end it at once, without a question.
enum class Ending { Escape, ExitButton, CloseCommand, AltF4 };

class MainDialogEnding : public testing::TestWithParam<Ending> {};

TEST_P(MainDialogEnding, EndsTheProgramAtOnce) {
    RunningApp app;
    switch (GetParam()) {
        case Ending::Escape:
            // Keys reach the dialog because RunningApp has waited for its focus and brought it to
            // the foreground.
            gui::PressKey(VK_ESCAPE);
            break;
        case Ending::ExitButton:
            app.Click(IDCANCEL);
            break;
        case Ending::CloseCommand:
            PostMessageW(app.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case Ending::AltF4:
            gui::PressKey(VK_F4, {VK_MENU});
            break;
    }
    // An assertion, because the checks below read what the application's thread leaves behind and
    // make sense only once its run has returned.
    ASSERT_TRUE(app.WaitForEnd());
    // The stored code starts as -1, so 0 can only come from a finished run.
    EXPECT_EQ(app.ExitCode(), 0);
    EXPECT_FALSE(IsWindow(app.Dialog()));
    // The application object is part of RunningApp and outlives its run, so it can still be
    // examined. Its pointer must not be left aimed at the closed dialog.
    EXPECT_EQ(app.App().m_pMainWnd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, MainDialogEnding,
                         testing::Values(Ending::Escape, Ending::ExitButton, Ending::CloseCommand,
                                         Ending::AltF4));

}  // namespace
