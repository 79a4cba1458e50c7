// The Win32 file layer: share mode 0 gives each stream its file alone, and
// positions are unsigned 32-bit values.
#include <shlwapi.h>
#include <windows.h>

#include <string>
#include <utility>

#include "FileSystem.h"
#include "WideText.h"
#include "Win32Handle.h"

namespace quillan {

namespace {

constexpr LONGLONG kLargestReportablePosition = 0xFFFFFFFE;

HANDLE AsHandle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

std::int32_t LastError() {
    return static_cast<std::int32_t>(GetLastError());
}

bool VolumeIsReadable(const std::wstring& absolute) {
    if (PathIsUNCW(absolute.c_str())) return true;
    wchar_t root[MAX_PATH] = {};
    absolute.copy(root, MAX_PATH - 1);
    PathStripToRootW(root);
    return GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
}

// Every handle of the file layer is made inheritable, as the buffered
// streams of the C runtime that the file format follows make theirs; the
// program starts no other process, so none is ever handed on.
Win32Handle CreateForWriting(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return Win32Handle(CreateFileW(path.c_str(), access, 0, &inheritable, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Which file `handle` leads to; false when the system cannot tell.
bool IdentifyFile(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information, FileIdentity& identity) {
    if (!GetFileInformationByHandle(handle, &information)) return false;
    identity = {information.dwVolumeSerialNumber,
                (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
    return true;
}

// Opens an existing file for writing as CREATE_ALWAYS would take it, without
// emptying it: a hidden or system file is refused, as that call refuses it.
Win32Handle OpenExistingForWriting(const std::wstring& path, FileIdentity& identity) {
    Win32Handle handle = CreateForWriting(path, GENERIC_WRITE, OPEN_EXISTING);
    if (!handle.Valid()) return handle;
    BY_HANDLE_FILE_INFORMATION information{};
    const DWORD refused = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (!IdentifyFile(handle.Get(), information, identity) ||
        (information.dwFileAttributes & refused) != 0) {
        handle.Close();
        SetLastError(ERROR_ACCESS_DENIED);
    }
    return handle;
}

// Removes the file of `handle`, the only handle on it, as it closes.
void CloseAndRemove(Win32Handle handle) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition,
                               sizeof(disposition));
    handle.Close();
}

// A file just made must still say which it is, as a link made earlier may
// lead to it under another name; one that cannot is removed again.
Win32Handle IdentifiedOnly(Win32Handle created, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (IdentifyFile(created.Get(), information, identity)) return created;
    CloseAndRemove(std::move(created));
    return Win32Handle();
}

class Win32FileSystem final : public FileSystem {
public:
    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        using Kind = OpenFailure::Kind;
        if (path.size() >= MAX_PATH) return Refuse(OpenFailure(Kind::NameTooLong));
        wchar_t absolute[MAX_PATH] = {};
        const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, absolute, nullptr);
        if (length == 0) return Refuse(OpenFailure(LastSystemError()));
        if (length >= MAX_PATH) return Refuse(OpenFailure(Kind::NameTooLong));
        std::wstring result(absolute, length);
        if (!VolumeIsReadable(result)) return Refuse(OpenFailure(LastSystemError()));
        return result;
    }

    NativeFile Open(const std::wstring& path, OpenFor purpose) override {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        const bool reading = purpose == OpenFor::Reading;
        // CREATE_NEW fails on any name in use; a link is taken as itself,
        // never for the file it leads to.
        const bool creating = purpose == OpenFor::Creating;
        const DWORD disposition = reading ? OPEN_EXISTING : creating ? CREATE_NEW : CREATE_ALWAYS;
        const DWORD flags =
            FILE_ATTRIBUTE_NORMAL | (creating ? FILE_FLAG_OPEN_REPARSE_POINT : DWORD{0});
        Win32Handle handle(CreateFileW(path.c_str(), reading ? GENERIC_READ : GENERIC_WRITE, 0,
                                       &inheritable, disposition, flags, nullptr));
        return Kept(std::move(handle));
    }

    NativeFile Reserve(const std::wstring& path, bool& created, FileIdentity& identity) override {
        // A file made here may have to go again: it is opened with the right
        // to delete it.
        Win32Handle handle = CreateForWriting(path, GENERIC_WRITE | DELETE, CREATE_NEW);
        created = handle.Valid();
        if (created) {
            handle = IdentifiedOnly(std::move(handle), identity);
        } else if (GetLastError() == ERROR_FILE_EXISTS) {
            handle = OpenExistingForWriting(path, identity);
        }
        return Kept(std::move(handle));
    }

    std::int32_t Empty(NativeFile file) override {
        LARGE_INTEGER size{};
        const LARGE_INTEGER start{};
        if (GetFileSizeEx(AsHandle(file), &size) &&
            (size.QuadPart == 0 || (SetFilePointerEx(AsHandle(file), start, nullptr, FILE_BEGIN) &&
                                    SetEndOfFile(AsHandle(file))))) {
            return 0;
        }
        m_lastOpenFailure = OpenFailure(LastSystemError());
        return m_lastOpenFailure.osError;
    }

    void Unreserve(NativeFile file, const std::wstring& /*path*/, bool created) override {
        // The handle is the only one (share mode 0), so the file it names is
        // removed as it closes.
        Win32Handle handle(AsHandle(file));
        if (created) CloseAndRemove(std::move(handle));
    }

    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override {
        DWORD got = 0;
        if (!ReadFile(AsHandle(file), buffer, count, &got, nullptr)) return {got, LastError()};
        return {got, 0};
    }

    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override {
        DWORD put = 0;
        if (!WriteFile(AsHandle(file), buffer, count, &put, nullptr)) return {put, LastError()};
        return {put, put == count ? 0 : static_cast<std::int32_t>(ERROR_DISK_FULL)};
    }

    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override {
        const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                             : origin == SeekOrigin::Current ? FILE_CURRENT
                                                             : FILE_END;
        LARGE_INTEGER move{};
        move.QuadPart = distance;
        LARGE_INTEGER at{};
        if (!SetFilePointerEx(AsHandle(file), move, &at, method)) return {0, LastError()};
        // Positions are 32-bit values, as for SetFilePointer without a high
        // part; the rule is applied here because not every Win32 (Wine) fails
        // that call beyond 4 GiB.
        if (at.QuadPart > kLargestReportablePosition) {
            return {0, static_cast<std::int32_t>(ERROR_NEGATIVE_SEEK), true};
        }
        return {static_cast<std::uint32_t>(at.QuadPart), 0};
    }

    std::int32_t Close(NativeFile file) override {
        return Win32Handle(AsHandle(file)).Close() ? 0 : LastError();
    }

private:
    std::nullopt_t Refuse(OpenFailure failure) {
        m_lastOpenFailure = failure;
        return std::nullopt;
    }

    // Keeps a disk file; otherwise notes why there is none. Devices and
    // pipes follow other end-of-input rules; only disk files are split or
    // written.
    NativeFile Kept(Win32Handle handle) {
        using Kind = OpenFailure::Kind;
        if (!handle.Valid()) {
            const std::error_code error = LastSystemError();
            const bool held =
                error.value() == ERROR_SHARING_VIOLATION || error.value() == ERROR_LOCK_VIOLATION;
            m_lastOpenFailure = held ? OpenFailure(Kind::InUse) : OpenFailure(error);
            return kNoFile;
        }
        if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
            handle.Close();
            m_lastOpenFailure = OpenFailure(Kind::NotARegularFile);
            return kNoFile;
        }
        return reinterpret_cast<NativeFile>(handle.Release());
    }
};

}  // namespace

FileSystem& PlatformFileSystem() {
    thread_local Win32FileSystem system;
    return system;
}

std::error_code LastSystemError() {
    return SystemError(LastError());
}

// The system's own codes are looked up as wide text, in English where the
// system has it: their std::error_code message is narrow text in the user's
// language and code page.
std::wstring ErrorText(const std::error_code& code) {
    if (code.category() == std::system_category()) return SystemErrorText(code.value());
    return WideFromUtf8(code.message());
}

std::wstring SystemErrorText(std::int32_t code) {
    wchar_t* text = nullptr;
    const DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Without English messages, the system's own language.
    if (length == 0) {
        length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0,
                                reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    }
    std::wstring result =
        length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(code);
    LocalFree(text);
    // The system's texts end in a full stop and a line break.
    while (!result.empty() && (result.back() == L'\n' || result.back() == L'\r' ||
                               result.back() == L'.' || result.back() == L' ')) {
        result.pop_back();
    }
    return result;
}

}  // namespace quillan
