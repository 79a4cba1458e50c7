#include "Interruption.h"

#include <csignal>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillan::cli {

namespace {

volatile std::sig_atomic_t g_interruption = 0;  // the signal that came, or 0

#ifdef _WIN32
// Windows has no SIGPIPE: a closed output is told by a value of its own, and
// ends the process with the status of a broken pipe (STATUS_PIPE_BROKEN).
constexpr std::sig_atomic_t kClosedOutput = -1;
constexpr UINT kPipeBrokenStatus = 0xC000014B;

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    g_interruption = SIGINT;
    return TRUE;
}
#else
constexpr std::sig_atomic_t kClosedOutput = SIGPIPE;

// The ends of a pipe that the handler writes a byte to. A wait for room in
// the output watches it, so that an interruption that comes just before
// the wait begins ends it as surely as one that comes during it.
class WakePipe {
public:
    WakePipe() {
        if (pipe2(m_ends, O_CLOEXEC | O_NONBLOCK) != 0) m_ends[0] = m_ends[1] = -1;
    }
    ~WakePipe() {
        for (const int end : m_ends) {
            if (end >= 0) close(end);
        }
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    int ReadEnd() const { return m_ends[0]; }
    int WriteEnd() const { return m_ends[1]; }

private:
    int m_ends[2] = {-1, -1};
};

volatile std::sig_atomic_t g_wakeWriteEnd = -1;
volatile std::sig_atomic_t g_wakeReadEnd = -1;

extern "C" void OnSignal(int signal) {
    g_interruption = signal;
    const int savedError = errno;
    if (g_wakeWriteEnd >= 0) {
        const char byte = 0;
        // A full pipe has woken its watchers already.
        [[maybe_unused]] const ssize_t written = write(g_wakeWriteEnd, &byte, 1);
    }
    errno = savedError;
}
#endif

}  // namespace

void CatchInterruptions() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    static const WakePipe wake;
    g_wakeReadEnd = wake.ReadEnd();
    g_wakeWriteEnd = wake.WriteEnd();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a write held up by a reader that stopped reading ends
    // with the signal, and the program then ends too. The file layer
    // repeats a read or write of the source or a piece that the signal cut
    // short, and the split stops at its next block; a write to a closed pipe
    // fails with EPIPE.
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaction(signal, &action, nullptr);
#endif
}

#ifndef _WIN32
bool AwaitRoomFor(int descriptor) {
    pollfd watched[] = {{descriptor, POLLOUT, 0}, {g_wakeReadEnd, POLLIN, 0}};
    while (poll(watched, 2, -1) < 0) {
        // The write itself then tells what is wrong.
        if (errno != EINTR) return true;
    }
    return watched[0].revents != 0;
}
#endif

void InterruptForClosedOutput() {
    if (g_interruption == 0) g_interruption = kClosedOutput;
}

bool InterruptionRequested() {
    return g_interruption != 0;
}

void EndAsInterruptedIfAsked() {
    const int signal = g_interruption;
    if (signal == 0) return;
#ifdef _WIN32
    ExitProcess(signal == kClosedOutput ? kPipeBrokenStatus
                                        : static_cast<UINT>(STATUS_CONTROL_C_EXIT));
#else
    std::signal(signal, SIG_DFL);
    std::raise(signal);
#endif
}

}  // namespace quillan::cli
