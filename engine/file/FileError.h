// The failure that a text stream raises when measuring, reading, writing or
// closing its file goes wrong.
#pragma once

#include <cstdint>
#include <string>

namespace quillan {

enum class FileErrorCause {
    Unspecified,    // a read or a write failed
    InvalidHandle,  // a position could not be asked for, or is 2^31 or more
    SeekFailed,     // a position could not be moved to
    DiskFull,       // closing failed: the bytes still waiting, or the handle
};

class FileError {
public:
    FileError(FileErrorCause cause, std::int32_t osError, std::wstring path,
              bool sourceTooLarge = false)
        : m_nCause(cause),
          m_nOsError(osError),
          m_strPath(std::move(path)),
          m_bSourceTooLarge(sourceTooLarge) {}

    // The user's message: the cause's template with the absolute path filled in.
    std::wstring GetText() const;

    FileErrorCause m_nCause;
    std::int32_t
        m_nOsError;  // the system's code: the dialog never shows it, the command line names it
    std::wstring m_strPath;
    // The failure is that of measuring a source of 2 GiB or more, the most
    // that a stream can measure; any other failure has a cause of its own.
    bool m_bSourceTooLarge;
};

}  // namespace quillan
