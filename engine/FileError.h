// The failure that a text stream raises when measuring, reading, writing or
// closing its file goes wrong.
#pragma once

#include <cstdint>
#include <string>

namespace quillan {

enum class FileErrorCause {
    Unspecified,    // Read, Write
    InvalidHandle,  // GetLength: the position cannot be asked for
    SeekFailed,     // GetLength: the position cannot be moved
    DiskFull,       // Close: the waiting bytes or the handle could not be closed
};

class FileError {
public:
    FileError(FileErrorCause cause, std::int32_t osError, std::wstring path)
        : m_nCause(cause), m_nOsError(osError), m_strPath(std::move(path)) {}

    // The user's message: the cause's template with the absolute path filled in.
    std::wstring GetText() const;

    FileErrorCause m_nCause;
    std::int32_t m_nOsError;  // never shown; kept for whoever debugs
    std::wstring m_strPath;
};

}  // namespace quillan
