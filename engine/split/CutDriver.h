// The one loop that makes pieces out of a cut finder's answers. It reads the
// source block by block, feeds each block's text to the finder and holds the
// blocks until the finder says where the piece they belong to ends, then
// pushes their text to the piece writer (CopiedPieces.h): the writer never
// asks it for text. A piece is begun only once the text
// surely has a cut, so that a text that fits one piece writes none. When the
// blocks held before the first cut is known pass the memory budget, the
// driver drops them, reads on for the finder alone until it has every cut,
// and then reads the source again to write the pieces by them: never more
// than two reads, and never more than the budget and one block held. It
// may read and feed the finder on a second thread while it writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Chapters.h"
#include "CutFinder.h"
#include "PieceLabels.h"
#include "PieceWriter.h"
#include "Progress.h"
#include "SourceBlock.h"
#include "SplitPlan.h"
#include "TextStream.h"

namespace quillan {

// A finder fed on a thread of its own is stopped through this, not through
// the split's observer, which is asked only on the split's thread: its
// stop checks (a heading search's) ask Check().
class ReadAheadStop {
public:
    struct Stopped {};  // thrown on the reading thread to stop it
    StopCheck Check() {
        return [this] {
            if (m_stop.load(std::memory_order_relaxed)) throw Stopped{};
        };
    }
    void Stop() { m_stop.store(true, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_stop = false;
};

// The source a driver reads and what it may hold of it.
struct DrivenSource {
    TextReadStream& stream;  // at its start; read as ReadSourceBlock reads it
    bool translate;
    std::uint64_t budget = kHeldTextBudget;
    Progress& progress;
    // Given: the finder is fed on a thread of its own, a few blocks ahead of
    // the pieces, while this one writes them (for a finder whose work pays
    // for it, the chapters'); the finder is the reading thread's until the
    // driver is done, and its stop checks ask this.
    ReadAheadStop* readAhead = nullptr;
};

// The most that one block of the source holds: its bytes as read and, for
// one expanded with a CR before every LF, its expansion.
inline constexpr std::uint64_t kMostHeldOfABlock = kSourceBlockSize + kExpandedBlockSize;

struct DrivenPieces {
    enum class Outcome {
        Written,
        NoText,         // the source has no text
        NoCut,          // the text fits one piece; nothing was written
        PieceNotBegun,  // a piece could not be had
    };
    Outcome outcome = Outcome::Written;
    std::uint32_t pieces = 0;    // begun
    std::uint32_t reads = 1;     // of the source
    std::uint64_t mostHeld = 0;  // bytes held at most: blocks, and the finder's own
};

// A first pass: reads the source for `finder` alone, until it has every cut
// or the text ends, and puts the source back at its start for the pass that
// writes; the next pass's progress begins.
void RecordPass(const DrivenSource& source, CutFinder& finder);

// Writes the pieces that `finder` cuts the source's text into, with labels
// from `labels` if given.
DrivenPieces DrivePieces(const DrivenSource& source, CutFinder& finder, PieceWriter& pieces,
                         PieceLabels* labels = nullptr);

}  // namespace quillan
