#include "CutDriver.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "CopiedPieces.h"
#include "SourceCursor.h"

namespace quillan {

namespace {

// What the driver knows of its finder's answers: asked of the finder after
// each block when it runs on the driver's thread, told with each block when
// it runs on a thread of its own.
struct FinderView {
    // The cuts found that no piece has taken yet: a book may have hundreds
    // of thousands, which the finder keeps already.
    std::deque<std::uint64_t> cuts;
    std::size_t cutsFound = 0;
    std::uint64_t settledTo = 0;
    std::uint64_t heldBytes = 0;
    bool done = false;
    bool surelyCuts = false;
    bool anyText = false;
    bool ended = false;  // the finder was told that the text ended
};

// What changed of a finder's answers since the cuts up to `known`.
struct FinderNews {
    std::vector<std::uint64_t> newCuts;
    FinderView view;  // but its cuts
};

FinderNews NewsOf(const CutFinder& finder, std::size_t known, bool ended) {
    FinderNews news;
    const std::vector<std::uint64_t>& cuts = finder.Cuts();
    news.newCuts.assign(cuts.begin() + static_cast<std::ptrdiff_t>(known), cuts.end());
    news.view = {{},
                 0,
                 finder.SettledTo(),
                 finder.HeldBytes(),
                 finder.Done(),
                 finder.SurelyCuts(),
                 finder.AnyText(),
                 ended};
    return news;
}

void Apply(FinderNews&& news, FinderView& view) {
    view.cuts.insert(view.cuts.end(), news.newCuts.begin(), news.newCuts.end());
    news.view.cuts = std::move(view.cuts);
    news.view.cutsFound = view.cutsFound + news.newCuts.size();
    view = std::move(news.view);
}

// Gives `finder` the text of `block`, unless it has every cut already.
void Feed(CutFinder& finder, const SourceBlock& block, const BlockBuffers& buffers) {
    if (finder.Done()) return;
    if (!block.crLf) {
        finder.Take(TextStretch::OfText(block.bytes, block.text));
    } else if (block.bytes != buffers.read.get()) {
        // A block expanded with a CR before each LF keeps its text where it
        // was read.
        finder.Take(TextStretch::OfText(buffers.read.get(), block.text));
    } else {
        finder.Take(TextStretch::OfStored(block.bytes, block.count, block.text));
    }
}

// Reads the next block into `buffers` and gives its text to `finder`, or
// tells it the text ended, unless it was told so before (`ended`); `news`
// gets what changed of its answers since the cuts up to `known`.
SourceBlock ReadAndFeed(ReadBlocks& read, CutFinder& finder, BlockBuffers& buffers, bool ended,
                        FinderNews& news, std::size_t known) {
    const SourceBlock block = read.Next(buffers);
    if (block.count == 0) {
        if (!ended && !finder.Done()) finder.Took(0);
    } else if (!ended) {
        Feed(finder, block, buffers);
    }
    news = NewsOf(finder, known, ended || block.count == 0);
    return block;
}

// Reads the blocks of the source and feeds them to the finder on a thread
// of its own, a few ahead of the driver, which takes each with the news of
// the finder's answers.
class BlocksAhead {
public:
    // Blocks read ahead and not yet taken, beyond which the reader waits.
    static constexpr std::size_t kBlocksAhead = 2;
    // While the driver waits for a block, it asks this often whether to stop.
    static constexpr std::chrono::milliseconds kStopCheckEvery{200};

    BlocksAhead(ReadBlocks& read, CutFinder& finder, ReadAheadStop& stop)
        : m_read(read), m_finder(finder), m_stop(stop), m_thread(&BlocksAhead::Run, this) {}
    // Stops the reader, if it still runs, and waits for it.
    ~BlocksAhead() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_stop.Stop();
        m_room.notify_all();
        m_thread.join();
    }
    BlocksAhead(const BlocksAhead&) = delete;
    BlocksAhead& operator=(const BlocksAhead&) = delete;

    // The next block, in `buffers` (whose old buffers the reader reuses),
    // and the news that came with it; asks `stopCheck` while it waits.
    SourceBlock Next(BlockBuffers& buffers, FinderView& view, const StopCheck& stopCheck) {
        std::unique_lock lock(m_mutex);
        while (m_ready.empty()) {
            if (!m_changed.wait_for(lock, kStopCheckEvery, [this] { return !m_ready.empty(); })) {
                lock.unlock();
                stopCheck();
                lock.lock();
            }
        }
        Item item = std::move(m_ready.front());
        m_ready.pop_front();
        if (buffers.read) m_free.push_back(std::move(buffers));
        lock.unlock();
        m_room.notify_one();
        if (item.failure) std::rethrow_exception(item.failure);
        buffers = std::move(item.buffers);
        Apply(std::move(item.news), view);
        return item.block;
    }

private:
    struct Item {
        SourceBlock block;
        BlockBuffers buffers;
        FinderNews news;
        std::exception_ptr failure;
    };

    void Run() {
        try {
            std::size_t known = 0;
            for (;;) {
                BlockBuffers buffers = TakeBuffers();
                FinderNews news;
                const SourceBlock block =
                    ReadAndFeed(m_read, m_finder, buffers, false, news, known);
                known += news.newCuts.size();
                if (!Hand({block, std::move(buffers), std::move(news), nullptr})) return;
                if (block.count == 0) return;
            }
        } catch (const ReadAheadStop::Stopped&) {
        } catch (...) {
            Hand({{}, {}, {}, std::current_exception()});
        }
    }

    // Waits for room, and hands the item over; false when the driver no
    // longer wants it.
    bool Hand(Item&& item) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_stopping || m_ready.size() < kBlocksAhead; });
        if (m_stopping) return false;
        m_ready.push_back(std::move(item));
        lock.unlock();
        m_changed.notify_one();
        return true;
    }

    BlockBuffers TakeBuffers() {
        const std::lock_guard lock(m_mutex);
        if (m_free.empty()) return {};  // ReadBlocks makes them
        BlockBuffers buffers = std::move(m_free.back());
        m_free.pop_back();
        return buffers;
    }

    ReadBlocks& m_read;
    CutFinder& m_finder;
    ReadAheadStop& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_changed;  // for the driver: a block is ready
    std::condition_variable m_room;     // for the reader: it may read on
    std::deque<Item> m_ready;
    std::vector<BlockBuffers> m_free;
    bool m_stopping = false;
    std::thread m_thread;  // last: it starts once the rest is made
};

// The blocks of the source, read for the finder and held for the pieces
// until they take them: the supply of the pieces' cursor, which gives only
// blocks held, and never reads.
class CutDriver final : public BlockSupply {
public:
    // A driver for a first pass (`forPieces` false) leaves its blocks as
    // text: no piece takes them.
    CutDriver(const DrivenSource& source, CutFinder& finder, bool forPieces = true)
        : m_source(source),
          m_read(source.stream, source.translate, forPieces),
          m_finder(finder),
          m_listener(source.progress.Listener()),
          m_stopper(source.progress.Stopper()),
          m_nBudget(BudgetFor(source)) {
        if (source.readAhead) m_ahead.emplace(m_read, finder, *source.readAhead);
    }

    // Reads until the first piece may begin: true once the text surely has
    // a cut, false when it ends with none.
    bool FirstCutSure();
    // The next block held; a block of no bytes once the text has ended.
    SourceBlock Next(BlockBuffers& buffers) override;
    // Writes the pieces: reads a block, feeds it to the finder and hands
    // the pieces what the finder settles, until the text ends. Returns how
    // many were begun, or nothing when a piece could not be had.
    std::optional<std::uint32_t> PushPieces(PieceWriter& pieces, PieceLabels* labels);
    // Reads a block for the finder, held for the pieces; false once the
    // text has ended.
    bool ReadAhead();
    // Reads for the finder alone until it has every cut or the text ends.
    void RecordAll();
    const FinderView& Finder() const { return m_view; }
    std::uint32_t Reads() const { return m_nReads; }
    std::uint64_t MostHeld() const { return m_nMostHeld; }

private:
    struct HeldBlock {
        SourceBlock block;
        BlockBuffers buffers;
        std::uint64_t held;  // bytes of the buffers in use
    };

    // The blocks held passed the budget: reads on for the finder alone until
    // it has every cut, and starts the source again for the pieces, from the
    // first text not yet handed to them.
    void FindCutsFirst();
    // The next block of the current read, fed to the finder; a block of no
    // bytes once the text has ended.
    SourceBlock ReadBlock(BlockBuffers& buffers);
    BlockBuffers FreeBuffers();

    // The blocks a reading thread holds ahead of the driver, and the one it
    // reads, come out of the budget.
    static std::uint64_t BudgetFor(const DrivenSource& source) {
        if (!source.readAhead) return source.budget;
        const std::uint64_t ahead = (BlocksAhead::kBlocksAhead + 1) * kMostHeldOfABlock;
        return source.budget - std::min(source.budget, ahead);
    }

    const DrivenSource& m_source;
    ReadBlocks m_read;
    CutFinder& m_finder;
    const BlockListener m_listener;
    const StopCheck m_stopper;  // asked while the reading thread is awaited
    const std::uint64_t m_nBudget;
    FinderView m_view;
    std::optional<BlocksAhead> m_ahead;  // the reading thread, while it reads
    std::deque<HeldBlock> m_held;
    std::vector<BlockBuffers> m_free;
    std::uint64_t m_nHeld = 0;
    std::uint64_t m_nMostHeld = 0;
    bool m_holding = true;
    bool m_writing = false;      // the first piece may be begun
    std::uint64_t m_nRead = 0;   // bytes of text read in the current read
    std::uint64_t m_nGiven = 0;  // bytes of text handed to the pieces
    // A second read skips the text handed to the pieces in the first.
    std::uint64_t m_nSkipTo = 0;
    bool m_readEnded = false;  // the current read of the source has ended
    std::uint32_t m_nReads = 1;
};

BlockBuffers CutDriver::FreeBuffers() {
    if (m_free.empty()) return {};
    BlockBuffers buffers = std::move(m_free.back());
    m_free.pop_back();
    return buffers;
}

SourceBlock CutDriver::ReadBlock(BlockBuffers& buffers) {
    SourceBlock block;
    if (m_ahead) {
        block = m_ahead->Next(buffers, m_view, m_stopper);
    } else {
        FinderNews news;
        block = ReadAndFeed(m_read, m_finder, buffers, m_view.ended, news, m_view.cutsFound);
        Apply(std::move(news), m_view);
    }
    if (block.count == 0) {
        m_readEnded = true;
        return block;
    }
    m_listener(block.rawBytesRead);
    m_nRead += block.text;
    m_nMostHeld = std::max(m_nMostHeld, m_nHeld + block.count + m_view.heldBytes);
    return block;
}

bool CutDriver::ReadAhead() {
    if (m_readEnded) return false;
    // A read of the source again has every cut: its blocks are taken as
    // they come.
    if (m_holding && m_nReads == 1 && m_nHeld + m_view.heldBytes >= m_nBudget) {
        FindCutsFirst();
        return false;
    }
    BlockBuffers buffers = FreeBuffers();
    const std::uint64_t at = m_nRead;
    const SourceBlock block = ReadBlock(buffers);
    if (block.count == 0) return false;
    // Blocks end at the same places in every read of the source; those the
    // pieces had in the read before are passed over.
    if (!m_holding || m_nRead <= m_nSkipTo) {
        m_free.push_back(std::move(buffers));
        return true;
    }
    if (at < m_nSkipTo) throw std::logic_error("a second read of the source lost its place");
    // An expanded block keeps its text where it was read, too.
    const std::uint64_t held = block.count + (block.bytes != buffers.read.get() ? block.text : 0);
    m_held.push_back({block, std::move(buffers), held});
    m_nHeld += held;
    m_nMostHeld = std::max(m_nMostHeld, m_nHeld + m_view.heldBytes);
    return true;
}

SourceBlock CutDriver::Next(BlockBuffers& buffers) {
    if (!m_held.empty()) {
        HeldBlock held = std::move(m_held.front());
        m_held.pop_front();
        m_nHeld -= held.held;
        if (buffers.read) m_free.push_back(std::move(buffers));
        buffers = std::move(held.buffers);
        m_nGiven += held.block.text;
        return held.block;
    }
    if (!m_readEnded) throw std::logic_error("the pieces asked for a block not read yet");
    return {};
}

std::optional<std::uint32_t> CutDriver::PushPieces(PieceWriter& pieces, PieceLabels* labels) {
    SourceCursor cursor(*this);
    PieceFeed feed(cursor, pieces, labels);
    for (bool ended = false;;) {
        const CutsKnown known{m_view.cuts, m_view.done || m_view.ended, m_view.settledTo, m_nRead,
                              m_readEnded};
        const PieceFeed::Fed fed = feed.Feed(known);
        if (fed == PieceFeed::Fed::NotBegun) return std::nullopt;
        if (fed == PieceFeed::Fed::Finished) return feed.Begun();
        if (ended) throw std::logic_error("the pieces want text after the text ended");
        ended = !ReadAhead() && m_readEnded;
    }
}

bool CutDriver::FirstCutSure() {
    while (!m_view.surelyCuts && !m_view.ended && !(m_view.done && m_view.anyText)) {
        ReadAhead();
    }
    m_writing = m_view.surelyCuts;
    return m_writing;
}

void CutDriver::RecordAll() {
    m_holding = false;
    m_held.clear();
    m_free.clear();
    m_nHeld = 0;
    while (!m_view.done && ReadAhead()) {
    }
}

void CutDriver::FindCutsFirst() {
    RecordAll();
    // The source is read again on this thread, the finder done.
    m_ahead.reset();
    if (!m_writing && m_view.cutsFound == 0) return;
    m_source.stream.Rewind();
    m_holding = true;
    m_readEnded = false;
    m_nRead = 0;
    m_nSkipTo = m_nGiven;
    m_source.progress.BeginNextPass();
    ++m_nReads;
}

}  // namespace

void RecordPass(const DrivenSource& source, CutFinder& finder) {
    if (source.readAhead) throw std::logic_error("a first pass reads on the split's thread");
    {
        CutDriver driver(source, finder, false);
        driver.RecordAll();
    }
    source.stream.Rewind();
    source.progress.BeginNextPass();
}

DrivenPieces DrivePieces(const DrivenSource& source, CutFinder& finder, PieceWriter& pieces,
                         PieceLabels* labels) {
    if (source.readAhead && labels) {
        throw std::logic_error("labels are worked out on the split's thread, from the finder");
    }
    CutDriver driver(source, finder);
    DrivenPieces driven;
    if (!driver.FirstCutSure()) {
        driven.outcome =
            driver.Finder().anyText ? DrivenPieces::Outcome::NoCut : DrivenPieces::Outcome::NoText;
    } else {
        const std::optional<std::uint32_t> begun = driver.PushPieces(pieces, labels);
        if (!begun) driven.outcome = DrivenPieces::Outcome::PieceNotBegun;
        driven.pieces = begun.value_or(0);
    }
    driven.reads = driver.Reads();
    driven.mostHeld = driver.MostHeld();
    return driven;
}

}  // namespace quillan
