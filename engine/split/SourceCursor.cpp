/*
 * Copies text from a supply of blocks into pieces, keeping two positions in step: one in stored
 * bytes, one in text. CopyTo asks HasText for a block with text left, and WriteStretch hands over
 * a stretch of it and moves both positions.
 */
#include "SourceCursor.h"

#include <algorithm>
#include <utility>

#include "LineEnds.h"

namespace quillan {

bool SourceCursor::TakeNextBlock() {
    if (m_readEnded) return false;
    m_nTextStart = m_nTextRead;
    m_block = m_supply.Next(m_buffers);
    m_nTextRead += m_block.text;
    m_nStart = 0;
    m_nTextLeft = m_block.text;
    if (m_block.count == 0) {
        m_readEnded = true;
        return false;
    }
    return true;
}

bool SourceCursor::HasText() {
    // Loops because a block may hold stored bytes and yet no text.
    while (m_nTextLeft == 0) {
        if (!TakeNextBlock()) return false;
    }
    return true;
}

void SourceCursor::CopyTo(std::uint64_t end, PieceWriter& pieces, bool close) {
    for (std::uint64_t at = At(); at < end && HasText(); at = At()) {
        const auto take =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(end - at, m_nTextLeft));
        const bool closing = close && take == end - at;
        WriteStretch(pieces, take, closing);
        if (closing) return;
    }
    // Reached when no text was left to hand over with the end, so the piece is still ended, with
    // an empty stretch.
    if (close) pieces.End({});
}

void SourceCursor::WriteStretch(PieceWriter& pieces, std::uint32_t text, bool close) {
    TextStretch stretch = TextStretch::OfText(m_block.bytes + m_nStart, text);
    if (m_block.crLf) {
        const std::uint32_t left = m_block.count - m_nStart;
        // Taking all the text left takes all the stored bytes left, which needs no search for line
        // ends.
        stretch.count = text == m_nTextLeft ? left
                                            : StoredLengthOfTextFromNearerEnd(stretch.bytes, left,
                                                                              m_nTextLeft, text);
        stretch.crLf = true;
    }
    if (close) {
        pieces.End(stretch);
    } else {
        pieces.Write(stretch);
    }
    m_nStart += stretch.count;
    m_nTextLeft -= text;
}

}  // namespace quillan
