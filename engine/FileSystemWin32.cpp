// The Win32 file layer: share mode 0 gives each stream its file alone, and
// positions are unsigned 32-bit values.
#include <shlwapi.h>
#include <windows.h>

#include "FileSystem.h"

namespace quillan {

namespace {

// One below 0xFFFFFFFF, the value with which SetFilePointer marks failure and which therefore
// cannot stand for a position.
constexpr LONGLONG kLargestReportablePosition = 0xFFFFFFFE;

HANDLE AsHandle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// Has to follow the failed call directly, since another API call in between may overwrite the
// thread's error code.
std::int32_t LastError() {
    return static_cast<std::int32_t>(GetLastError());
}

// A network path passes unasked; for a drive path the volume itself must answer, so a drive
// without a disk in it fails here.
bool VolumeIsReadable(const std::wstring& absolute) {
    if (PathIsUNCW(absolute.c_str())) return true;
    wchar_t root[MAX_PATH] = {};
    // Copying at most MAX_PATH - 1 characters leaves the last zero in place, because wstring::copy
    // adds no terminator.
    absolute.copy(root, MAX_PATH - 1);
    PathStripToRootW(root);
    return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

class Win32FileSystem final : public FileSystem {
public:
    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        if (path.size() >= MAX_PATH) return std::nullopt;
        wchar_t absolute[MAX_PATH] = {};
        const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, absolute, nullptr);
        // Zero is failure; when the buffer is too small the result is the size needed instead of
        // the length written, so the buffer holds no usable path.
        if (length == 0 || length >= MAX_PATH) return std::nullopt;
        std::wstring result(absolute, length);
        if (!VolumeIsReadable(result)) return std::nullopt;
        return result;
    }

    NativeFile Open(const std::wstring& path, OpenFor purpose) override {
        // TRUE lets child processes inherit the handle.
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const bool reading = purpose == OpenFor::Reading;
        // Opening for writing empties an existing file at once, while opening for reading needs
        // the file to be there.
        HANDLE handle =
            CreateFileW(path.c_str(), reading ? GENERIC_READ : GENERIC_WRITE, 0, &inheritable,
                        reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return kNoFile;
        // Devices and pipes follow other end-of-input rules; only disk files
        // are split or written.
        if (GetFileType(handle) != FILE_TYPE_DISK) {
            CloseHandle(handle);
            return kNoFile;
        }
        return reinterpret_cast<NativeFile>(handle);
    }

    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override {
        DWORD got = 0;
        // At the end of a file ReadFile succeeds with 0 bytes, so the end shows as a count of 0
        // without an error.
        if (!ReadFile(AsHandle(file), buffer, count, &got, nullptr)) return {got, LastError()};
        return {got, 0};
    }

    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override {
        DWORD put = 0;
        if (!WriteFile(AsHandle(file), buffer, count, &put, nullptr)) return {put, LastError()};
        // WriteFile can succeed with fewer bytes than asked; that counts as a full disk, and the
        // bytes that did go out are still reported.
        return {put, put == count ? 0 : static_cast<std::int32_t>(ERROR_DISK_FULL)};
    }

    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override {
        const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                             : origin == SeekOrigin::Current ? FILE_CURRENT
                                                             : FILE_END;
        LARGE_INTEGER move{};
        // The signed distance is widened with its sign, so a negative one moves backwards from the
        // origin.
        move.QuadPart = distance;
        LARGE_INTEGER at{};
        if (!SetFilePointerEx(AsHandle(file), move, &at, method)) return {0, LastError()};
        // Positions are 32-bit values, as for SetFilePointer without a high
        // part; the rule is applied here because not every Win32 (Wine) fails
        // that call beyond 4 GiB.
        if (at.QuadPart > kLargestReportablePosition) {
            // The handle's pointer has already moved by now: seeking to the end of a 5 GiB file
            // lands on 5368709120 and is still reported as a failure.
            return {0, static_cast<std::int32_t>(ERROR_NEGATIVE_SEEK)};
        }
        return {static_cast<std::uint32_t>(at.QuadPart), 0};
    }

    std::int32_t Close(NativeFile file) override {
        return CloseHandle(AsHandle(file)) ? 0 : LastError();
    }
};

}  // namespace

// Built on the first call and shared by all callers, which works across threads because the object
// has no fields of its own.
FileSystem& PlatformFileSystem() {
    static Win32FileSystem system;
    return system;
}

}  // namespace quillan
