// Entries deflated on worker threads and handed back in the order they were
// given, on the thread that gives them, so that a book's zip is the same
// whatever the threads. Small entries go to a worker a batch at a time, so
// that a book of many short chapters does not pay a hand-over for each; what
// is held at once is bounded (kHeldBytes of entries waiting or being
// deflated, and their output), whatever the book. A book whose entries fit in
// one batch is deflated on the caller's thread and starts no worker.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Deflate.h"

namespace quillan {

// Receives each entry deflated, in order.
class PackedSink {
public:
    virtual ~PackedSink() = default;
    virtual void Packed(const PackedFacts& facts, std::string_view bytes) = 0;
};

// The deflating threads a split may use: QUILLAN_DEFLATE_THREADS when it is
// set (a benchmark's choice), else the processors this process may run on,
// at most kMostDeflateThreads; 1 deflates on the caller's thread alone.
unsigned DeflateThreads();
inline constexpr unsigned kMostDeflateThreads = 8;

class PackQueue {
public:
    // With `threads` of 1, every entry is deflated on the caller's thread.
    explicit PackQueue(unsigned threads);
    // Stops the workers, dropping what they were not done with.
    ~PackQueue();
    PackQueue(const PackQueue&) = delete;
    PackQueue& operator=(const PackQueue&) = delete;

    // An entry of `bytes` (copied); entries deflated meanwhile go to `sink`.
    // A worker's failure (memory) is thrown here or in Finish.
    void Add(std::string_view bytes, PackedSink& sink);
    // Hands every entry added to `sink`, waiting for the workers.
    void Finish(PackedSink& sink);
    // Forgets the entries not handed on, after a failure or a stop.
    void Drop() noexcept;

    // The deflater of the caller's thread, for entries deflated there while
    // the queue is idle (a book's documents, after its pages).
    Deflater& CallersDeflater();

    // Workers started so far: none until a book needs one, and one more
    // whenever a batch finds none free, up to the threads given.
    std::size_t Workers() const { return m_workers.size(); }
    // The threads given: 1 when everything is done on the caller's thread.
    unsigned Threads() const { return m_nThreads; }

private:
    struct Batch;

    void Dispatch(PackedSink& sink);
    // Hands on the batches at the front that are done, or with `wait` the
    // front one, waiting for it.
    void HandOnDone(PackedSink& sink, bool wait);
    static void HandOn(Batch& batch, PackedSink& sink);
    std::unique_ptr<Batch> Spare();
    void Work();

    const unsigned m_nThreads;
    std::unique_ptr<Deflater> m_own;  // for what is deflated on the caller's thread
    std::unique_ptr<Batch> m_filling;
    std::deque<std::unique_ptr<Batch>> m_order;  // given to the workers, in order
    std::vector<std::unique_ptr<Batch>> m_spare;
    std::size_t m_nHeld = 0;  // bytes of entries in m_order

    std::mutex m_lock;
    std::condition_variable m_workDue;  // for the workers
    std::condition_variable m_done;     // for the caller
    std::deque<Batch*> m_waiting;       // not yet taken by a worker
    bool m_stopping = false;
    bool m_bIdle = false;                // every entry handed on: the workers end their deflaters
    std::size_t m_nFree = 0;             // workers waiting for a batch
    std::vector<std::thread> m_workers;  // joined by the destructor
};

}  // namespace quillan
