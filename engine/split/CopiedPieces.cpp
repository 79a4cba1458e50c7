/*
 * Passes held text on to the piece writer, resuming on each call where the last one stopped,
 * because the current piece's start and state are kept between calls. Feed finishes pieces whose
 * ends are known through ToEnd, several in one call if it can. Otherwise it writes only text that
 * is both settled and held, then asks for more.
 */
#include "CopiedPieces.h"

#include <algorithm>
#include <stdexcept>

#include "CutRule.h"

namespace quillan {

bool PieceFeed::Open(std::optional<std::uint64_t> end, bool endKnown) {
    if (m_begun) return true;
    PieceStart piece{m_nIndex, m_nStart, end, std::nullopt, endKnown};
    if (m_labels) piece.label = m_labels->Label(m_nIndex, m_nStart, end);
    m_begun = m_pieces.Begin(piece);
    return m_begun;
}

PieceFeed::Fed PieceFeed::ToEnd(std::uint64_t end, const CutsKnown& known) {
    if (end <= m_nStart) throw std::logic_error("a cut ended a piece before it began");
    const bool rest = end == kRestOfText;
    if (!Open(rest ? std::nullopt : std::optional(end), true)) return Fed::NotBegun;
    // With a cut at 500 and text held to 300, this writes up to 300 and leaves the cut queued, so
    // the next call meets the same end again.
    if (rest ? !known.textEnded : end > known.heldTo) {
        m_cursor.CopyTo(known.heldTo, m_pieces, false);
        return Fed::Wanting;
    }
    if (!rest) known.cuts.pop_front();
    m_cursor.CopyTo(end, m_pieces, true);
    m_inPiece = false;
    ++m_nIndex;
    return Fed::Finished;  // with this piece
}

PieceFeed::Fed PieceFeed::Feed(const CutsKnown& known) {
    for (;;) {
        if (!m_inPiece) {
            // The cursor takes no block that is not held.
            if (m_cursor.At() >= known.heldTo && !known.textEnded) return Fed::Wanting;
            if (!m_cursor.HasText()) return Fed::Finished;
            m_nStart = m_cursor.At();
            m_inPiece = true;
            m_begun = false;
        }
        if (!known.cuts.empty() || known.allCuts) {
            const Fed fed = ToEnd(known.cuts.empty() ? kRestOfText : known.cuts.front(), known);
            if (fed != Fed::Finished) return fed;
            continue;
        }
        // The end is not known yet: the text that surely belongs to the
        // piece is written meanwhile.
        const std::uint64_t reach = std::min(known.settledTo, known.heldTo);
        if (reach > m_cursor.At() && (!m_labels || m_labels->SettledBy(m_nStart, reach))) {
            // Begun without an end; when the cut turns up later, Open returns early and the piece
            // is not begun twice.
            if (!Open(std::nullopt, false)) return Fed::NotBegun;
            m_cursor.CopyTo(reach, m_pieces, false);
        }
        return Fed::Wanting;
    }
}

}  // namespace quillan
