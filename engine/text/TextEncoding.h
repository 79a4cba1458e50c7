// The encodings a book comes in, and where their characters begin and end.
// Characters are found from the start of the text, or from any place where
// one certainly begins; a byte (or UTF-16 unit) that starts no character of
// the encoding is a character of its own, so every byte belongs to exactly
// one character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillan {

enum class TextEncoding { Gb18030, Big5, Utf8, Utf16Le, Utf16Be };

// The encoding the pieces are written in.
enum class PieceEncoding {
    Keep,          // the source's own bytes
    Utf8,          // UTF-8 without a byte-order mark
    Utf8WithMark,  // UTF-8 with EF BB BF opening every piece
    Gb18030,
};

// The encoding that a name on the command line means (case does not
// matter), or nothing for a name that is not known.
std::optional<TextEncoding> EncodingNamed(std::wstring_view name);
// The names EncodingNamed takes, as a user is told them.
inline constexpr std::wstring_view kEncodingNames =
    L"gb18030 (gbk, gb2312, cp936), big5 (cp950), "
    L"utf-8 (utf8), utf-16le, utf-16be";
// The encoding's name as the user is shown it: "GB18030", "UTF-8", ...
std::wstring_view EncodingDisplayName(TextEncoding encoding);

inline bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The longest character of any of these encodings, in bytes.
inline constexpr std::uint32_t kLongestCharacter = 4;

struct Character {
    std::uint32_t length;  // in bytes, at least 1
    bool valid;            // false: a byte or unit that starts no character
};

// The rules CharacterAt follows for GB18030, Big5 and UTF-8, each on its
// own, inline and constexpr, for loops that look at every character of a
// text and for tables made from them.

constexpr bool InByteRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
    return byte >= low && byte <= high;
}

constexpr Character Gb18030CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    if (!InByteRange(lead, 0x81, 0xFE) || available < 2) return {1, false};
    const std::uint8_t second = bytes[1];
    if (InByteRange(second, 0x30, 0x39)) {
        if (available >= 4 && InByteRange(bytes[2], 0x81, 0xFE) &&
            InByteRange(bytes[3], 0x30, 0x39)) {
            return {4, true};
        }
        return {1, false};
    }
    if (InByteRange(second, 0x40, 0x7E) || InByteRange(second, 0x80, 0xFE)) return {2, true};
    return {1, false};
}

constexpr Character Big5CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    if (!InByteRange(lead, 0x81, 0xFE) || available < 2) return {1, false};
    if (InByteRange(bytes[1], 0x40, 0x7E) || InByteRange(bytes[1], 0xA1, 0xFE)) return {2, true};
    return {1, false};
}

// A well-formed UTF-8 sequence: no overlong form, no surrogate, nothing
// beyond U+10FFFF.
constexpr Character Utf8CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    std::uint32_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;  // the allowed range of the second byte
    if (InByteRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InByteRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InByteRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    if (available < length || !InByteRange(bytes[1], low, high)) return {1, false};
    for (std::uint32_t at = 2; at < length; ++at) {
        if (!InByteRange(bytes[at], 0x80, 0xBF)) return {1, false};
    }
    return {length, true};
}

// The character that starts at `bytes`, of which `available` bytes (at least
// one) are there to see; a character that would need bytes beyond them is
// not one. `encoding` nothing: an encoding not known, every byte its own.
Character CharacterAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                      std::size_t available);

// Whether a character certainly begins at `bytes[at]`, from that byte and
// those before it in [bytes, bytes + at] alone.
bool CharacterSurelyStartsAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                             std::size_t at);

// The last place at or before `at` where a character begins, in the text
// [bytes, bytes + count) of which `known` is a place where one begins
// (known <= at <= count): found by going back to a place where one surely
// begins, no further than `known`, and on from there. For UTF-16, `bytes`
// is at an even offset of the text.
std::size_t LastCharacterStart(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                               std::size_t count, std::size_t known, std::size_t at);

}  // namespace quillan
