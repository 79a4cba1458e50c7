// The code points of UTF-8 characters and back: read where a character's
// length is already known (Utf8CharacterAt of TextEncoding.h), and written
// into room the caller has, for loops that look at every character of a
// text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillan {

// The longest character of UTF-8, in bytes.
inline constexpr std::size_t kLongestUtf8Character = 4;

// The code point of the UTF-8 character of `length` bytes at `bytes`, its
// bytes not checked: a length other than 2, 3 or 4 reads the lead byte
// alone.
constexpr char32_t CodePointOfUtf8(const std::uint8_t* bytes, std::uint32_t length) {
    switch (length) {
        case 2:
            return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
        case 3:
            return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
        case 4:
            return (bytes[0] & 0x07u) << 18 | (bytes[1] & 0x3Fu) << 12 | (bytes[2] & 0x3Fu) << 6 |
                   (bytes[3] & 0x3Fu);
        default:
            return bytes[0];
    }
}

// Writes the UTF-8 of `c` at `out`, which has room for
// kLongestUtf8Character bytes; returns its length.
inline std::size_t PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The first bytes of UTF-8 text, at most `most` of them, ending at a
// character's end.
inline std::string_view Utf8Start(std::string_view utf8, std::size_t most) {
    if (utf8.size() <= most) return utf8;
    std::size_t end = most;
    while (end > 0 && (static_cast<std::uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}

}  // namespace quillan
