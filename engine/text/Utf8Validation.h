// How much of a text is well-formed UTF-8, by the engine's rule
// (Utf8CharacterAt): looked at 32 bytes at a time where the processor has
// AVX2, as the line-end scans are (LineEnds.h), so that a UTF-8 book is
// checked at about the speed it is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

// The length of the longest start of [bytes, bytes + count) made of whole
// well-formed characters: all of it, or up to a byte that starts none or a
// character that the end cuts short.
std::size_t WellFormedUtf8Length(const std::uint8_t* bytes, std::size_t count);

// The same, a character at a time, whatever the processor: the rule the
// faster way must agree with.
std::size_t WellFormedUtf8LengthPlainly(const std::uint8_t* bytes, std::size_t count);

}  // namespace quillan
