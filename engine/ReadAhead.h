// Reads the source block by block on a second thread while the split writes
// the pieces, so that reading and scanning the source overlap writing. The
// blocks come out in the order of the file; a failed read comes out in the
// place of the block it would have filled, so the split meets it where it
// would have met it reading by itself.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "TextStream.h"

namespace quillan {

struct SourceBlock {
    std::uint8_t* bytes = nullptr;
    std::uint32_t count = 0;  // 0: the text has ended
    std::uint32_t text = 0;   // bytes of text in it
    // The bytes are the file's as stored and every LF among them follows a
    // CR, so that they are exactly what writing their text gives; otherwise
    // they are the text itself.
    bool stored = false;
    std::uint64_t rawBytesRead = 0;  // of the file, up to this block's end
    // In a stored block, the first place inside it where the text read so
    // far reaches a multiple of the cut size: cutText bytes of its text,
    // held by its first cutStored bytes. cutText is 0 when there is none.
    std::uint32_t cutText = 0;
    std::uint32_t cutStored = 0;
};

class ReadAhead {
public:
    // Starts reading `source` in blocks of `blockSize`; `translate` is false
    // for a source whose bytes are copied as they are (UTF-16). With a
    // `cutEvery`, stored blocks tell where the text reaches its multiples
    // (where the split cuts pieces), found here, while the block is fresh in
    // this thread's caches. The source must not be used elsewhere until the
    // object is gone.
    ReadAhead(TextReadStream& source, std::uint32_t blockSize, bool translate,
              std::uint64_t cutEvery = 0);
    // Stops the reading and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next block, valid until the next call; the previous block's buffer
    // goes back to the reader. Raises what the read of this block raised.
    const SourceBlock& Next();

private:
    static constexpr std::size_t kSlots = 8;
    struct Slot {
        std::unique_ptr<std::uint8_t[]> buffer;
        SourceBlock block;
        std::exception_ptr failure;
    };

    void ReadBlocks();
    // Fills `slot` with the next block; false when it is the last one.
    bool Fill(Slot& slot);
    void FindCut(SourceBlock& block) const;
    const SourceBlock& Take(Slot& slot);
    // Slots filled or in use by the split; under the mutex.
    std::size_t SlotsInUse() const { return m_nReady + (m_holding ? 1 : 0); }

    TextReadStream& m_source;
    const std::uint32_t m_nBlockSize;
    const bool m_translate;
    const std::uint64_t m_nCutEvery;
    std::uint64_t m_nTextBefore = 0;  // text of the blocks before the one filled
    std::array<Slot, kSlots> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_nFillAt = 0;  // the slot the reader fills next
    std::size_t m_nTakeAt = 0;  // the slot handed out next
    std::size_t m_nReady = 0;   // filled and not yet handed out
    bool m_holding = false;     // a slot is handed out and in use
    bool m_stop = false;
    bool m_readerWaiting = false;  // for a free slot
    bool m_splitWaiting = false;   // for a filled slot
    bool m_lastTaken = false;      // the end or a failure was handed out
    std::thread m_reader;          // last: started once everything else is set
};

}  // namespace quillan
