// The thin layer between the text streams and the operating system. Every
// system call of the streams goes through the active FileSystem, so that a
// test can stand in for the platform and make a chosen call fail.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "FileError.h"

namespace quillan {

// A POSIX file descriptor or a Win32 HANDLE, carried as an integer.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// Creating makes a new file for writing, and fails when anything has its
// name already, a link included: the way to a temporary file of our own.
enum class OpenFor { Reading, Writing, Creating };
enum class SeekOrigin { Begin, Current, End };

// Outcome of a read or a write: the bytes moved, and the system's error code
// (0 when the call succeeded). A write that moved fewer bytes than asked is a
// failure even when the system gave no code.
struct Transfer {
    std::uint32_t count = 0;
    std::int32_t error = 0;
};

// Outcome of a seek: the new position as the unsigned 32-bit value the
// system reports, or a nonzero error when the position cannot be moved or
// cannot be reported in 32 bits.
struct Position {
    std::uint32_t value = 0;
    std::int32_t error = 0;
    // The position lies beyond what 32 bits report; `error` then says so.
    bool beyondReport = false;
};

// Which file an open handle leads to, whatever name led there: the device
// and inode on POSIX, the volume serial number and file index on Windows.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Why a file could not be opened, for a face that tells its user.
struct OpenFailure {
    enum class Kind {
        System,           // the system's error code says why
        NotARegularFile,  // a FIFO, a device, a file of /proc
        InUse,            // another program holds it
        NameTooLong,      // beyond the platform's path limit
    };
    OpenFailure() = default;
    // A failure of a kind that says why by itself.
    explicit OpenFailure(Kind failureKind) : kind(failureKind) {}
    // The system's refusal, with the code that the failing call left.
    explicit OpenFailure(std::error_code systemCode)
        : osError(systemCode.category() == std::system_category() ? systemCode.value() : 0),
          code(systemCode) {}

    Kind kind = Kind::System;
    std::int32_t osError = 0;  // for Kind::System: the system's code, as `code` holds it
    std::error_code code;      // for Kind::System
};

// The code that the calling thread's last failed system call left: errno on
// POSIX, GetLastError() on Windows. Taken at once after the call.
std::error_code LastSystemError();

// The system's own words for one of its error codes, in English where the
// system has them.
std::wstring SystemErrorText(std::int32_t code);
// The words of `code`: the system's own for the system's codes, as
// SystemErrorText gives them, and the code's message for any other.
std::wstring ErrorText(const std::error_code& code);

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Why the last call of Open, Reserve, Empty or AcceptsPath that failed
    // failed.
    virtual OpenFailure LastOpenFailure() const { return m_lastOpenFailure; }

    // The absolute form of `path`, or nothing when the path or its absolute
    // form is too long for the platform, cannot be made absolute, or names a
    // volume that cannot be read.
    virtual std::optional<std::wstring> AbsolutePath(const std::wstring& path) = 0;
    // Whether Open may try `path` at all. By default, whether it has an
    // absolute form; a platform whose open call judges the path itself
    // needs less.
    virtual bool AcceptsPath(const std::wstring& path) { return AbsolutePath(path).has_value(); }

    // Opens `path` for exclusive use: reading an existing disk file, or
    // writing a disk file that is created, or emptied once it is ours alone,
    // or (Creating) writing a disk file that only this call may make.
    // Returns kNoFile when the file cannot be had.
    virtual NativeFile Open(const std::wstring& path, OpenFor purpose) = 0;

    // Opening a file for writing in steps, so that the caller can look at
    // the file before anything of it is lost. Reserve opens `path` for
    // exclusive writing as Open does, but a file that exists keeps its
    // bytes; `created` tells whether the call made the file and `identity`
    // which file it is. Empty then removes what the file held. A file that
    // the caller turns down goes back with Unreserve, which closes it and
    // removes it if Reserve made it, so that it is left as it was found.
    virtual NativeFile Reserve(const std::wstring& path, bool& created, FileIdentity& identity) = 0;
    // Returns 0, or the system's error code.
    virtual std::int32_t Empty(NativeFile file) = 0;
    virtual void Unreserve(NativeFile file, const std::wstring& path, bool created) = 0;

    virtual Transfer Read(NativeFile file, void* buffer, std::uint32_t count) = 0;
    virtual Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) = 0;
    // Writes `first` and then `second`, in one system call where the
    // platform has one for it; either may be empty. By default, two Writes.
    virtual Transfer WriteGathered(NativeFile file, const void* first, std::uint32_t firstCount,
                                   const void* second, std::uint32_t secondCount);
    virtual Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) = 0;
    // Returns 0, or the system's error code.
    virtual std::int32_t Close(NativeFile file) = 0;

protected:
    OpenFailure m_lastOpenFailure;
};

// The operating system's own file layer. Each thread has one of its own, so
// that the last failure of one thread's open is never another's.
FileSystem& PlatformFileSystem();

// The layer the streams use: the calling thread's own, when one is in place
// (ScopedThreadFileSystem), else the one put in place for every thread
// (ScopedFileSystem), else the platform's.
FileSystem& ActiveFileSystem();

// Puts `replacement` in place of the active layer for the object's lifetime.
class ScopedFileSystem {
public:
    explicit ScopedFileSystem(FileSystem& replacement);
    ~ScopedFileSystem();
    ScopedFileSystem(const ScopedFileSystem&) = delete;
    ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

private:
    FileSystem* m_previous;
};

// Puts `replacement` in place of the active layer of the calling thread only,
// for the object's lifetime: for runs side by side that each have a layer of
// their own (a dry run of one book among several).
class ScopedThreadFileSystem {
public:
    explicit ScopedThreadFileSystem(FileSystem& replacement);
    ~ScopedThreadFileSystem();
    ScopedThreadFileSystem(const ScopedThreadFileSystem&) = delete;
    ScopedThreadFileSystem& operator=(const ScopedThreadFileSystem&) = delete;

private:
    FileSystem* m_previous;
};

}  // namespace quillan
