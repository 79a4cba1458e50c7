#include "FailureReport.h"

#include <new>

#include "Application.h"
#include "Dialog.h"
#include "FileError.h"
#include "FrameworkIds.h"
#include "HelpEngine.h"

namespace framework {

namespace {

// Help numbers of file failures: this base plus the platform's number of the cause.
constexpr DWORD kFileErrorHelpBase = 0xF1A0;

DWORD CauseNumber(quillan::FileErrorCause cause) {
    switch (cause) {
        case quillan::FileErrorCause::InvalidHandle:
            return 6;
        case quillan::FileErrorCause::SeekFailed:
            return 9;
        case quillan::FileErrorCause::DiskFull:
            return 13;
        case quillan::FileErrorCause::Unspecified:
            break;
    }
    return 1;
}

std::wstring Cut(std::wstring text) {
    if (text.size() > kMaxReportLength) text.resize(kMaxReportLength);
    return text;
}

HWND ReportOwner() {
    CWinApp* app = CWinApp::Current();
    HWND main = (app && app->m_pMainWnd) ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    if (main == nullptr) return GetActiveWindow();
    return GetLastActivePopup(main);
}

}  // namespace

FailureOutcome OutcomeForMessage(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            return {false, -1, 0};
        case WM_PAINT:
            return {false, 0, 0};
        case WM_COMMAND:
            return {true, TRUE, lParam == 0 ? UINT{IDS_COMMAND_FAILED} : UINT{IDS_INTERNAL_ERROR}};
        default:
            return {true, 0, IDS_INTERNAL_ERROR};
    }
}

FailureReport DescribeFailure(std::exception_ptr failure, UINT fallbackText) {
    try {
        std::rethrow_exception(failure);
    } catch (const quillan::FileError& error) {
        return {Cut(error.GetText()), MB_OK | MB_ICONERROR,
                kFileErrorHelpBase + CauseNumber(error.m_nCause)};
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
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

int FrameworkMessageBox(const std::wstring& text, UINT style, DWORD helpId) {
    CWinApp* app = CWinApp::Current();
    const std::wstring caption = app ? app->AppName() : std::wstring();
    const DWORD previous = app ? app->m_dwPromptContext : 0;
    if (app && helpId != 0) app->m_dwPromptContext = kPromptHelpBase + helpId;
    const int answer = MessageBoxW(ReportOwner(), text.c_str(), caption.c_str(), style);
    if (app) app->m_dwPromptContext = previous;
    return answer;
}

}  // namespace framework
