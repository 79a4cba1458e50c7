// The POSIX file layer. Exclusive access, which Windows gets from share mode
// 0, comes from an exclusive advisory lock taken before anything else happens
// to the file; opening never blocks and accepts only regular files.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "WideText.h"

namespace quillan {

namespace {

// Positions beyond this cannot be reported in 32 bits, as on Windows.
constexpr off_t kLargestReportablePosition = 0xFFFFFFFE;

std::string CurrentDirectory() {
    std::vector<char> buffer(PATH_MAX);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// Joins a relative path onto the current directory and folds "." and ".."
// by their names alone, without resolving symbolic links.
std::string LexicalAbsolute(const std::string& path) {
    const std::string joined = path[0] == '/' ? path : CurrentDirectory() + "/" + path;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string part = joined.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string absolute;
    for (const std::string& part : parts) absolute += "/" + part;
    return absolute.empty() ? "/" : absolute;
}

// Truncates only a file that holds something: on ext4, truncating even an
// empty file makes its close start writing the file out at once, which
// costs the split that time for every piece it creates.
bool IsEmptied(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && (status.st_size == 0 || ftruncate(fd, 0) == 0);
}

constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// Keeps `fd` (the outcome of an open call) only if it is a regular file
// that no one else holds, and tells which file it is; otherwise tells why.
int LockedRegularFile(int fd, FileIdentity& identity, OpenFailure& failure) {
    using Kind = OpenFailure::Kind;
    if (fd < 0) {
        failure = OpenFailure(LastSystemError());
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        failure = OpenFailure(LastSystemError());
    } else if (S_ISDIR(status.st_mode)) {
        failure = OpenFailure(SystemError(EISDIR));
    } else if (!S_ISREG(status.st_mode)) {
        failure = OpenFailure(Kind::NotARegularFile);
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure = errno == EWOULDBLOCK ? OpenFailure(Kind::InUse) : OpenFailure(LastSystemError());
    } else {
        identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
        return fd;
    }
    close(fd);
    return -1;
}

int AccessFor(OpenFor purpose) {
    switch (purpose) {
        case OpenFor::Reading:
            return O_RDONLY;
        case OpenFor::Writing:
            return O_WRONLY | O_CREAT;
        case OpenFor::Creating:
            break;
    }
    // O_EXCL alone already refuses a link; O_NOFOLLOW says it to a reader.
    return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
}

int OpenExclusive(const std::string& path, OpenFor purpose, OpenFailure& failure) {
    const int access = AccessFor(purpose);
    // O_NONBLOCK keeps a FIFO from blocking the open; it does nothing to
    // regular files, the only kind kept.
    FileIdentity identity;
    const int fd =
        LockedRegularFile(open(path.c_str(), access | kOpenFlags, 0666), identity, failure);
    if (fd < 0 || purpose != OpenFor::Writing || IsEmptied(fd)) return fd;
    failure = OpenFailure(LastSystemError());
    close(fd);
    return -1;
}

int ReserveExclusive(const std::string& path, bool& created, FileIdentity& identity,
                     OpenFailure& failure) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    created = fd >= 0;
    // Anything in the way, a link to a missing file included, is opened as
    // Open would open it, and is not ours to remove.
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), O_WRONLY | O_CREAT | kOpenFlags, 0666);
    return LockedRegularFile(fd, identity, failure);
}

// Whether `path` still names the file open as `fd`.
bool NamesFile(const std::string& path, int fd) {
    struct stat named {};
    struct stat opened {};
    return stat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

class PosixFileSystem final : public FileSystem {
public:
    // The system judges a path's length when it opens it: a relative path
    // that it opens is opened, however long its absolute form.
    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        if (path.empty()) return std::nullopt;
        return WideFromUtf8(LexicalAbsolute(Utf8FromWide(path)));
    }

    // Asks nothing of the system: the absolute form, which takes the current
    // directory, is made only for an error text.
    bool AcceptsPath(const std::wstring& path) override {
        if (!path.empty()) return true;
        m_lastOpenFailure = OpenFailure(SystemError(ENOENT));
        return false;
    }

    NativeFile Open(const std::wstring& path, OpenFor purpose) override {
        const int fd = OpenExclusive(Utf8FromWide(path), purpose, m_lastOpenFailure);
        return fd < 0 ? kNoFile : NativeFile{fd};
    }

    NativeFile Reserve(const std::wstring& path, bool& created, FileIdentity& identity) override {
        const int fd = ReserveExclusive(Utf8FromWide(path), created, identity, m_lastOpenFailure);
        return fd < 0 ? kNoFile : NativeFile{fd};
    }

    std::int32_t Empty(NativeFile file) override {
        if (IsEmptied(static_cast<int>(file))) return 0;
        m_lastOpenFailure = OpenFailure(LastSystemError());
        return m_lastOpenFailure.osError;
    }

    void Unreserve(NativeFile file, const std::wstring& path, bool created) override {
        const int fd = static_cast<int>(file);
        const std::string bytes = Utf8FromWide(path);
        if (created && NamesFile(bytes, fd)) unlink(bytes.c_str());
        close(fd);
    }

    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override {
        ssize_t got;
        do {
            got = read(static_cast<int>(file), buffer, count);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return {0, errno};
        return {static_cast<std::uint32_t>(got), 0};
    }

    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override {
        return WriteGathered(file, buffer, count, nullptr, 0);
    }

    Transfer WriteGathered(NativeFile file, const void* first, std::uint32_t firstCount,
                           const void* second, std::uint32_t secondCount) override {
        iovec parts[2] = {{const_cast<void*>(first), firstCount},
                          {const_cast<void*>(second), secondCount}};
        iovec* part = firstCount > 0 ? parts : parts + 1;
        int left = secondCount > 0 ? static_cast<int>(parts + 2 - part)
                                   : static_cast<int>(parts + 1 - part);
        std::uint32_t done = 0;
        while (left > 0) {
            const ssize_t put = writev(static_cast<int>(file), part, left);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return {done, errno};
            if (put == 0) return {done, ENOSPC};
            done += static_cast<std::uint32_t>(put);
            // Steps past what went out; a short write goes on from there.
            auto rest = static_cast<std::size_t>(put);
            while (left > 0 && rest >= part->iov_len) {
                rest -= part->iov_len;
                ++part;
                --left;
            }
            if (left > 0) {
                part->iov_base = static_cast<char*>(part->iov_base) + rest;
                part->iov_len -= rest;
            }
        }
        return {done, 0};
    }

    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override {
        const int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                           : origin == SeekOrigin::Current ? SEEK_CUR
                                                           : SEEK_END;
        const off_t at = lseek(static_cast<int>(file), distance, whence);
        if (at < 0) return {0, errno};
        if (at > kLargestReportablePosition) return {0, EOVERFLOW, true};
        return {static_cast<std::uint32_t>(at), 0};
    }

    std::int32_t Close(NativeFile file) override {
        return close(static_cast<int>(file)) == 0 ? 0 : errno;
    }
};

}  // namespace

FileSystem& PlatformFileSystem() {
    thread_local PosixFileSystem system;
    return system;
}

std::error_code LastSystemError() {
    return SystemError(errno);
}

std::wstring SystemErrorText(std::int32_t code) {
    return WideFromUtf8(std::strerror(code));
}

// The system's codes are errno values, whose message is strerror's.
std::wstring ErrorText(const std::error_code& code) {
    return WideFromUtf8(code.message());
}

}  // namespace quillan
