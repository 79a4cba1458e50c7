// Tells which encoding a book is in when the user does not say: a
// byte-order mark decides; else UTF-8 with at most one bad byte in a hundred
// characters is UTF-8; else GB18030 or Big5, whichever reads as Chinese
// text, with uchardet to break a tie.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ByteOrderMark.h"
#include "TextEncoding.h"

namespace quillan {

// The encoding of a text of which `samples` are stretches, the first at its
// start (the start, the middle and the end of a large one, or the whole of a
// small one); nothing when none fits.
std::optional<TextEncoding> DetectEncoding(
    const std::vector<std::span<const std::uint8_t>>& samples);

// The encoding that a byte-order mark names; nothing for no mark.
std::optional<TextEncoding> EncodingOfMark(ByteOrderMark mark);

}  // namespace quillan
