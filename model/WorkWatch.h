// What the window's worker thread asks of long work while it runs: it is
// told the progress, and asked whether to stop, on the working thread.
#pragma once

#include <cstdint>
#include <functional>

namespace quillan::model {

struct WorkWatch {
    // Work done of the total, in bytes of the source read.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    std::function<bool()> stopRequested;  // true: stop after the block being read

    void Tell(std::uint64_t done, std::uint64_t total) const {
        if (progress) progress(done, total);
    }
    bool Stops() const { return stopRequested && stopRequested(); }
};

}  // namespace quillan::model
