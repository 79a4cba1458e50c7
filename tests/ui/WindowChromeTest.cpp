// The main window's icons and where its minimized picture goes.
#include <gtest/gtest.h>

#include "GuiDriver.h"
#include "WindowChrome.h"
#include "resource.h"

namespace {

TEST(WindowIcons, BothAreTheApplicationIcon) {
    gui::RunningApp app;
    // Loading the same icon resource again yields the same shared handle, so comparing handles is
    // enough to compare the icons.
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(app.Dialog(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(app.Dialog(), WM_GETICON, ICON_SMALL, 0)), icon);
    // This one is answered by the dialog's own OnQueryDragIcon handler, not from the icons set
    // with WM_SETICON.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(app.Dialog(), WM_QUERYDRAGICON, 0, 0)), icon);
}

TEST(MinimizedIcon, IsCentredTruncatingTowardZero) {
    struct Case {
        int m_nClient;
        int m_nIcon;
        int m_nOffset;
    };
    // The offsets follow from (client - icon + 1) / 2: 34 and 32 give 3 / 2 = 1, while 0 and 32
    // give -31 / 2 = -15. An icon larger than the area gets a negative offset.
    const Case cases[] = {
        {33, 32, 1},  {34, 32, 1},  {36, 32, 2},
        {32, 32, 0},  {31, 32, 0},  {20, 32, -5},  // -11 / 2 is -5, not -6
        {0, 32, -15}, {48, 16, 16}, {1, 1, 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ui::CenteredIconOffset(test.m_nClient, test.m_nIcon), test.m_nOffset)
            << test.m_nClient << " " << test.m_nIcon;
    }
}

}  // namespace
