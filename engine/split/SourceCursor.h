// A cursor over the source's text, taken block by block: it owns the
// mapping between the bytes as stored and the text, copies the text from
// where it stands up to a given offset into a piece, and shows a cut rule
// the text around a cut, a block beyond the one it stands in if need be.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "CutRule.h"
#include "PieceWriter.h"
#include "SourceBlock.h"
#include "TextStream.h"

namespace quillan {

class SourceCursor final : public TextWindow {
public:
    // Takes the text of `source` from where it stands; `translate` as for
    // ReadSourceBlock. `listener` hears of every block taken.
    SourceCursor(TextReadStream& source, bool translate, BlockListener listener);
    // Takes the blocks that `supply` gives, from the text's start.
    SourceCursor(BlockSupply& supply, BlockListener listener);

    // The offset of the text not yet copied: where the current block's text
    // starts, and as much of it as has been copied.
    std::uint64_t At() const {
        const Slot& current = m_slots[m_nCurrent];
        return current.textStart + (current.block.text - m_nTextLeft);
    }
    // Whether any text is left from the cursor on.
    bool HasText();
    // Writes the text from the cursor up to `end`, or to the end of the
    // text if that comes first, to the piece that `pieces` has begun; then
    // ends the piece when `close` says so, handing its last text over with
    // the end.
    void CopyTo(std::uint64_t end, PieceWriter& pieces, bool close);

    // Any offset from the cursor on, up to a few blocks ahead of the block
    // it stands in; looking behind the cursor or further ahead is a fault of
    // the caller (std::logic_error).
    std::optional<std::uint8_t> ByteAt(std::uint64_t offset) override;

private:
    struct Slot {
        BlockBuffers buffers;  // as read, and expanded where it needs it
        SourceBlock block;
        std::uint64_t textStart = 0;  // offset of the block's first text
        // A place in the block: its first knownText bytes of text are held
        // by its first knownStored bytes. Looks at the text around a cut
        // start from the place found last.
        std::uint32_t knownText = 0;
        std::uint32_t knownStored = 0;
    };
    // The block the cursor stands in and up to four read ahead of it: at
    // least 512 KiB of text, as a block holds at least half its bytes.
    static constexpr std::size_t kSlots = 5;

    Slot& Ahead(std::size_t n) { return m_slots[(m_nCurrent + n) % kSlots]; }
    static std::uint32_t StoredLengthOfText(Slot& slot, std::uint32_t text);
    static std::uint8_t TextByte(Slot& slot, std::uint32_t index);
    void ReadInto(Slot& slot);
    // Moves to the next block; false when the text has ended.
    bool TakeNextBlock();
    // Writes the next `text` bytes of text of the current block.
    void WriteStretch(PieceWriter& pieces, std::uint32_t text, bool close);

    std::optional<ReadBlocks> m_read;  // blocks read as they are asked for, unless supplied
    BlockSupply& m_supply;
    const BlockListener m_listener;
    std::array<Slot, kSlots> m_slots;
    std::size_t m_nCurrent = 0;
    std::size_t m_nAhead = 0;       // blocks read beyond the current one
    std::uint64_t m_nTextRead = 0;  // text of all the blocks read
    bool m_readEnded = false;       // the end of the text has been read
    std::uint32_t m_nStart = 0;     // where the cursor stands in the current block, stored
    std::uint32_t m_nTextLeft = 0;  // bytes of text from there to the block's end
};

}  // namespace quillan
