// What a text in GB18030 or Big5 holds at a place, told from the two bytes
// there alone by one look into a table: made at compile time from the
// encodings' byte rules, and from the characters that make up a large share
// of any Chinese text (in their simplified and traditional forms, with the
// punctuation of Chinese prose; text decoded in the wrong encoding is made of
// rare characters instead). A text is so scored as Chinese as it is stored,
// without being converted.
#pragma once

#include <array>
#include <cstdint>

#include "TextEncoding.h"

namespace quillan {

enum class PairReading : std::uint8_t {
    SingleByte,  // a valid character of one byte (ASCII)
    Invalid,     // a byte that starts no character
    Rare,        // a valid two-byte character, not a common one
    Common,      // a common Chinese character (two bytes)
    Longer,      // GB18030 only: a four-byte character may start here
};
inline constexpr std::size_t kPairReadings = 5;

// The reading of every two bytes lead << 8 | next, in GB18030 or in Big5
// (`encoding` one of them).
using PairReadings = std::array<PairReading, 0x10000>;
const PairReadings& PairReadingsOf(TextEncoding encoding);

}  // namespace quillan
