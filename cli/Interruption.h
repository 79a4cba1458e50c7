// The user's interruption of a running split: Ctrl+C, a termination request,
// or the reader of standard output going away. The split is asked to stop at
// its next block, closes what it is writing, and the program then ends as the
// interruption would have ended it.
#pragma once

namespace quillan::cli {

// Catches SIGINT, SIGTERM and SIGPIPE (on Windows, Ctrl+C and Ctrl+Break)
// from now on, for the split to stop cleanly.
void CatchInterruptions();
// The reader of standard output (or error) went away: a write to it failed
// with a broken pipe. On Linux SIGPIPE says so first; Windows has no such
// signal, and this stands in for it.
void InterruptForClosedOutput();
// Whether an interruption has come since CatchInterruptions.
bool InterruptionRequested();
// Ends the process as the interruption would have ended it without the
// handlers, when one came; returns otherwise.
void EndAsInterruptedIfAsked();

#ifndef _WIN32
// Waits until `descriptor` has room for a write, or an interruption has come
// while it has none; returns whether it has room (or a write would fail at
// once). A pipe with room takes a write of PIPE_BUF bytes without waiting.
bool AwaitRoomFor(int descriptor);
#endif

}  // namespace quillan::cli
