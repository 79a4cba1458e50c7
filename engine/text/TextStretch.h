// A stretch of text as it lies in memory, in either of the two forms the
// split handles: the text itself, or the file's stored form of it. Reading,
// finding cuts and writing pass the same stretches, so they share this one
// description of them.
#pragma once

#include <cstdint>

namespace quillan {

// `text` bytes of text held by `count` bytes at `bytes`. With `crLf`, the
// bytes are the file's as stored, in which every LF follows a CR and the
// pair is one LF of text; otherwise they are the text itself. A stretch may
// end inside a character.
struct TextStretch {
    const std::uint8_t* bytes = nullptr;
    std::uint32_t count = 0;
    std::uint32_t text = 0;
    bool crLf = false;

    static TextStretch OfText(const void* text, std::uint32_t count) {
        return {static_cast<const std::uint8_t*>(text), count, count, false};
    }
    static TextStretch OfStored(const void* stored, std::uint32_t count, std::uint32_t text) {
        return {static_cast<const std::uint8_t*>(stored), count, text, true};
    }

    // The bytes that hold the first `first` bytes of the text.
    std::uint32_t BytesOfFirst(std::uint32_t first) const;
    // The bytes that hold all of the text but its last `last` bytes.
    std::uint32_t BytesOfAllBut(std::uint32_t last) const;
    // Drops the first `byteCount` bytes, which hold `textCount` bytes of text.
    void Skip(std::uint32_t byteCount, std::uint32_t textCount) {
        bytes += byteCount;
        count -= byteCount;
        text -= textCount;
    }
};

}  // namespace quillan
