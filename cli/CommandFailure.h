// How a command that the engine runs ends when it does not end by itself.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillan::cli {

// The text that ends a split, and whether it reports success.
struct Outcome {
    std::wstring text;
    bool completed = false;
    std::wstring why;          // a line that says why it failed, or nothing
    bool interrupted = false;  // stopped by the user: nothing more is said
};

// Runs `command`, a split or a listing, and turns what it raises into the
// outcome that ends it: an interruption, a failed read, write or close,
// memory run out, or a converter the system lacks. Nothing when it ends by
// itself.
std::optional<Outcome> FailureOf(const std::function<void()>& command);

}  // namespace quillan::cli
