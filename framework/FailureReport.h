// What the framework does with a failure that escapes a message handler:
// which result goes back to the system, whether the user is told, and with
// what text and style.
#pragma once

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

namespace framework {

// Reports longer than this are cut.
inline constexpr std::size_t kMaxReportLength = 511;

// Decided by the message that was being handled.
struct FailureOutcome {
    bool m_bReport;
    LRESULT m_nResult;     // what the system gets back for the message
    UINT m_nFallbackText;  // string id for a failure without text of its own; 0 none
};
FailureOutcome OutcomeForMessage(UINT message, LPARAM lParam);

// Decided by the kind of failure.
struct FailureReport {
    std::wstring m_strText;
    UINT m_nStyle;    // MessageBox style
    DWORD m_nHelpId;  // serves F1 while the report is up
};
FailureReport DescribeFailure(std::exception_ptr failure, UINT fallbackText);

// Describes the failures that the program knows and the framework does not,
// and nothing for any other; the framework asks it before its own rules.
using FailureDescriber = std::optional<FailureReport> (*)(std::exception_ptr failure);
void SetFailureDescriber(FailureDescriber describer);

// A string from the program's string table; empty when it is absent.
std::wstring LoadResourceString(UINT id);

// The framework's message box: owned by the main window (or the popup last
// active over it), captioned with the application name.
int FrameworkMessageBox(const std::wstring& text, UINT style, DWORD helpId = 0);

}  // namespace framework
