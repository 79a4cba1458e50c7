/*
 * A ring of slots passes blocks from the reader thread to the caller of Next: ReadBlocks fills the
 * slot at m_nFillAt, Next hands out the one at m_nTakeAt, and the mutex guards the counters and
 * flags but not the bytes. A slot handed out counts as in use until the following call to Next, so
 * the reader cannot overwrite it. The end of the text and a failed read travel through the ring
 * like blocks, and the reader stops after either.
 */
#include "ReadAhead.h"

#include <system_error>

#include "LineEnds.h"

namespace quillan {

ReadAhead::ReadAhead(TextReadStream& source, std::uint32_t blockSize, bool translate,
                     std::uint64_t cutEvery)
    : m_source(source), m_nBlockSize(blockSize), m_translate(translate), m_nCutEvery(cutEvery) {
    for (Slot& slot : m_slots) {
        slot.buffer = std::make_unique_for_overwrite<std::uint8_t[]>(blockSize);
    }
    try {
        m_reader = std::thread(&ReadAhead::ReadBlocks, this);
    } catch (const std::system_error&) {
        // No second thread to be had: Next reads each block itself.
    }
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that the reader cannot miss it between testing its condition and
        // falling asleep.
        m_stop = true;
    }
    m_changed.notify_all();  // a reader waiting for a slot stops
    if (m_reader.joinable()) m_reader.join();
}

void ReadAhead::ReadBlocks() {
    for (bool more = true; more;) {
        Slot* slot = nullptr;
        {
            std::unique_lock lock(m_mutex);
            // When every slot is taken, the reader sleeps until half of them
            // are free again, so that the two threads wake each other seldom.
            if (SlotsInUse() == kSlots) {
                m_readerWaiting = true;
                m_changed.wait(lock, [this] { return m_stop || SlotsInUse() <= kSlots / 2; });
                m_readerWaiting = false;
            }
            if (m_stop) return;
            slot = &m_slots[m_nFillAt];
        }
        // Runs without the mutex: the slot is not in m_nReady yet, so Next cannot hand it out half
        // filled.
        more = Fill(*slot);
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            m_nFillAt = (m_nFillAt + 1) % kSlots;
            ++m_nReady;
            wake = m_splitWaiting;
        }
        if (wake) m_changed.notify_all();
    }
}

bool ReadAhead::Fill(Slot& slot) {
    SourceBlock& block = slot.block;
    slot.failure = nullptr;
    try {
        block.bytes = slot.buffer.get();
        block.count = block.text = m_source.ReadStored(block.bytes, m_nBlockSize);
        block.stored = false;
        block.rawBytesRead = m_source.RawBytesConsumed();
        if (m_translate && block.count > 0) {
            const LineFeedCount feeds = CountLineFeeds(block.bytes, block.count);
            if (feeds.anyWithoutCarriageReturn) {
                block.count = block.text = FoldLineEnds(block.bytes, block.count);
            } else {
                block.stored = true;
                // A CR LF pair counts as one byte of text: 100 stored bytes with 4 line feeds hold
                // 96.
                block.text = block.count - feeds.lineFeeds;
            }
        }
        FindCut(block);
        m_nTextBefore += block.text;
        return block.count > 0;
    } catch (...) {
        slot.failure = std::current_exception();
        return false;
    }
}

void ReadAhead::FindCut(SourceBlock& block) const {
    block.cutText = block.cutStored = 0;
    if (!block.stored || m_nCutEvery == 0) return;
    // The next multiple strictly after the text already read: with cuts every 1000 and 2500 bytes
    // before, the cut is 3000 and cutText 500. A block that starts exactly at 2000 also looks for
    // 3000, so a cut found is never 0 bytes in.
    const std::uint64_t cut = (m_nTextBefore / m_nCutEvery + 1) * m_nCutEvery;
    if (cut >= m_nTextBefore + block.text) return;
    block.cutText = static_cast<std::uint32_t>(cut - m_nTextBefore);
    block.cutStored =
        StoredLengthOfTextFromNearerEnd(block.bytes, block.count, block.text, block.cutText);
}

const SourceBlock& ReadAhead::Take(Slot& slot) {
    // Set before the rethrow, since a later Next would otherwise wait for a reader that has
    // stopped.
    if (slot.failure || slot.block.count == 0) m_lastTaken = true;
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.block;
}

const SourceBlock& ReadAhead::Next() {
    if (!m_reader.joinable()) {
        if (!m_lastTaken) Fill(m_slots[0]);
        return Take(m_slots[0]);
    }
    std::unique_lock lock(m_mutex);
    // After the end, the end again.
    if (m_lastTaken) return m_slots[(m_nTakeAt + kSlots - 1) % kSlots].block;
    if (m_holding) {
        m_holding = false;
        if (m_readerWaiting && SlotsInUse() <= kSlots / 2) m_changed.notify_all();
    }
    if (m_nReady == 0) {
        m_splitWaiting = true;
        m_changed.wait(lock, [this] { return m_nReady > 0; });
        m_splitWaiting = false;
    }
    Slot& slot = m_slots[m_nTakeAt];
    m_nTakeAt = (m_nTakeAt + 1) % kSlots;
    --m_nReady;
    m_holding = true;
    lock.unlock();
    return Take(slot);
}

}  // namespace quillan
