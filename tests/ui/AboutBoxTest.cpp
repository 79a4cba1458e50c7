// The About box, opened from the main dialog's system menu.
#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "SplitFixture.h"
#include "resource.h"

namespace {

using gui::RunningApp;

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Finding the window is not enough: the focus must also lie inside it, or keys pressed afterwards
// could reach the main dialog. If no box appears in time, the result is null.
HWND WaitForAboutBox(const RunningApp& app) {
    HWND about = nullptr;
    gui::WaitUntil([&] {
        for (HWND window : app.OtherWindows()) {
            if (gui::WindowText(window) == L"关于 Quillan") about = window;
        }
        return about != nullptr && app.Focus() != nullptr &&
               GetAncestor(app.Focus(), GA_ROOT) == about;
    });
    return about;
}

// The statics of the box, in creation order.
std::vector<HWND> Statics(HWND box) {
    std::vector<HWND> statics;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        // The comparison ignores case, because window class names are not case-sensitive.
        if (_wcsicmp(gui::ClassName(child).c_str(), L"Static") == 0) statics.push_back(child);
    }
    return statics;
}

TEST(SystemMenu, EndsWithASeparatorAndTheAboutItem) {
    RunningApp app;
    // FALSE asks for the window's current menu; TRUE would reset it to the system default and drop
    // the added items.
    HMENU menu = GetSystemMenu(app.Dialog(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 3);  // the system's own items come first
    // Positions count from 0, so the About item is at count - 1 and the separator just before it.
    EXPECT_TRUE(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), UINT{IDM_ABOUTBOX});
    wchar_t text[64] = {};
    GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(text, L"关于 Quillan(&A)...");
    // The system's Close item is still there.
    EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
}

// Ways to close the About box.
enum class Closing { OkButton, Enter, Escape };

struct AboutCase {
    const char* m_szName;
    WPARAM m_nCommand;  // the system command that opens the box; 0: Alt+Space, then A
    Closing m_closing;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const AboutCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class AboutBox : public testing::TestWithParam<AboutCase> {};

// The dialog is first moved away from its defaults, with another mode and a source path, so that a
// reset caused by the box would show in the final comparison.
TEST_P(AboutBox, OpensCentredOverTheDialogAndClosesLeavingItUnchanged) {
    const AboutCase& test = GetParam();
    RunningApp app;
    app.Click(IDC_MODE_EQUAL_PARTS);
    // Click only posts its message, so the state is read after the focus shows that the mode
    // change has been handled.
    ASSERT_TRUE(gui::WaitUntil([&] { return app.FocusId() == IDC_PART_COUNT; }));
    app.SetText(IDC_SOURCE_PATH, L"C:\\books\\novel.txt");
    const splittest::DialogState before = splittest::DialogState::Read(app);

    if (test.m_nCommand != 0) {
        // Posted, since a sent message would not return before the modal box had closed, and the
        // checks below need it open.
        PostMessageW(app.Dialog(), WM_SYSCOMMAND, test.m_nCommand, 0);
    } else {
        gui::PressKey(VK_SPACE, {VK_MENU});
        gui::PressKey('A');
    }
    HWND about = WaitForAboutBox(app);
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(GetWindow(about, GW_OWNER), app.Dialog());
    // A modal box disables its owner for as long as it is open.
    EXPECT_FALSE(IsWindowEnabled(app.Dialog()));
    EXPECT_EQ(app.FocusId(), IDOK);
    EXPECT_EQ(gui::WindowText(GetDlgItem(about, IDOK)), L"确定");
    const std::vector<HWND> statics = Statics(about);
    ASSERT_EQ(statics.size(), 3u);
    EXPECT_NE(SendMessageW(statics[0], STM_GETICON, 0, 0), 0);
    EXPECT_EQ(gui::WindowText(statics[1]), L"Quillan 1.0 版");
    const std::wstring credit = gui::WindowText(statics[2]);
    EXPECT_EQ(std::count(credit.begin(), credit.end(), L'\n'), 2) << "credit text: two line breaks";
    const RECT box = WindowRect(about);
    const RECT owner = WindowRect(app.Dialog());
    // Integer halving can move a centre by one: a box from 99 to 300 gives 199, while its owner
    // from 0 to 400 gives 200.
    EXPECT_NEAR((box.left + box.right) / 2, (owner.left + owner.right) / 2, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, (owner.top + owner.bottom) / 2, 1);

    switch (test.m_closing) {
        case Closing::OkButton:
            PostMessageW(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
            break;
        case Closing::Enter:
            gui::PressKey(VK_RETURN);
            break;
        case Closing::Escape:
            gui::PressKey(VK_ESCAPE);
            break;
    }
    // Waits for both signs of closing, so that the state is not read while the dialog is still
    // disabled.
    ASSERT_TRUE(gui::WaitUntil([&] { return !IsWindow(about) && IsWindowEnabled(app.Dialog()); }));
    EXPECT_FALSE(app.HasEnded());
    EXPECT_EQ(splittest::DialogState::Read(app), before);
}

// Windows uses the low four bits of a system command internally, so a handler must ignore them.
// LowBitsSet sets two of them and expects the same box. The case names become part of the test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryWay, AboutBox,
    testing::Values(AboutCase{"OkButton", IDM_ABOUTBOX, Closing::OkButton},
                    AboutCase{"Enter", IDM_ABOUTBOX, Closing::Enter},
                    AboutCase{"Escape", IDM_ABOUTBOX, Closing::Escape},
                    AboutCase{"LowBitsSet", IDM_ABOUTBOX | 0x3, Closing::OkButton}),
    [](const testing::TestParamInfo<AboutCase>& info) { return info.param.m_szName; });

}  // namespace
