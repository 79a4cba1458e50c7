// A split by chapters in one pass over the source: a thread of its own reads
// the source ahead of the pieces being written, finds the chapters in each
// block and then hands the block on. The split learns where chapters start
// from it, waiting only for what the reader has not yet settled, while the
// other processor core writes the pieces.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Chapters.h"
#include "CutRule.h"
#include "SourceBlock.h"

namespace quillan {

// What the reader has settled so far: every heading and start before
// `settledTo` is in `chapters`, and all of them once the text has `ended`.
struct SettledChapters {
    const BookChapters& chapters;
    std::uint64_t settledTo;
    bool ended;
};

class ChapterScan final : public BlockSupply {
public:
    // Blocks read ahead and not yet taken, beyond which the reader waits for
    // the split (unless the split waits for it).
    static constexpr std::size_t kBlocksAhead = 6;

    // While the split waits for the reader, it asks the search's stop check
    // this often whether to stop.
    static constexpr std::chrono::milliseconds kStopCheckEvery{200};

    // Starts reading `source`, whose text is translated (not UTF-16), from
    // where it stands. The source is the reader's until Finish. The search's
    // stop check is the split's: asked on the split's thread, while it
    // waits; the reader stops within a block once the scan is destroyed.
    ChapterScan(TextReadStream& source, const HeadingSearch& search);
    // Stops the reader, if it still runs, and waits for it.
    ~ChapterScan();
    ChapterScan(const ChapterScan&) = delete;
    ChapterScan& operator=(const ChapterScan&) = delete;

    // Waits until `ready` says yes to what is settled, asking it again each
    // time more is. False when the reader had to stop handing blocks over
    // first, because as many as it may hold wait untaken: the blocks are
    // then dropped, and the reader only finds the chapters.
    bool WaitWithinReach(const std::function<bool(const SettledChapters&)>& ready);
    // Waits until `ready` says yes, however many blocks the reader holds
    // meanwhile.
    void Wait(const std::function<bool(const SettledChapters&)>& ready);

    // The blocks, in order, as ReadBlocks gives them (translated text).
    SourceBlock Next(BlockBuffers& buffers) override;

    // The last chapter start in (from, through], or 0 for none; waits until
    // the reader has settled them.
    std::uint64_t LastStartIn(std::uint64_t from, std::uint64_t through);

    // Waits for the reader to end, and returns all the chapters. The source
    // is the caller's again, at the end of the text.
    BookChapters Finish();

    // The most bytes of blocks that the reader has held at once for the
    // split: a few blocks ahead, or while the split waits, the text that the
    // search's longest run of headings spans.
    std::uint64_t MostBytesHeld();

private:
    struct ReadBlock {
        SourceBlock block;
        BlockBuffers buffers;
    };
    // Thrown inside the reader when the split no longer wants it.
    struct Stopped {};

    void Read(TextReadStream& source, HeadingSearch search);
    // Waits until the reader tells of a change, or for kStopCheckEvery, and
    // then asks the split whether to stop.
    void AwaitChange(std::unique_lock<std::mutex>& lock);
    // Buffers for the next block: free ones, or new ones while few are held.
    BlockBuffers TakeBuffers();
    bool Waits(std::unique_lock<std::mutex>& lock,
               const std::function<bool(const SettledChapters&)>& ready, bool withinReach);
    void RethrowFailure();
    // Puts the headings and starts handed over so far before those of
    // `book`, the rest of them.
    void AppendHandedOver(BookChapters& book);

    std::mutex m_mutex;
    std::condition_variable m_changed;  // for the split: more is read or settled
    std::condition_variable m_room;     // for the reader: it may read on
    // Shared with the reader, under m_mutex.
    BookChapters m_settled;  // the headings settled so far, and their starts
    std::uint64_t m_nSettledTo = 0;
    bool m_ended = false;
    std::atomic<bool> m_stop = false;  // set under m_mutex; read unlocked between searches too
    const StopCheck m_splitStopCheck;
    bool m_handingOver = true;
    bool m_splitWaits = false;  // the split waits for chapters: the reader may hold more
    std::deque<ReadBlock> m_ready;
    std::uint64_t m_nHeld = 0;  // bytes of the blocks in m_ready
    std::uint64_t m_nMostHeld = 0;
    std::vector<BlockBuffers> m_free;
    std::exception_ptr m_failure;
    std::thread m_reader;
};

// Pieces of `perPiece` chapters each, as ChapterCuts makes them, cut where
// the scan finds the chapters while the pieces are written.
class ChapterCountCut final : public CutRule {
public:
    ChapterCountCut(ChapterScan& scan, std::uint32_t perPiece)
        : m_scan(scan), m_counter(perPiece) {}

    // Waits, within the reader's reach, for the end of the first piece:
    // false when the text has no cut, or when the reader cannot hold the
    // text until the cut is found.
    bool FirstCutWithinReach();
    std::uint64_t SurelyReaches(std::uint64_t start, std::uint64_t from) override;
    std::uint64_t Aim(std::uint64_t start) override;

private:
    // Goes on through the starts settled so far; true once the next cut
    // (kRestOfText: none) is known.
    bool FindNextCut(const SettledChapters& settled);

    ChapterScan& m_scan;
    ChapterCounter m_counter;
    std::size_t m_nNextStart = 0;  // the first start not yet counted
    std::optional<std::uint64_t> m_nextCut;
};

}  // namespace quillan
