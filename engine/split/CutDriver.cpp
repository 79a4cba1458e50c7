#include "CutDriver.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "CopiedPieces.h"
#include "LineEnds.h"
#include "SourceCursor.h"

namespace quillan {

namespace {

// The blocks of the source, read for the finder and held for the pieces,
// or, once the finder has every cut, read for the pieces alone.
class CutDriver final : public BlockSupply {
public:
    CutDriver(const DrivenSource& source, CutFinder& finder)
        : m_source(source),
          m_read(source.stream, source.translate),
          m_finder(finder),
          m_listener(source.progress.Listener()) {}

    // Reads until the first piece may begin: true once the text surely has
    // a cut, false when it ends with none.
    bool FirstCutSure();
    SourceBlock Next(BlockBuffers& buffers) override;
    // Reads a block for the finder, held for the pieces; false once the
    // text has ended.
    bool ReadAhead();
    bool TextEnded() const { return m_finderEnded; }
    std::uint32_t Reads() const { return m_nReads; }
    std::uint64_t MostHeld() const { return m_nMostHeld; }

private:
    struct HeldBlock {
        SourceBlock block;
        BlockBuffers buffers;
        std::uint64_t held;  // bytes of the buffers in use
    };

    // Gives the finder the text of `block`.
    void Feed(const SourceBlock& block, const BlockBuffers& buffers);
    void EndText();
    // The blocks held passed the budget: reads on for the finder alone until
    // it has every cut, and starts the source again for the pieces, from the
    // first text not yet handed to them.
    void FindCutsFirst();
    // The next block of the current read, fed to the finder; a block of no
    // bytes once the text has ended.
    SourceBlock ReadBlock(BlockBuffers& buffers);
    BlockBuffers FreeBuffers();

    const DrivenSource& m_source;
    ReadBlocks m_read;
    CutFinder& m_finder;
    const BlockListener m_listener;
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
    bool m_readEnded = false;    // the current read of the source has ended
    bool m_finderEnded = false;  // the finder has been told that the text ended
    std::uint32_t m_nReads = 1;
};

void CutDriver::Feed(const SourceBlock& block, const BlockBuffers& buffers) {
    if (m_finderEnded || m_finder.Done()) return;
    if (!block.stored) {
        m_finder.Take({block.bytes, block.text, block.text, false});
    } else if (block.bytes != buffers.read.get()) {
        // A block expanded with a CR before each LF keeps its text where it
        // was read.
        m_finder.Take({buffers.read.get(), block.text, block.text, false});
    } else {
        m_finder.Take({block.bytes, block.count, block.text, true});
    }
}

void CutDriver::EndText() {
    m_readEnded = true;
    if (m_finderEnded) return;
    m_finderEnded = true;
    if (!m_finder.Done()) m_finder.Took(0);
}

BlockBuffers CutDriver::FreeBuffers() {
    if (m_free.empty()) return {};
    BlockBuffers buffers = std::move(m_free.back());
    m_free.pop_back();
    return buffers;
}

SourceBlock CutDriver::ReadBlock(BlockBuffers& buffers) {
    const SourceBlock block = m_read.Next(buffers);
    if (block.count == 0) {
        EndText();
        return block;
    }
    m_listener(block.rawBytesRead);
    Feed(block, buffers);
    m_nRead += block.text;
    m_nMostHeld = std::max(m_nMostHeld, m_nHeld + block.count + m_finder.HeldBytes());
    return block;
}

bool CutDriver::ReadAhead() {
    if (m_readEnded) return false;
    if (m_holding && m_nHeld + m_finder.HeldBytes() >= m_source.budget) {
        FindCutsFirst();
        return false;
    }
    BlockBuffers buffers = FreeBuffers();
    const SourceBlock block = ReadBlock(buffers);
    if (block.count == 0) return false;
    if (!m_holding) {
        m_free.push_back(std::move(buffers));
        return true;
    }
    // An expanded block keeps its text where it was read, too.
    const std::uint64_t held = block.count + (block.bytes != buffers.read.get() ? block.text : 0);
    m_held.push_back({block, std::move(buffers), held});
    m_nHeld += held;
    m_nMostHeld = std::max(m_nMostHeld, m_nHeld + m_finder.HeldBytes());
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
    for (;;) {
        if (m_readEnded) return {};
        const std::uint64_t at = m_nRead;
        const SourceBlock block = ReadBlock(buffers);
        if (block.count == 0) return block;
        // Blocks end at the same places in every read of the source.
        if (m_nRead <= m_nSkipTo) continue;
        if (at < m_nSkipTo) throw std::logic_error("a second read of the source lost its place");
        m_nGiven = m_nRead;
        return block;
    }
}

bool CutDriver::FirstCutSure() {
    while (!m_finder.SurelyCuts() && !m_finderEnded && !(m_finder.Done() && m_finder.AnyText())) {
        ReadAhead();
    }
    m_writing = m_finder.SurelyCuts();
    return m_writing;
}

void CutDriver::FindCutsFirst() {
    m_holding = false;
    m_held.clear();
    m_free.clear();
    m_nHeld = 0;
    while (!m_finder.Done() && ReadAhead()) {
    }
    if (!m_writing && m_finder.Cuts().empty()) return;
    m_source.stream.Rewind();
    m_readEnded = false;
    m_nRead = 0;
    m_nSkipTo = m_nGiven;
    m_source.progress.AddPass();
    m_source.progress.BeginNextPass();
    ++m_nReads;
}

// Ends the pieces where the finder says, reading on through the driver
// until it knows; the text it has settled is written meanwhile.
class FoundCut final : public CutRule {
public:
    // A piece that is begun only once its end is known (one named after its
    // chapters) gets no text before.
    FoundCut(CutDriver& driver, CutFinder& finder, bool beginsAtItsEnd)
        : m_driver(driver), m_finder(finder), m_beginsAtItsEnd(beginsAtItsEnd) {}

    std::uint64_t SurelyReaches(std::uint64_t /*start*/, std::uint64_t from) override {
        if (m_beginsAtItsEnd) return from;
        for (;;) {
            if (NextCutKnown()) return from;
            const std::uint64_t settled = m_finder.SettledTo();
            if (settled > from) return settled;
            m_driver.ReadAhead();
        }
    }
    std::uint64_t Aim(std::uint64_t /*start*/) override {
        while (!NextCutKnown()) m_driver.ReadAhead();
        const std::vector<std::uint64_t>& cuts = m_finder.Cuts();
        return m_nNext < cuts.size() ? cuts[m_nNext++] : kRestOfText;
    }

private:
    bool NextCutKnown() const {
        return m_nNext < m_finder.Cuts().size() || m_finder.Done() || m_driver.TextEnded();
    }

    CutDriver& m_driver;
    CutFinder& m_finder;
    const bool m_beginsAtItsEnd;
    std::size_t m_nNext = 0;
};

}  // namespace

DrivenPieces DrivePieces(const DrivenSource& source, CutFinder& finder, PieceWriter& pieces,
                         PieceLabels* labels) {
    CutDriver driver(source, finder);
    DrivenPieces driven;
    if (!driver.FirstCutSure()) {
        driven.outcome =
            finder.AnyText() ? DrivenPieces::Outcome::NoCut : DrivenPieces::Outcome::NoText;
    } else {
        FoundCut rule(driver, finder, labels != nullptr);
        SourceCursor cursor(driver, nullptr);
        const std::optional<std::uint32_t> begun = WritePieces(cursor, rule, pieces, labels);
        if (!begun) driven.outcome = DrivenPieces::Outcome::PieceNotBegun;
        driven.pieces = begun.value_or(0);
    }
    driven.reads = driver.Reads();
    driven.mostHeld = driver.MostHeld();
    return driven;
}

}  // namespace quillan
