/*
 * Runs a reader thread that finds the chapters block by block and queues each block, with its
 * buffers, for the split's thread. One mutex guards the queue and the settled chapters; m_changed
 * wakes the split and m_room wakes the reader. The split takes blocks through Next and asks about
 * chapters with predicates, which Waits tries again after each change. ChapterCountCut works that
 * way, counting settled starts until it knows the next cut.
 */
#include "ChapterScan.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quillan {

ChapterScan::ChapterScan(TextReadStream& source, const HeadingSearch& search)
    : m_splitStopCheck(search.stopCheck) {
    // The reader gets a copy of the search whose stop check looks at m_stop alone, so the caller's
    // check never runs on the reader's thread.
    HeadingSearch reader = search;
    reader.stopCheck = [this] {
        if (m_stop) throw Stopped{};
    };
    m_reader = std::thread(&ChapterScan::Read, this, std::ref(source), std::move(reader));
}

ChapterScan::~ChapterScan() {
    {
        // Setting m_stop under the mutex keeps the reader from missing it between testing its wait
        // condition and going to sleep.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    if (m_reader.joinable()) m_reader.join();
}

void ChapterScan::Read(TextReadStream& source, HeadingSearch search) {
    try {
        ChapterFinder finder(search);
        ReadBlocks blocks(source, true);
        std::uint64_t start = 0;
        BlockBuffers kept;  // reused once blocks are no longer handed over
        for (;;) {
            BlockBuffers buffers = kept.read ? std::move(kept) : TakeBuffers();
            const SourceBlock block = blocks.Next(buffers);
            if (block.count == 0) {
                BookChapters book = finder.Finish(start);
                const std::lock_guard lock(m_mutex);
                AppendHandedOver(book);
                m_settled = std::move(book);
                m_nSettledTo = UINT64_MAX;
                m_ended = true;
                m_changed.notify_all();
                return;
            }
            finder.Take(start, block.bytes, block.count, block.stored);
            start += block.text;
            const std::uint64_t settledTo = finder.Settle();
            std::unique_lock lock(m_mutex);
            // The finder keeps only what it has yet to settle.
            finder.HandOver(m_settled.headings, m_settled.starts);
            const BookChapters& found = finder.Found();
            if (m_settled.frontLines.size() != found.frontLines.size()) {
                m_settled.frontLines = found.frontLines;
            }
            m_settled.frontMatter = found.frontMatter;
            m_nSettledTo = settledTo;
            if (m_handingOver) {
                m_ready.push_back({block, std::move(buffers)});
                m_nHeld += block.count;
                m_nMostHeld = std::max(m_nMostHeld, m_nHeld);
            } else {
                kept = std::move(buffers);
            }
            m_changed.notify_all();
            // Far enough ahead, the reader waits until the split has taken
            // half the blocks, unless the split waits for what it has yet to
            // settle.
            if (m_handingOver && m_ready.size() >= kBlocksAhead) {
                // The gap between the two limits keeps the threads from waking each other at every
                // block: the reader stops with 6 blocks queued and goes on at 3.
                m_room.wait(lock, [this] {
                    return m_stop || !m_handingOver || m_splitWaits ||
                           m_ready.size() <= kBlocksAhead / 2;
                });
            }
            if (m_stop) throw Stopped{};
        }
    } catch (const Stopped&) {
    } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept for
        // RethrowFailure to throw on the split's thread.
        const std::lock_guard lock(m_mutex);
        m_failure = std::current_exception();
        m_changed.notify_all();
    }
}

// Needs m_mutex held. The order matters: ChapterCountCut keeps an index into the starts, which
// stays right only if those already handed over remain in front.
void ChapterScan::AppendHandedOver(BookChapters& book) {
    std::deque<Heading> headings = std::move(m_settled.headings);
    headings.insert(headings.end(), std::make_move_iterator(book.headings.begin()),
                    std::make_move_iterator(book.headings.end()));
    book.headings = std::move(headings);
    std::deque<ChapterStart> starts = std::move(m_settled.starts);
    starts.insert(starts.end(), book.starts.begin(), book.starts.end());
    book.starts = std::move(starts);
}

BlockBuffers ChapterScan::TakeBuffers() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_free.empty()) {
            BlockBuffers buffers = std::move(m_free.back());
            m_free.pop_back();
            return buffers;
        }
    }
    return {};  // ReadBlocks makes them
}

SourceBlock ChapterScan::Next(BlockBuffers& buffers) {
    std::unique_lock lock(m_mutex);
    while (m_ready.empty() && !m_ended && !m_failure && m_handingOver) AwaitChange(lock);
    // A failed read ends the blocks where it happened.
    if (m_ready.empty()) RethrowFailure();
    if (m_ready.empty()) {
        if (!m_handingOver) throw std::logic_error("a block was asked for after they were dropped");
        return {};
    }
    ReadBlock read = std::move(m_ready.front());
    m_ready.pop_front();
    m_nHeld -= read.block.count;
    // The buffers of the caller's previous block go back to the reader for reuse, so that block's
    // bytes must not be used after this call.
    if (buffers.read) m_free.push_back(std::move(buffers));
    buffers = std::move(read.buffers);
    if (m_ready.size() == kBlocksAhead / 2) m_room.notify_one();
    return read.block;
}

bool ChapterScan::WaitWithinReach(const std::function<bool(const SettledChapters&)>& ready) {
    std::unique_lock lock(m_mutex);
    return Waits(lock, ready, true);
}

void ChapterScan::Wait(const std::function<bool(const SettledChapters&)>& ready) {
    std::unique_lock lock(m_mutex);
    Waits(lock, ready, false);
}

// `ready` runs with m_mutex held, so it must not call the scan's locking methods. It is asked
// before a failure is looked at, so an answer already settled still counts; once the text has
// ended, its answer is final, even a no.
bool ChapterScan::Waits(std::unique_lock<std::mutex>& lock,
                        const std::function<bool(const SettledChapters&)>& ready,
                        bool withinReach) {
    bool done = false;
    for (;;) {
        done = ready({m_settled, m_nSettledTo, m_ended});
        if (done || m_ended) break;
        RethrowFailure();
        if (withinReach && m_ready.size() >= kBlocksAhead) {
            m_handingOver = false;
            m_ready.clear();
            m_nHeld = 0;
            m_free.clear();
            m_room.notify_all();
            return false;
        }
        // Without this both threads could wait for good: the reader for room in the queue, the
        // split for chapters that only the reader can settle.
        if (!withinReach && !m_splitWaits) {
            m_splitWaits = true;
            m_room.notify_all();
        }
        AwaitChange(lock);
    }
    m_splitWaits = false;
    return done;
}

std::uint64_t ChapterScan::LastStartIn(std::uint64_t from, std::uint64_t through) {
    std::uint64_t last = 0;
    Wait([&](const SettledChapters& settled) {
        // A start exactly at `through` counts, so the reader must have settled past it. With
        // starts at 100, 250 and 400, the range (100, 300] gives 250 and (250, 300] gives 0.
        if (!settled.ended && settled.settledTo <= through) return false;
        const std::deque<ChapterStart>& starts = settled.chapters.starts;
        const auto after = std::upper_bound(
            starts.begin(), starts.end(), through,
            [](std::uint64_t at, const ChapterStart& start) { return at < start.offset; });
        if (after != starts.begin() && (after - 1)->offset > from) last = (after - 1)->offset;
        return true;
    });
    return last;
}

BookChapters ChapterScan::Finish() {
    {
        std::unique_lock lock(m_mutex);
        // Lets the reader run to the end of the text with a full queue, since nobody takes blocks
        // during this wait.
        m_splitWaits = true;
        m_room.notify_all();
        while (!m_ended && !m_failure) AwaitChange(lock);
        RethrowFailure();
    }
    // Once the reader is joined no other thread touches m_settled, so it can be moved out without
    // the lock.
    m_reader.join();
    return std::move(m_settled);
}

std::uint64_t ChapterScan::MostBytesHeld() {
    const std::lock_guard lock(m_mutex);
    return m_nMostHeld;
}

// The stop check runs only when 200 ms pass without a change, and unlocked, so that the reader can
// go on meanwhile. Returning proves nothing about the state, so callers test their condition
// again.
void ChapterScan::AwaitChange(std::unique_lock<std::mutex>& lock) {
    if (m_changed.wait_for(lock, kStopCheckEvery) == std::cv_status::no_timeout) return;
    if (!m_splitStopCheck) return;
    lock.unlock();
    m_splitStopCheck();
    lock.lock();
}

void ChapterScan::RethrowFailure() {
    if (m_failure) std::rethrow_exception(m_failure);
}

// m_nextCut holds a cut found but not yet used, so asking again neither counts a start twice nor
// skips a cut. m_nNextStart resumes where the last call ran out of starts.
bool ChapterCountCut::FindNextCut(const SettledChapters& settled) {
    if (m_nextCut) return true;
    const std::deque<ChapterStart>& starts = settled.chapters.starts;
    while (m_nNextStart < starts.size()) {
        const ChapterStart& start = starts[m_nNextStart++];
        if (m_counter.CutsAt(start, settled.chapters.frontMatter)) {
            m_nextCut = start.offset;
            return true;
        }
    }
    if (settled.ended) m_nextCut = kRestOfText;
    return settled.ended;
}

// The cut found stays in m_nextCut, so the first Aim returns it without searching again.
bool ChapterCountCut::FirstCutWithinReach() {
    const bool found = m_scan.WaitWithinReach(
        [this](const SettledChapters& settled) { return FindNextCut(settled); });
    return found && *m_nextCut != kRestOfText;
}

// With `from` at 5000 and the text settled to 4096 it waits; once settled to 8192 with no cut
// found, it answers 8192. If the next cut is known, the answer is `from` itself.
std::uint64_t ChapterCountCut::SurelyReaches(std::uint64_t /*start*/, std::uint64_t from) {
    std::uint64_t reach = from;
    m_scan.Wait([&](const SettledChapters& settled) {
        if (FindNextCut(settled)) return true;
        if (settled.settledTo <= from) return false;
        reach = settled.settledTo;
        return true;
    });
    return reach;
}

std::uint64_t ChapterCountCut::Aim(std::uint64_t /*start*/) {
    m_scan.Wait([this](const SettledChapters& settled) { return FindNextCut(settled); });
    const std::uint64_t cut = *m_nextCut;
    m_nextCut.reset();
    return cut;
}

}  // namespace quillan
