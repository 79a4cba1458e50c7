// What the framework makes of a failure that escapes a message handler.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "FailureReport.h"
#include "FileError.h"
#include "FrameworkIds.h"

namespace {

using framework::DescribeFailure;
using framework::OutcomeForMessage;

struct OutcomeCase {
    UINT m_nMessage;
    LPARAM m_lParam;
    bool m_bReport;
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
        SCOPED_TRACE(testing::Message()
                     << "message " << test.m_nMessage << " lParam " << test.m_lParam);
        const framework::FailureOutcome outcome = OutcomeForMessage(test.m_nMessage, test.m_lParam);
        EXPECT_EQ(outcome.m_bReport, test.m_bReport);
        EXPECT_EQ(outcome.m_nResult, test.m_nResult);
        EXPECT_EQ(outcome.m_nFallbackText, test.m_nFallback);
    }
}

template <class Failure>
std::exception_ptr Raised(Failure failure) {
    try {
        throw failure;
    } catch (...) {
        return std::current_exception();
    }
}

TEST(FailureDescription, AFileErrorShowsItsOwnTextWithTheErrorIcon) {
    const quillan::FileError error(quillan::FileErrorCause::DiskFull, 112, L"C:\\books\\a.txt");
    const framework::FailureReport report = DescribeFailure(Raised(error), IDS_INTERNAL_ERROR);
    EXPECT_EQ(report.m_strText, L"Disk full while accessing C:\\books\\a.txt.");
    EXPECT_EQ(report.m_nStyle, UINT{MB_OK | MB_ICONERROR});
    EXPECT_EQ(report.m_nHelpId, 0xF1A0u + 13);
}

TEST(FailureDescription, TheHelpNumberFollowsTheCause) {
    const std::pair<quillan::FileErrorCause, DWORD> cases[] = {
        {quillan::FileErrorCause::Unspecified, 0xF1A1},
        {quillan::FileErrorCause::InvalidHandle, 0xF1A6},
        {quillan::FileErrorCause::SeekFailed, 0xF1A9},
        {quillan::FileErrorCause::DiskFull, 0xF1AD},
    };
    for (const auto& [cause, help] : cases) {
        const framework::FailureReport report =
            DescribeFailure(Raised(quillan::FileError(cause, 5, L"x")), 0);
        EXPECT_EQ(report.m_nHelpId, help);
    }
}

TEST(FailureDescription, AFileErrorTextIsCutAt511Characters) {
    for (std::size_t length : {400u, 470u, 471u, 472u, 600u}) {
        // The template adds 41 characters before the path and 1 after it.
        const quillan::FileError error(quillan::FileErrorCause::Unspecified, 0,
                                       std::wstring(length, L'p'));
        const std::wstring full = error.GetText();
        const framework::FailureReport report = DescribeFailure(Raised(error), 0);
        EXPECT_EQ(report.m_strText, full.substr(0, 511)) << length;
        EXPECT_EQ(report.m_strText.size(), std::min<std::size_t>(full.size(), 511)) << length;
    }
}

TEST(FailureDescription, OutOfMemoryIsAnExclamationInASystemModalBox) {
    const framework::FailureReport report =
        DescribeFailure(Raised(std::bad_alloc()), IDS_COMMAND_FAILED);
    EXPECT_EQ(report.m_strText, L"Out of memory.");
    EXPECT_EQ(report.m_nStyle, UINT{MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL});
    EXPECT_EQ(report.m_nStyle, 0x1030u);
    EXPECT_EQ(report.m_nHelpId, 0u);
}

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
