// The failure raised when measuring, reading, writing or closing a file goes
// wrong, in a text stream or in the writing of an EPUB book.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace quillan {

// The system's code `osError` (errno on POSIX, GetLastError() on Windows)
// as a std::error_code, whose message is the system's own; none for 0.
inline std::error_code SystemError(std::int32_t osError) {
    return osError == 0 ? std::error_code() : std::error_code(osError, std::system_category());
}

enum class FileErrorCause {
    Unspecified,    // a read or a write failed
    InvalidHandle,  // a position could not be asked for, or is 2^31 or more
    SeekFailed,     // a position could not be moved to
    DiskFull,       // closing failed: the bytes still waiting, or the handle
};

class FileError {
public:
    // A failure with the system's code `osError` (errno on POSIX,
    // GetLastError() on Windows), 0 when the system gave none.
    FileError(FileErrorCause cause, std::int32_t osError, std::wstring path,
              bool sourceTooLarge = false)
        : FileError(cause, SystemError(osError), std::move(path), sourceTooLarge) {}
    // A failure with the code made where it happened. m_nOsError holds its
    // value when it is the system's, 0 otherwise.
    FileError(FileErrorCause cause, std::error_code code, std::wstring path,
              bool sourceTooLarge = false)
        : m_nCause(cause),
          m_nOsError(code.category() == std::system_category() ? code.value() : 0),
          m_strPath(std::move(path)),
          m_bSourceTooLarge(sourceTooLarge),
          m_errorCode(code) {}

    // The user's message: the cause's template with the absolute path filled in.
    std::wstring GetText() const;

    FileErrorCause m_nCause;
    std::int32_t m_nOsError;  // m_errorCode's value when it is the system's, else 0
    std::wstring m_strPath;
    // The failure is that of measuring a source of 2 GiB or more, the most
    // that a stream can measure; any other failure has a cause of its own.
    bool m_bSourceTooLarge;
    // Why it failed, as the place of the failure had it: the command line
    // gives its reason in these words.
    std::error_code m_errorCode;
};

}  // namespace quillan
