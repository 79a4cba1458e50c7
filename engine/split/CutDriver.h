// The one loop that makes pieces out of a cut finder's answers. It reads the
// source block by block, feeds each block's text to the finder and holds the
// blocks until the finder says where the piece they belong to ends, then
// hands their text to the piece writer. A piece is begun only once the text
// surely has a cut, so that a text that fits one piece writes none. When the
// blocks held before the first cut is known pass the memory budget, the
// driver drops them, reads on for the finder alone until it has every cut,
// and then reads the source again to write the pieces by them: never more
// than two reads, and never more than the budget and one block held.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "CutFinder.h"
#include "PieceLabels.h"
#include "PieceWriter.h"
#include "Progress.h"
#include "SourceBlock.h"
#include "SplitPlan.h"
#include "TextStream.h"

namespace quillan {

// The source a driver reads and what it may hold of it.
struct DrivenSource {
    TextReadStream& stream;  // at its start; read as ReadSourceBlock reads it
    bool translate;
    std::uint64_t budget = kHeldTextBudget;
    Progress& progress;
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

// Writes the pieces that `finder` cuts the source's text into, with labels
// from `labels` if given.
DrivenPieces DrivePieces(const DrivenSource& source, CutFinder& finder, PieceWriter& pieces,
                         PieceLabels* labels = nullptr);

}  // namespace quillan
