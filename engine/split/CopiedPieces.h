// The pieces of the text the driver holds, handed to a piece writer as the
// driver learns where they end: it pushes what it has read and what the
// finder knows, and the feed writes whatever of the held text that settles,
// then waits for the next block. It never reads the source.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "PieceLabels.h"
#include "PieceWriter.h"
#include "SourceCursor.h"

namespace quillan {

// What the driver knows when it hands the pieces the text it holds.
struct CutsKnown {
    std::deque<std::uint64_t>& cuts;  // found and not yet taken, in order; the feed takes them
    bool allCuts;                     // no cut beyond those found will come
    // While the next cut is not known: the text that surely belongs to the
    // piece whose end is sought.
    std::uint64_t settledTo;
    std::uint64_t heldTo;  // the text read so far, which the cursor's supply holds
    bool textEnded;        // the text has ended: every block of it is held or taken
};

class PieceFeed {
public:
    // Writes the pieces from the blocks that `cursor` takes (all held: its
    // supply never reads), labelled by `labels` if given.
    PieceFeed(SourceCursor& cursor, PieceWriter& pieces, PieceLabels* labels)
        : m_cursor(cursor), m_pieces(pieces), m_labels(labels) {}

    enum class Fed {
        Wanting,   // more text is needed
        Finished,  // the text has ended and every piece is written
        NotBegun,  // a piece could not be had
    };
    // Writes what `known` settles of the text held. A piece is begun when
    // its first text is due, or its end is known; a labelled one once its
    // end is known or its label is settled without it.
    Fed Feed(const CutsKnown& known);
    std::uint32_t Begun() const { return m_nIndex; }

private:
    // Begins the current piece unless it is begun.
    bool Open(std::optional<std::uint64_t> end, bool endKnown);
    // The current piece ends at `end` (kRestOfText: with the text).
    Fed ToEnd(std::uint64_t end, const CutsKnown& known);

    SourceCursor& m_cursor;
    PieceWriter& m_pieces;
    PieceLabels* const m_labels;
    std::uint32_t m_nIndex = 0;  // of the current piece; pieces begun before it
    bool m_inPiece = false;
    bool m_begun = false;
    std::uint64_t m_nStart = 0;
};

}  // namespace quillan
