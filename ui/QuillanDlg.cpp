#include "QuillanDlg.h"

#include <string>

#include "SplitRun.h"
#include "resource.h"

using framework::OnCommand;
using framework::OnMessage;

namespace {

struct ModeControls {
    quillan::SplitMode m_nMode;
    int m_nRadio;
    int m_nBox;
};

// In the order in which the modes are tested.
constexpr ModeControls kModes[] = {
    {quillan::SplitMode::FixedSize, IDC_MODE_FIXED_SIZE, IDC_FIXED_SIZE_KB},
    {quillan::SplitMode::EqualParts, IDC_MODE_EQUAL_PARTS, IDC_PART_COUNT},
    {quillan::SplitMode::CharCount, IDC_MODE_CHAR_COUNT, IDC_CHAR_COUNT},
};

// The two lowest bits of a button's BM_GETSTATE hold its check state.
constexpr LRESULT kCheckStateBits = 0x3;

UINT IconStyle(quillan::NoticeIcon icon) {
    return icon == quillan::NoticeIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
}

}  // namespace

const framework::MessageMapEntry<framework::CDialog> CQuillanDlg::s_messageEntries[] = {
    OnMessage<CDialog, WM_SYSCOMMAND, &CQuillanDlg::OnSysCommand>(),
    OnMessage<CDialog, WM_PAINT, &CQuillanDlg::OnPaint>(),
    OnMessage<CDialog, WM_QUERYDRAGICON, &CQuillanDlg::OnQueryDragIcon>(),
    OnCommand<CDialog, BN_CLICKED, IDC_MODE_FIXED_SIZE, &CQuillanDlg::OnModeFixedSize>(),
    OnCommand<CDialog, BN_CLICKED, IDC_MODE_EQUAL_PARTS, &CQuillanDlg::OnModeEqualParts>(),
    OnCommand<CDialog, BN_CLICKED, IDC_MODE_CHAR_COUNT, &CQuillanDlg::OnModeCharCount>(),
    OnCommand<CDialog, BN_CLICKED, IDC_BROWSE_SOURCE, &CQuillanDlg::OnBrowseSource>(),
    OnCommand<CDialog, BN_CLICKED, IDC_BROWSE_OUTPUT, &CQuillanDlg::OnBrowseOutput>(),
    OnCommand<CDialog, BN_CLICKED, IDOK, &CQuillanDlg::OnSplit>(),
    OnMessage<CDialog, WM_DROPFILES, &CQuillanDlg::OnDropFiles>(),
};

const framework::MessageMap<framework::CDialog> CQuillanDlg::s_messageMap{&CDialog::s_messageMap,
                                                                          s_messageEntries};

const framework::MessageMap<framework::CDialog>& CQuillanDlg::GetMessageMap() const {
    return s_messageMap;
}

CQuillanDlg::CQuillanDlg()
    : CDialog(IDD_MAIN_DIALOG),
      m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME))) {}

BOOL CQuillanDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    AddAboutItem();
    SetIcons();
    SetDlgItemTextW(m_hWnd, IDC_FIXED_SIZE_KB,
                    std::to_wstring(quillan::kDefaultPieceKilobytes).c_str());
    EnableWindow(GetDlgItem(IDC_FIXED_SIZE_KB), FALSE);
    SetDlgItemTextW(m_hWnd, IDC_PART_COUNT, std::to_wstring(quillan::kDefaultPartCount).c_str());
    EnableWindow(GetDlgItem(IDC_PART_COUNT), FALSE);
    SetDlgItemTextW(m_hWnd, IDC_CHAR_COUNT,
                    std::to_wstring(quillan::kDefaultCharacterCount).c_str());
    EnableWindow(GetDlgItem(IDC_CHAR_COUNT), FALSE);
    // A check, not a click: no mode handler runs and no box takes the focus.
    SendMessageW(GetDlgItem(IDC_MODE_FIXED_SIZE), BM_SETCHECK, BST_CHECKED, 0);
    KeepRadiosOutOfTabOrder();
    EnableWindow(GetDlgItem(IDC_FIXED_SIZE_KB), TRUE);
    // The dialog manager gives the focus to the first tab stop on activation.
    return FALSE;
}

void CQuillanDlg::OnModeFixedSize() {
    SelectModeBox(IDC_FIXED_SIZE_KB, IDC_PART_COUNT, IDC_CHAR_COUNT);
}

void CQuillanDlg::OnModeEqualParts() {
    SelectModeBox(IDC_PART_COUNT, IDC_FIXED_SIZE_KB, IDC_CHAR_COUNT);
}

void CQuillanDlg::OnModeCharCount() {
    SelectModeBox(IDC_CHAR_COUNT, IDC_PART_COUNT, IDC_FIXED_SIZE_KB);
}

void CQuillanDlg::SelectModeBox(int box, int firstOther, int secondOther) {
    HWND boxWindow = GetDlgItem(box);
    EnableWindow(boxWindow, TRUE);
    SetFocus(boxWindow);
    // The next digit typed replaces the old value.
    SendMessageW(boxWindow, EM_SETSEL, 0, -1);
    EnableWindow(GetDlgItem(firstOther), FALSE);
    EnableWindow(GetDlgItem(secondOther), FALSE);
    KeepRadiosOutOfTabOrder();
}

void CQuillanDlg::KeepRadiosOutOfTabOrder() {
    // A radio button makes itself a tab stop when it is checked; Tab here
    // visits only the buttons and the boxes.
    for (const ModeControls& mode : kModes) {
        HWND radio = GetDlgItem(mode.m_nRadio);
        SetWindowLongPtrW(radio, GWL_STYLE,
                          GetWindowLongPtrW(radio, GWL_STYLE) & ~LONG_PTR{WS_TABSTOP});
    }
}

void CQuillanDlg::OnSplit() {
    m_strSourcePath = GetDlgItemText(IDC_SOURCE_PATH);
    m_strOutputDir = GetDlgItemText(IDC_OUTPUT_PATH);
    const quillan::SplitRequest request{m_strSourcePath, m_strOutputDir, SelectedModes()};
    // A file error or an allocation failure leaves here for the framework's report.
    const quillan::UserNotice notice = quillan::RunSplit(m_plan, request).m_notice;
    // An empty caption, not a missing one, which would show the program's name.
    MessageBoxW(m_hWnd, notice.m_strText.c_str(), L"", MB_OK | IconStyle(notice.m_nIcon));
}

std::vector<quillan::ModeValue> CQuillanDlg::SelectedModes() const {
    std::vector<quillan::ModeValue> modes;
    for (const ModeControls& mode : kModes) {
        const LRESULT state = SendMessageW(GetDlgItem(mode.m_nRadio), BM_GETSTATE, 0, 0);
        if ((state & kCheckStateBits) != BST_CHECKED) continue;
        const auto value =
            static_cast<std::int32_t>(GetDlgItemInt(m_hWnd, mode.m_nBox, nullptr, TRUE));
        modes.push_back({mode.m_nMode, value});
    }
    return modes;
}
