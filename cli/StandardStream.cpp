#include "StandardStream.h"

#include "Interruption.h"
#include "WideText.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace quillan::cli {

void StandardStream::Write(const std::wstring& text) {
#ifdef _WIN32
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_stream)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) {
        std::fflush(m_stream);
        DWORD written = 0;
        const BOOL wrote =
            WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        if (!wrote && m_nError == 0) m_nError = static_cast<int>(GetLastError());
        return;
    }
    const std::string bytes = Utf8FromWide(text);
    Remember(std::fwrite(bytes.data(), 1, bytes.size(), m_stream) == bytes.size());
    Remember(std::fflush(m_stream) == 0);
#else
    // What the stream itself holds goes out first.
    Remember(std::fflush(m_stream) == 0);
    WriteBytes(Utf8FromWide(text));
#endif
}

#ifndef _WIN32
// A reader that stops reading must not hold the program past Ctrl+C or a
// termination request: each write first waits for room, in a wait that an
// interruption ends, and is no larger than a pipe with room takes at once.
// What is left when an interruption finds no room is not written.
void StandardStream::WriteBytes(std::string_view bytes) {
    const int descriptor = fileno(m_stream);
    while (!bytes.empty()) {
        if (!AwaitRoomFor(descriptor)) return;
        errno = 0;
        const ssize_t put =
            write(descriptor, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            Remember(false);
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}
#endif

namespace {

// Whether the write that just failed went to a pipe that its reader closed.
// Windows' C runtime calls that EINVAL (ERROR_NO_DATA has no errno of its
// own); the system's own code tells it.
bool ReaderWentAway(int error) {
#ifdef _WIN32
    const unsigned long system = _doserrno;
    return error == EPIPE || system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE;
#else
    return error == EPIPE;
#endif
}

}  // namespace

void StandardStream::Remember(bool succeeded) {
    if (succeeded) return;
    const int error = errno;
    // As SIGPIPE does on Linux, a reader that went away stops the split.
    if (ReaderWentAway(error)) InterruptForClosedOutput();
    if (m_nError == 0) m_nError = error != 0 ? error : EIO;
}

int StandardStream::Finish() {
    Remember(std::fflush(m_stream) == 0);
    Remember(std::fclose(m_stream) == 0);
    return m_nError;
}

void OpenMissingStandardDescriptors() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: the lower ones are open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened != fd && opened >= 0) close(opened);
    }
#endif
}

bool StandardStream::IsTerminal() const {
#ifdef _WIN32
    return _isatty(_fileno(m_stream)) != 0;
#else
    return isatty(fileno(m_stream)) != 0;
#endif
}

}  // namespace quillan::cli
