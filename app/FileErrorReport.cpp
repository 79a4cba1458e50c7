/*
 * Makes the framework's report of a failure by rethrowing it and catching a FileError, whose cause
 * picks the number added to the help base.
 */
#include "FileErrorReport.h"

#include "FileError.h"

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
    // Unspecified, and a value with no enumerator, end here.
    return 1;
}

}  // namespace

std::optional<framework::FailureReport> DescribeFileError(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const quillan::FileError& error) {
        // A full disk gives the help number 0xF1A0 + 13 = 0xF1AD.
        return framework::FailureReport{error.GetText(), MB_OK | MB_ICONERROR,
                                        kFileErrorHelpBase + CauseNumber(error.m_nCause)};
    } catch (...) {
        return std::nullopt;
    }
}
