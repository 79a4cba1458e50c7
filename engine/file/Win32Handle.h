// The owner of a Win32 file handle: closed when the owner goes, unless it
// was handed on.
#pragma once

#include <windows.h>

#include <utility>

namespace quillan {

class Win32Handle {
public:
    Win32Handle() = default;
    explicit Win32Handle(HANDLE handle) : m_handle(handle) {}
    ~Win32Handle() { Close(); }
    Win32Handle(Win32Handle&& other) noexcept : m_handle(other.Release()) {}
    Win32Handle& operator=(Win32Handle&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = other.Release();
        }
        return *this;
    }
    Win32Handle(const Win32Handle&) = delete;
    Win32Handle& operator=(const Win32Handle&) = delete;

    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Hands the handle on; the owner holds none after.
    HANDLE Release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }
    // Closes the handle now; false when the system fails to (GetLastError
    // tells why). An owner with no handle closes nothing and succeeds.
    bool Close() {
        if (!Valid()) return true;
        return CloseHandle(Release()) != 0;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

}  // namespace quillan
