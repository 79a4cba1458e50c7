// The main dialog's system-menu About item, its icons and its painting while
// minimized.
#include "AboutDlg.h"
#include "FailureReport.h"
#include "PaintDC.h"
#include "QuillanDlg.h"
#include "WindowChrome.h"
#include "resource.h"

void CQuillanDlg::AddAboutItem() {
    // FALSE asks for the window's own copy of the system menu, which may be changed without
    // affecting other windows.
    HMENU menu = GetSystemMenu(m_hWnd, FALSE);
    if (menu == nullptr) return;
    // The text is loaded before anything is appended, so a missing string leaves no lone separator
    // behind.
    const std::wstring text = framework::LoadResourceString(IDS_ABOUTBOX);
    if (text.empty()) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, text.c_str());
}

void CQuillanDlg::SetIcons() {
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
}

// Masking turns 0xF063 into 0xF060, so IDM_ABOUTBOX can match only if its own four low bits are
// zero.
void CQuillanDlg::OnSysCommand(UINT nID, LPARAM) {
    // The system may set the four low bits of a command id.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else {
        // Moving, closing and the other system commands still need the default handling.
        Default();
    }
}

void CQuillanDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) {
        Default();
        return;
    }
    framework::CPaintDC dc(m_hWnd);
    // The background has to be erased before DrawIcon, or it would cover the icon.
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int x = ui::CenteredIconOffset(client.right - client.left, GetSystemMetrics(SM_CXICON));
    const int y = ui::CenteredIconOffset(client.bottom - client.top, GetSystemMetrics(SM_CYICON));
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HICON CQuillanDlg::OnQueryDragIcon() {
    return m_hIcon;
}
