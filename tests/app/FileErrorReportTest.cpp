// The engine's file failures as the program reports them: their own text,
// the error icon and a help number for their cause, cut as every report is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "FailureReport.h"
#include "FileError.h"
#include "FileErrorReport.h"
#include "FrameworkIds.h"
#include "Raised.h"

namespace {

using framework::DescribeFailure;

using quillan::testing::Raised;

// The program's describer in place, as the application puts it.
class FileErrorReport : public ::testing::Test {
protected:
    void SetUp() override { framework::SetFailureDescriber(&DescribeFileError); }
};

TEST_F(FileErrorReport, AFileErrorShowsItsOwnTextWithTheErrorIcon) {
    const quillan::FileError error(quillan::FileErrorCause::DiskFull, 112, L"C:\\books\\a.txt");
    const framework::FailureReport report = DescribeFailure(Raised(error), IDS_INTERNAL_ERROR);
    EXPECT_EQ(report.m_strText, L"Disk full while accessing C:\\books\\a.txt.");
    EXPECT_EQ(report.m_nStyle, UINT{MB_OK | MB_ICONERROR});
    EXPECT_EQ(report.m_nHelpId, 0xF1A0u + 13);
}

TEST_F(FileErrorReport, TheHelpNumberFollowsTheCause) {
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

TEST_F(FileErrorReport, AFileErrorTextIsCutAt511Characters) {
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

TEST_F(FileErrorReport, LeavesOtherFailuresToTheFramework) {
    EXPECT_EQ(DescribeFileError(Raised(std::bad_alloc())), std::nullopt);
    EXPECT_EQ(DescribeFailure(Raised(std::bad_alloc()), 0).m_strText, L"Out of memory.");
}

}  // namespace
