#include "PackQueue.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#ifdef __linux__
#include <sched.h>
#endif

namespace quillan {

namespace {

// A batch goes to a worker once its entries come to this: deflating it
// takes a millisecond or two, against some microseconds for the hand-over.
constexpr std::size_t kBatchBytes = 64 << 10;
// The most bytes of entries given to the workers and not yet handed on;
// their output is about as large.
constexpr std::size_t kHeldBytes = 2 << 20;
// Batches in flight besides one for each worker: ready for the next that is free.
constexpr std::size_t kBatchesAhead = 1;
constexpr unsigned kMostThreadsAsked = 64;
// More than deflate's own bytes for an entry: its end, the last block's head.
constexpr std::size_t kEntryOverhead = 64;

unsigned ProcessorsOfThisProcess() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

unsigned DeflateThreads() {
    // Read once, before any worker starts.
    if (const char* asked =
            std::getenv("QUILLAN_DEFLATE_THREADS")) {  // NOLINT(concurrency-mt-unsafe)
        char* end = nullptr;
        const unsigned long value = std::strtoul(asked, &end, 10);
        if (end != asked && *end == '\0' && value >= 1 && value <= kMostThreadsAsked) {
            return static_cast<unsigned>(value);
        }
    }
    return std::min(ProcessorsOfThisProcess(), kMostDeflateThreads);
}

struct PackQueue::Batch {
    std::string input;               // the entries, one after the other
    std::vector<std::size_t> ends;   // where each ends in `input`
    std::string output;              // as `input`, deflated
    std::vector<PackedFacts> facts;  // of each
    std::exception_ptr failure;
    bool taken = false;  // by a worker, under m_lock
    bool done = false;   // by that worker, under m_lock

    void Clear() {
        input.clear();
        ends.clear();
        output.clear();
        facts.clear();
        failure = nullptr;
        taken = false;
        done = false;
    }
    // Deflates every entry, on whichever thread.
    void Pack(Deflater& deflater) {
        std::size_t start = 0;
        for (const std::size_t end : ends) {
            facts.push_back(deflater.CompressWhole(
                reinterpret_cast<const std::uint8_t*>(input.data()) + start, end - start, output));
            start = end;
        }
    }
};

PackQueue::PackQueue(unsigned threads) : m_nThreads(std::max(1u, threads)) {}

PackQueue::~PackQueue() {
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_waiting.clear();
    }
    m_workDue.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

std::unique_ptr<PackQueue::Batch> PackQueue::Spare() {
    if (m_spare.empty()) return std::make_unique<Batch>();
    std::unique_ptr<Batch> batch = std::move(m_spare.back());
    m_spare.pop_back();
    batch->Clear();
    return batch;
}

Deflater& PackQueue::CallersDeflater() {
    if (!m_own) m_own = std::make_unique<Deflater>();
    return *m_own;
}

void PackQueue::Add(std::string_view bytes, PackedSink& sink) {
    if (!m_filling) m_filling = Spare();
    m_filling->input.append(bytes);
    m_filling->ends.push_back(m_filling->input.size());
    if (m_filling->input.size() >= kBatchBytes) Dispatch(sink);
}

void PackQueue::Dispatch(PackedSink& sink) {
    std::unique_ptr<Batch> batch = std::move(m_filling);
    if (m_nThreads == 1) {
        batch->Pack(CallersDeflater());
        HandOn(*batch, sink);
        m_spare.push_back(std::move(batch));
        return;
    }
    m_nHeld += batch->input.size();
    // Room for the output here, so that a worker's thread does not grow it
    // (and keep the memory it grew through) as it goes: deflate adds at
    // most a few bytes a block of stored bytes to what it is given.
    batch->output.reserve(batch->input.size() + batch->input.size() / 256 +
                          kEntryOverhead * batch->ends.size());
    bool another = false;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.push_back(batch.get());
        m_bIdle = false;
        // A worker more only when none is free for this batch: a book whose
        // text comes slower than a worker deflates it keeps few, and their
        // memory.
        another = m_nFree < m_waiting.size() && m_workers.size() < m_nThreads;
    }
    m_order.push_back(std::move(batch));
    if (another) m_workers.emplace_back([this] { Work(); });
    m_workDue.notify_one();
    HandOnDone(sink, false);
    while (!m_order.empty() &&
           (m_nHeld > kHeldBytes || m_order.size() > m_nThreads + kBatchesAhead)) {
        HandOnDone(sink, true);
    }
}

void PackQueue::Finish(PackedSink& sink) {
    if (m_filling && !m_filling->ends.empty()) {
        // A book of one batch stays on this thread.
        if (m_workers.empty()) {
            m_filling->Pack(CallersDeflater());
            HandOn(*m_filling, sink);
            m_spare.push_back(std::move(m_filling));
        } else {
            Dispatch(sink);
        }
    }
    while (!m_order.empty()) HandOnDone(sink, true);
    // Idle until the next book: the workers give their deflaters back.
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_bIdle = true;
    }
    m_workDue.notify_all();
}

void PackQueue::HandOnDone(PackedSink& sink, bool wait) {
    while (!m_order.empty()) {
        Batch& front = *m_order.front();
        {
            std::unique_lock<std::mutex> hold(m_lock);
            if (wait) m_done.wait(hold, [&front] { return front.done; });
            if (!front.done) return;
        }
        std::unique_ptr<Batch> batch = std::move(m_order.front());
        m_order.pop_front();
        m_nHeld -= batch->input.size();
        m_spare.push_back(std::move(batch));
        HandOn(*m_spare.back(), sink);
        if (wait) return;
    }
}

void PackQueue::HandOn(Batch& batch, PackedSink& sink) {
    if (batch.failure) std::rethrow_exception(batch.failure);
    std::size_t start = 0;
    for (const PackedFacts& facts : batch.facts) {
        sink.Packed(facts, std::string_view(batch.output).substr(start, facts.packed));
        start += facts.packed;
    }
}

void PackQueue::Drop() noexcept {
    std::unique_lock<std::mutex> hold(m_lock);
    m_waiting.clear();
    // The batches a worker took are its own until done.
    for (const std::unique_ptr<Batch>& batch : m_order) {
        Batch& each = *batch;
        m_done.wait(hold, [&each] { return !each.taken || each.done; });
    }
    hold.unlock();
    for (std::unique_ptr<Batch>& batch : m_order) m_spare.push_back(std::move(batch));
    m_order.clear();
    m_nHeld = 0;
    if (m_filling) m_spare.push_back(std::move(m_filling));
}

void PackQueue::Work() {
    std::unique_ptr<Deflater> deflater;
    for (;;) {
        Batch* batch = nullptr;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            ++m_nFree;
            m_workDue.wait(
                hold, [&] { return m_stopping || !m_waiting.empty() || (m_bIdle && deflater); });
            --m_nFree;
            if (m_stopping) return;
            if (m_waiting.empty()) {
                deflater.reset();
                continue;
            }
            batch = m_waiting.front();
            m_waiting.pop_front();
            batch->taken = true;
        }
        try {
            if (!deflater) deflater = std::make_unique<Deflater>();
            batch->Pack(*deflater);
        } catch (...) {
            batch->failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            batch->done = true;
        }
        m_done.notify_one();
    }
}

}  // namespace quillan
