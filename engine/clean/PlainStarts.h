// Whether the first character of a line lets the cleaner pass the line on
// without reading it: no white space, nothing that may begin a heading.
// Books begin most lines with a few hundred characters, so what each one
// is is worked out once, at its first line, and then known by its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BookCharacters.h"
#include "TextEncoding.h"

namespace quillan {

// A line's first character (after its indent) that no built-in heading,
// nor the brackets and numerals one may begin with, starts with.
bool BeginsPlainLine(char32_t first);

class PlainStarts {
public:
    PlainStarts(TextEncoding encoding, CodePoints& codePoints);

    // The character at `bytes` (`available` of them, at least 2) is no white
    // space and begins a plain line; false: it does not, or it is one this
    // does not know (UTF-16, four bytes of GB18030, no character).
    bool PlainAt(const std::uint8_t* bytes, std::size_t available);

private:
    enum class Kind : std::uint8_t { Unknown, Plain, Other };
    Kind Judged(const std::uint8_t* bytes, std::size_t available);

    const TextEncoding m_encoding;
    CodePoints& m_codePoints;
    // By the two bytes of a character of GB18030 or Big5 (an ASCII one's
    // first byte with any second), or by a UTF-8 character's code point.
    std::vector<Kind> m_kinds;
};

}  // namespace quillan
