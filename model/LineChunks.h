// A text of one-byte units (UTF-8, GB18030, Big5, read in text mode)
// counted in stretches of whole lines side by side, one thread each: a line
// feed is never part of another character in these encodings, so a stretch
// that begins after one begins with a character, and the stretches' counts
// add up to the count of the whole. Each stretch reads the file through a
// handle of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "TextCount.h"
#include "TextEncoding.h"
#include "WorkWatch.h"

namespace quillan::model {

// A count of a text in stretches running on threads of its own, while the
// thread that started it does other work; stopped and joined with it.
class ChunkCount {
public:
    ChunkCount();
    ~ChunkCount();
    ChunkCount(const ChunkCount&) = delete;
    ChunkCount& operator=(const ChunkCount&) = delete;

    // Counts the text of `path` read as `encoding` in `chunkCount` stretches of
    // about equal size (by default as CountingChunks says). False, and
    // nothing started, for a text of UTF-16 (by the encoding or the mark),
    // or when the file cannot be opened for each beside its other readers.
    // The first stretch is counted by Finish on the thread that calls it,
    // unless `allOnThreads`: for a count that runs while that thread does
    // other work.
    bool Start(const std::wstring& path, TextEncoding encoding,
               std::optional<std::uint32_t> chunkCount = std::nullopt, bool allOnThreads = false);
    // Bytes of the file counted so far, from any thread.
    std::uint64_t Done() const;
    // Waits for the stretches, telling `watch` the bytes done of the
    // file's as they count each block, and asking it whether to stop, on
    // the calling thread. A failed read raises FileError.
    std::variant<TextCounts, CountEnd> Finish(const WorkWatch& watch);

private:
    struct Stretch;
    void Run(Stretch& stretch);

    std::wstring m_strPath;
    std::uint64_t m_nLength = 0;
    bool m_bFirstHere = false;  // the first stretch is Finish's to count
    std::vector<std::unique_ptr<Stretch>> m_stretches;
    std::atomic<std::uint64_t> m_nDone{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_finished;
    std::uint32_t m_nRunning = 0;        // under m_lock
    std::uint64_t m_nBlocks = 0;         // counted by the stretches so far, under m_lock
    std::vector<std::thread> m_threads;  // joined by the destructor
};

// The place kept after `stored`, a line start that is one: the next one is
// the first line start at or after the next multiple of kTextPlaceSpacing.
inline std::uint64_t NextPlaceAfter(std::uint64_t stored) {
    return (stored / kTextPlaceSpacing + 1) * kTextPlaceSpacing;
}

}  // namespace quillan::model
