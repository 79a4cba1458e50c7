// A cursor over the source's text, taken block by block: it owns the
// mapping between the bytes as stored and the text, and copies the text
// from where it stands up to a given offset into a piece.
#pragma once

#include <cstdint>

#include "PieceWriter.h"
#include "SourceBlock.h"

namespace quillan {

class SourceCursor final {
public:
    // Takes the blocks that `supply` gives, from the text's start.
    explicit SourceCursor(BlockSupply& supply) : m_supply(supply) {}

    // The offset of the text not yet copied: where the current block's text
    // starts, and as much of it as has been copied.
    std::uint64_t At() const { return m_nTextStart + (m_block.text - m_nTextLeft); }
    // Whether any text is left from the cursor on.
    bool HasText();
    // Writes the text from the cursor up to `end`, or to the end of the
    // text if that comes first, to the piece that `pieces` has begun; then
    // ends the piece when `close` says so, handing its last text over with
    // the end.
    void CopyTo(std::uint64_t end, PieceWriter& pieces, bool close);

private:
    // Moves to the next block; false when the text has ended.
    bool TakeNextBlock();
    // Writes the next `text` bytes of text of the current block.
    void WriteStretch(PieceWriter& pieces, std::uint32_t text, bool close);

    BlockSupply& m_supply;
    BlockBuffers m_buffers;  // as read, and expanded where it needs it
    SourceBlock m_block;
    std::uint64_t m_nTextStart = 0;  // offset of the current block's first text
    std::uint64_t m_nTextRead = 0;   // text of all the blocks read
    bool m_readEnded = false;        // the end of the text has been read
    std::uint32_t m_nStart = 0;      // where the cursor stands in the current block, stored
    std::uint32_t m_nTextLeft = 0;   // bytes of text from there to the block's end
};

}  // namespace quillan
