/*
 * Turns an exception that escaped a handler into a result for the system and a message box for the
 * user. The message and the exception are judged separately: OutcomeForMessage picks the result
 * and a fallback text, and DescribeFailure picks the text and style, using the fallback when the
 * exception is not recognised. The box and the F1 help share the application's prompt context.
 */
#include "FailureReport.h"

#include <new>
#include <utility>

#include "Application.h"
#include "Dialog.h"
#include "FrameworkIds.h"
#include "HelpEngine.h"

namespace framework {

namespace {

FailureDescriber g_describer = nullptr;

std::wstring Cut(std::wstring text) {
    if (text.size() > kMaxReportLength) text.resize(kMaxReportLength);
    return text;
}

HWND ReportOwner() {
    CWinApp* app = CWinApp::Current();
    HWND main = (app && app->m_pMainWnd) ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    // Without a main window the calling thread's active window is used; if that is null too, the
    // box has no owner.
    if (main == nullptr) return GetActiveWindow();
    return GetLastActivePopup(main);
}

}  // namespace

FailureOutcome OutcomeForMessage(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // A result of -1 for WM_CREATE makes the system abandon the window.
            return {false, -1, 0};
        case WM_PAINT:
            return {false, 0, 0};
        case WM_COMMAND:
            // lParam is 0 for a menu or accelerator command and holds the control's window handle
            // for a notification.
            return {true, TRUE, lParam == 0 ? UINT{IDS_COMMAND_FAILED} : UINT{IDS_INTERNAL_ERROR}};
        default:
            return {true, 0, IDS_INTERNAL_ERROR};
    }
}

void SetFailureDescriber(FailureDescriber describer) {
    g_describer = describer;
}

FailureReport DescribeFailure(std::exception_ptr failure, UINT fallbackText) {
    if (g_describer != nullptr) {
        // An empty answer falls through to the rules below.
        if (std::optional<FailureReport> report = g_describer(failure)) {
            report->m_strText = Cut(std::move(report->m_strText));
            return *report;
        }
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return {LoadResourceString(IDS_OUT_OF_MEMORY), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL,
                0};
    } catch (...) {
        // No text of its own: the message decides what the user reads.
    }
    const UINT text = fallbackText != 0 ? fallbackText : UINT{IDS_NO_ERROR_MESSAGE};
    return {LoadResourceString(text), MB_OK | MB_ICONERROR, 0};
}

std::wstring LoadResourceString(UINT id) {
    const wchar_t* text = nullptr;
    // With a zero size, LoadStringW hands out the resource's own read-only text.
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    // The resource text is not null-terminated, so the string must be built from the length.
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

int FrameworkMessageBox(const std::wstring& text, UINT style, DWORD helpId) {
    CWinApp* app = CWinApp::Current();
    const std::wstring caption = app ? app->AppName() : std::wstring();
    const DWORD previous = app ? app->m_dwPromptContext : 0;
    // MessageBoxW runs its own message loop, during which CWinApp::OnHelp reads this value. Help
    // id 0xF107 gives topic 0x3F107.
    if (app && helpId != 0) app->m_dwPromptContext = kPromptHelpBase + helpId;
    const int answer = MessageBoxW(ReportOwner(), text.c_str(), caption.c_str(), style);
    // Restoring the earlier value, rather than 0, keeps an outer box's topic when boxes nest.
    if (app) app->m_dwPromptContext = previous;
    return answer;
}

}  // namespace framework
