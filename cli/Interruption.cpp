#include "Interruption.h"

#include <csignal>
#include <initializer_list>

#ifdef _WIN32
#include <windows.h>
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

extern "C" void OnSignal(int signal) {
    g_interruption = signal;
}
#endif

}  // namespace

void CatchInterruptions() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes under way go on (or are restarted), and the split
    // stops at its next block; a write to a closed pipe fails with EPIPE.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE}) sigaction(signal, &action, nullptr);
#endif
}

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
