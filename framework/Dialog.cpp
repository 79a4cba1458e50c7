/*
 * Runs a modal dialog and connects its window to a C++ object. DoModal passes the object through
 * WM_INITDIALOG, where DialogProc stores it in the window; from then on each message goes through
 * HandleMessage to Dispatch, which looks up a handler in the message map. Answer hands a handler's
 * result back in the form the dialog manager expects, while FALSE leaves the message to default
 * processing. An exception from a handler ends in ReportEscapedFailure, which still answers the
 * message. The link lasts until WM_NCDESTROY, which clears both the window's pointer and the
 * object's handle.
 */
#include "Dialog.h"

#include <cstring>

#include "Application.h"
#include "FailureReport.h"
#include "FrameworkIds.h"

namespace framework {

namespace {

// Messages whose result a dialog procedure returns itself instead of through
// DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CHARTOITEM:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

// Commands in this range that a dialog does not handle go to the application.
bool IsApplicationCommand(UINT id) {
    // ID_HELP, 0xE146, lies in this range, which is how the command sent by HandleHelp reaches the
    // application.
    return id >= 0x8000 && id <= 0xEFFF;
}

RECT WorkAreaAround(HWND window) {
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is filled in first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

}  // namespace

// OK and Cancel go through small non-virtual handlers to the virtual OnOK and OnCancel, so a
// derived class can override those without adding entries. An entry in a derived class's own table
// is found before these if that table names this one as its base.
const MessageMapEntry<CDialog> CDialog::s_messageEntries[] = {
    OnMessage<CDialog, WM_INITDIALOG, &CDialog::HandleInitDialog>(),
    OnMessage<CDialog, WM_HELP, &CDialog::HandleHelp>(),
    OnMessage<CDialog, WM_NCDESTROY, &CDialog::HandleNcDestroy>(),
    OnCommand<CDialog, BN_CLICKED, IDOK, &CDialog::HandleOK>(),
    OnCommand<CDialog, BN_CLICKED, IDCANCEL, &CDialog::HandleCancel>(),
};

const MessageMap<CDialog> CDialog::s_messageMap{nullptr, s_messageEntries};

CDialog::CDialog(UINT templateId, HWND parent) : m_nTemplateId(templateId), m_hWndParent(parent) {}

const MessageMap<CDialog>& CDialog::GetMessageMap() const {
    return s_messageMap;
}

INT_PTR CDialog::DoModal() {
    // The object travels as the init parameter and comes back as lParam of WM_INITDIALOG. It must
    // outlive this call, which returns only when the dialog has ended.
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nTemplateId),
                           ChooseOwner(), &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CDialog::ChooseOwner() const {
    if (m_hWndParent != nullptr) return m_hWndParent;
    CWinApp* app = CWinApp::Current();
    // The main dialog may already be registered as m_pMainWnd when it runs; it must not be looked
    // up as its own owner.
    if (app == nullptr || app->m_pMainWnd == nullptr || app->m_pMainWnd == this) return nullptr;
    return app->m_pMainWnd->GetSafeHwnd();
}

CDialog* CDialog::FromHandle(HWND window) {
    // The window's dialog procedure is compared before DWLP_USER is read, because another dialog
    // may keep something else in that slot. The result is also null before WM_INITDIALOG and after
    // WM_NCDESTROY, when the slot holds 0.
    if (window == nullptr || GetWindowLongPtrW(window, DWLP_DLGPROC) !=
                                 reinterpret_cast<LONG_PTR>(&CDialog::DialogProc)) {
        return nullptr;
    }
    return reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        // Both directions of the link are set before dispatch, since the handlers for this very
        // message already use m_hWnd.
        dialog->m_hWnd = window;
        SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    CDialog* dialog = FromHandle(window);
    // Messages that come before WM_INITDIALOG are the dialog manager's alone.
    return dialog ? dialog->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return Dispatch(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's code: the failure is reported
        // here and the dialog takes the next message.
        return ReportEscapedFailure(message, lParam);
    }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (const auto* entry = GetMessageMap().Find(message, wParam)) {
        // A handler may run nested message loops; each message has its own mark.
        const bool outer = m_bDefault;
        m_bDefault = false;
        const LRESULT result = entry->m_pfnHandler(*this, wParam, lParam);
        // The mark is read before the outer message's value is put back. If the handler called
        // Default, its result is dropped and FALSE lets the dialog manager act.
        const bool wantsDefault = m_bDefault;
        m_bDefault = outer;
        if (wantsDefault) return FALSE;
        return Answer(message, result);
    }
    if (message == WM_COMMAND && IsApplicationCommand(LOWORD(wParam))) {
        CWinApp* app = CWinApp::Current();
        if (app && app->RouteCommand(HIWORD(wParam), LOWORD(wParam))) return Answer(message, TRUE);
    }
    return FALSE;
}

INT_PTR CDialog::Answer(UINT message, LRESULT result) {
    if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
    // Sending a message to this dialog can overwrite this slot, so it is set as the last step
    // before returning. TRUE tells the dialog manager to take the result from here.
    SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

INT_PTR CDialog::ReportEscapedFailure(UINT message, LPARAM lParam) {
    const FailureOutcome outcome = OutcomeForMessage(message, lParam);
    // Otherwise the window would be asked to paint again at once.
    if (message == WM_PAINT) ValidateRect(m_hWnd, nullptr);
    if (outcome.m_bReport) {
        // std::current_exception is non-null only because HandleMessage calls this from inside its
        // catch block.
        const FailureReport report =
            DescribeFailure(std::current_exception(), outcome.m_nFallbackText);
        FrameworkMessageBox(report.m_strText, report.m_nStyle, report.m_nHelpId);
    }
    return Answer(message, outcome.m_nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    const BOOL result = OnInitDialog();
    // Centring follows OnInitDialog so that it uses the size the dialog has after any changes made
    // there.
    if (CheckAutoCenter()) CenterWindow();
    return result;
}

LRESULT CDialog::HandleHelp(WPARAM, LPARAM) {
    // F1 anywhere in a dialog is a help command to the main window.
    CWinApp* app = CWinApp::Current();
    HWND target = (app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd())
                      ? app->m_pMainWnd->GetSafeHwnd()
                      : m_hWnd;
    // The high word of wParam is 0, so the command arrives with notification code 0. If the main
    // window's map has no entry for it, Dispatch passes it to CWinApp::RouteCommand.
    SendMessageW(target, WM_COMMAND, ID_HELP, 0);
    return TRUE;
}

LRESULT CDialog::HandleNcDestroy(WPARAM, LPARAM) {
    CWinApp* app = CWinApp::Current();
    if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
    m_hWnd = nullptr;
    // With m_hWnd already null, Answer would have no window to store a result in; asking for
    // default processing makes Dispatch skip it.
    Default();
    return 0;
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(m_hWnd, IDOK);
}

void CDialog::OnCancel() {
    EndDialog(m_hWnd, IDCANCEL);
}

BOOL CDialog::CheckAutoCenter() {
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    if (style & (DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN)) return FALSE;
    // The position comes from the template, not the window, because the system has already placed
    // the window by now.
    const POINT position = TemplatePosition();
    return position.x == 0 && position.y == 0;
}

POINT CDialog::TemplatePosition() const {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(m_nTemplateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    // A missing template counts as position 0, 0, which CheckAutoCenter reads as no position
    // given.
    if (bytes == nullptr) return {0, 0};
    WORD signature = 0;
    // An extended template has 0xFFFF in its second word; a plain one has the upper half of its
    // style there. The copy avoids relying on the resource's alignment.
    std::memcpy(&signature, bytes + 2, sizeof signature);
    // An extended template has its position after the help id; a plain one
    // right after its styles and item count.
    const std::size_t offset = signature == 0xFFFF ? 18 : 10;
    SHORT x = 0;
    SHORT y = 0;
    std::memcpy(&x, bytes + offset, sizeof x);
    std::memcpy(&y, bytes + offset + 2, sizeof y);
    return {x, y};
}

void CDialog::CenterWindow() {
    // Over a visible owner; otherwise in the middle of the work area.
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    const RECT work = WorkAreaAround(owner ? owner : m_hWnd);
    RECT around = work;
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &around);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    LONG x = (around.left + around.right) / 2 - width / 2;
    LONG y = (around.top + around.bottom) / 2 - height / 2;
    // Keep the whole window on the work area where it fits.
    if (x + width > work.right) x = work.right - width;
    // The left and top edges are corrected last, so a window larger than the work area keeps its
    // title bar reachable. On a work area from 0 to 1000, a width of 400 at x 700 moves to 600,
    // while a width of 1200 ends at 0.
    if (x < work.left) x = work.left;
    if (y + height > work.bottom) y = work.bottom - height;
    if (y < work.top) y = work.top;
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::wstring CDialog::GetDlgItemText(int id) const {
    HWND item = GetDlgItem(id);
    // Ask the length first, so that any length fits.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    // The buffer size includes the terminating null but the returned count does not, so the resize
    // removes it. A missing control gives an empty string.
    const int copied = GetWindowTextW(item, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

}  // namespace framework
