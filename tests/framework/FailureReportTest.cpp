// What the framework makes of a failure that escapes a message handler.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "FailureReport.h"
#include "FrameworkIds.h"
#include "Raised.h"

namespace {

using framework::DescribeFailure;
using framework::OutcomeForMessage;

struct OutcomeCase {
    UINT m_nMessage;
    // For WM_COMMAND this tells the sender: 0 for a menu or accelerator, the control's window
    // handle otherwise.
    LPARAM m_lParam;
    bool m_bReport;
    // The value handed back to the system: -1 from WM_CREATE makes the window creation fail, TRUE
    // from WM_COMMAND says it was handled.
    LRESULT m_nResult;
    UINT m_nFallback;
};

TEST(FailureOutcome, TheMessageDecidesResultReportAndFallbackText) {
    const OutcomeCase cases[] = {
        {WM_CREATE, 0, false, -1, 0},
        {WM_PAINT, 0, false, 0, 0},
        {WM_COMMAND, 0, true, TRUE, IDS_COMMAND_FAILED},       // menu or accelerator
        {WM_COMMAND, 0x1234, true, TRUE, IDS_INTERNAL_ERROR},  // from a control
        {WM_SYSCOMMAND, 0, true, 0, IDS_INTERNAL_ERROR},
        {WM_DROPFILES, 0, true, 0, IDS_INTERNAL_ERROR},
        {WM_INITDIALOG, 0, true, 0, IDS_INTERNAL_ERROR},
    };
    for (const OutcomeCase& test : cases) {
        // Names the row in a failure, since all rows share the same expectations.
        SCOPED_TRACE(testing::Message()
                     << "message " << test.m_nMessage << " lParam " << test.m_lParam);
        const framework::FailureOutcome outcome = OutcomeForMessage(test.m_nMessage, test.m_lParam);
        EXPECT_EQ(outcome.m_bReport, test.m_bReport);
        EXPECT_EQ(outcome.m_nResult, test.m_nResult);
        EXPECT_EQ(outcome.m_nFallbackText, test.m_nFallback);
    }
}

using quillan::testing::Raised;

// A program's describer is asked first; what it does not know falls to
// the framework's own rules, and its long texts are cut too.
TEST(FailureDescription, TheProgramsDescriberComesFirst) {
    framework::SetFailureDescriber([](std::exception_ptr failure) {
        try {
            // Rethrowing is how the type of a std::exception_ptr is found out.
            std::rethrow_exception(failure);
        } catch (const std::runtime_error&) {
            return std::optional<framework::FailureReport>(
                framework::FailureReport{std::wstring(600, L'r'), MB_OK, 7});
        } catch (...) {
            // An empty optional passes the failure on. Its type is spelled out because every
            // return of the lambda must have the same one.
            return std::optional<framework::FailureReport>();
        }
    });
    const framework::FailureReport known = DescribeFailure(Raised(std::runtime_error("x")), 0);
    const framework::FailureReport other = DescribeFailure(Raised(std::bad_alloc()), 0);
    // The describer outlives this test unless it is taken away, and it would claim the
    // std::runtime_error that a later test expects to end in the fallback text. It goes before the
    // expectations, which work on the two reports already made.
    framework::SetFailureDescriber(nullptr);
    // 600 characters go in and 511 come out.
    EXPECT_EQ(known.m_strText, std::wstring(511, L'r'));
    EXPECT_EQ(known.m_nHelpId, 7u);
    EXPECT_EQ(other.m_strText, L"Out of memory.");
}

// The fallback passed in is IDS_COMMAND_FAILED, yet the text is the one for memory: this failure
// has its own words and needs no fallback.
TEST(FailureDescription, OutOfMemoryIsAnExclamationInASystemModalBox) {
    const framework::FailureReport report =
        DescribeFailure(Raised(std::bad_alloc()), IDS_COMMAND_FAILED);
    EXPECT_EQ(report.m_strText, L"Out of memory.");
    EXPECT_EQ(report.m_nStyle, UINT{MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL});
    // MB_OK is 0, the exclamation icon 0x30 and system modal 0x1000, together 0x1030.
    EXPECT_EQ(report.m_nStyle, 0x1030u);
    EXPECT_EQ(report.m_nHelpId, 0u);
}

// The what() text "x" is not shown to the user; a fallback of 0 ends in the general text.
TEST(FailureDescription, AFailureWithoutTextShowsTheMessagesFallback) {
    const std::pair<UINT, const wchar_t*> cases[] = {
        {IDS_COMMAND_FAILED, L"Command failed."},
        {IDS_INTERNAL_ERROR, L"Internal application error."},
        {0, L"No error message is available."},
    };
    for (const auto& [fallback, text] : cases) {
        const framework::FailureReport report =
            DescribeFailure(Raised(std::runtime_error("x")), fallback);
        EXPECT_EQ(report.m_strText, text);
        EXPECT_EQ(report.m_nStyle, UINT{MB_OK | MB_ICONERROR});
    }
}

}  // namespace
