#include "SourceCursor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "LineEnds.h"

namespace quillan {

namespace {

// Stored bytes are walked one text byte at a time between places this close;
// further apart, the scans of whole stretches are faster.
constexpr std::uint32_t kWalkLimit = 256;

}  // namespace

std::uint32_t SourceCursor::StoredLengthOfText(Slot& slot, std::uint32_t text) {
    const std::uint8_t* const stored = slot.block.bytes;
    const std::uint32_t count = slot.block.count;
    std::uint32_t& knownText = slot.knownText;
    std::uint32_t& knownStored = slot.knownStored;
    if (text + kWalkLimit < knownText || text > knownText + kWalkLimit) {
        knownText = text;
        knownStored = StoredLengthOfTextFromNearerEnd(stored, count, slot.block.text, text);
        return knownStored;
    }
    // A CR before an LF is no text of its own.
    for (; knownText < text; ++knownText) {
        const bool pair = stored[knownStored] == kCarriageReturn && knownStored + 1 < count &&
                          stored[knownStored + 1] == kLineFeed;
        knownStored += pair ? 2 : 1;
    }
    for (; knownText > text; --knownText) {
        const bool pair = stored[knownStored - 1] == kLineFeed && knownStored >= 2 &&
                          stored[knownStored - 2] == kCarriageReturn;
        knownStored -= pair ? 2 : 1;
    }
    return knownStored;
}

std::uint8_t SourceCursor::TextByte(Slot& slot, std::uint32_t index) {
    if (!slot.block.stored) return slot.block.bytes[index];
    // Of the stored bytes that hold the text up to and with this byte, the
    // last is the byte itself, or the LF of a CR LF pair that reads as LF.
    return slot.block.bytes[StoredLengthOfText(slot, index + 1) - 1];
}

SourceCursor::SourceCursor(TextReadStream& source, bool translate, BlockListener listener)
    : m_read(std::in_place, source, translate),
      m_supply(*m_read),
      m_listener(std::move(listener)) {}

SourceCursor::SourceCursor(BlockSupply& supply, BlockListener listener)
    : m_supply(supply), m_listener(std::move(listener)) {}

void SourceCursor::ReadInto(Slot& slot) {
    slot.block = m_supply.Next(slot.buffers);
    slot.knownText = slot.knownStored = 0;
    slot.textStart = m_nTextRead;
    m_nTextRead += slot.block.text;
    if (slot.block.count == 0) {
        m_readEnded = true;
        return;
    }
    if (m_listener) m_listener(slot.block.rawBytesRead);
}

bool SourceCursor::TakeNextBlock() {
    if (m_nAhead > 0) {
        m_nCurrent = (m_nCurrent + 1) % kSlots;
        --m_nAhead;
    } else {
        if (m_readEnded) return false;
        // The current block is used up: its buffer takes the next one, so
        // that a split that never looks ahead touches one buffer only.
        ReadInto(Ahead(0));
    }
    m_nStart = 0;
    m_nTextLeft = Ahead(0).block.text;
    return Ahead(0).block.count > 0;
}

bool SourceCursor::HasText() {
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
    if (close) pieces.End({});
}

void SourceCursor::WriteStretch(PieceWriter& pieces, std::uint32_t text, bool close) {
    const Slot& slot = Ahead(0);
    SourceText stretch = SourceText::OfText(slot.block.bytes + m_nStart, text);
    if (slot.block.stored) {
        const std::uint32_t left = slot.block.count - m_nStart;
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

std::optional<std::uint8_t> SourceCursor::ByteAt(std::uint64_t offset) {
    if (offset < At()) throw std::logic_error("a cut rule looked behind the text written");
    for (std::size_t n = 0;; ++n) {
        if (n > m_nAhead) {
            if (m_readEnded) return std::nullopt;
            if (m_nAhead + 1 == kSlots) throw std::logic_error("a cut rule looked too far ahead");
            ReadInto(Ahead(++m_nAhead));
        }
        Slot& slot = Ahead(n);
        if (offset < slot.textStart + slot.block.text) {
            const auto index = static_cast<std::uint32_t>(offset - slot.textStart);
            return TextByte(slot, index);
        }
    }
}

}  // namespace quillan
