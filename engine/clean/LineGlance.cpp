#include "LineGlance.h"

#include <bit>
#include <cstring>

namespace quillan {

namespace {

// Eight bytes at a time: most of a Chinese book is characters whose bytes
// are all high, none of which the glance looks for, so a word of them is
// passed over whole and only a word holding a byte of interest is read
// byte by byte.
constexpr std::uint32_t kWord = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// The first byte is the word's lowest, so that each character of two bytes
// is a 16-bit lane of it where it begins at an even offset.
std::uint64_t WordAt(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The high bit of each byte of the word equal to `byte`, exactly.
std::uint64_t BytesEqual(std::uint64_t word, std::uint8_t byte) {
    const std::uint64_t x = word ^ (kOnes * byte);
    return ~(((x & ~kHighs) + ~kHighs) | x) & kHighs;
}

// The high bit of each byte whose low seven bits are at least `low`.
std::uint64_t LowBitsAtLeast(std::uint64_t word, std::uint8_t low) {
    return ((word & ~kHighs) + kOnes * (0x80U - low)) & kHighs;
}

bool HoldsByte(std::uint64_t word, std::uint8_t byte) {
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Every byte of the word is 0x81-0xFE: bytes of two-byte characters only.
bool AllTwoByteCharacterBytes(std::uint64_t word) {
    return (word & kHighs) == kHighs && !HoldsByte(word, 0x80) && !HoldsByte(word, 0xFF);
}

bool IsAsciiLetter(std::uint32_t byte) {
    return ((byte | 0x20U) - 'a') < 26;
}

// No byte of the word is ASCII or begins a sequence the glance looks for
// (no-break space, the spaces and marks of U+2000-U+206F, full-width forms).
bool PlainUtf8Word(std::uint64_t word) {
    return (word & kHighs) == kHighs && !HoldsByte(word, 0xC2) && !HoldsByte(word, 0xE2) &&
           !HoldsByte(word, 0xEF);
}

LineGlance GlanceAtUtf8(const std::uint8_t* bytes, std::uint32_t length) {
    LineGlance glance;
    for (std::uint32_t at = 0; at < length; ++at) {
        // Each byte is judged with those after it alone, so a word may be
        // passed over wherever it begins.
        while (at + kWord <= length && PlainUtf8Word(WordAt(bytes + at))) at += kWord;
        if (at == length) break;
        const std::uint8_t byte = bytes[at];
        if (byte < 0x80) {
            glance.letters = glance.letters || IsAsciiLetter(byte);
            continue;
        }
        const std::uint8_t second = at + 1 < length ? bytes[at + 1] : 0;
        const std::uint8_t third = at + 2 < length ? bytes[at + 2] : 0;
        if (byte == 0xC2 && second == 0xA0) glance.special = true;  // no-break space
        // U+2000-U+200F, U+202F, U+205F-U+2060: spaces, zero-width, marks.
        if (byte == 0xE2 && ((second == 0x80 && (third <= 0x8F || third == 0xAF)) ||
                             (second == 0x81 && (third == 0x9F || third == 0xA0)))) {
            glance.special = true;
        }
        if (byte == 0xEF) {
            glance.special = glance.special || (second == 0xBB && third == 0xBF);
            // Full-width letters: U+FF21-U+FF3A, U+FF41-U+FF5A.
            glance.letters = glance.letters || (second == 0xBC && third >= 0xA1 && third <= 0xBA) ||
                             (second == 0xBD && third >= 0x81 && third <= 0x9A);
        }
    }
    return glance;
}

// Ａ-Ｚ and ａ-ｚ: A3C1-A3DA and A3E1-A3FA in GB18030, A2CF-A343 in Big5.
bool IsFullWidthLetter(std::uint8_t lead, std::uint8_t trail, bool gb) {
    if (gb) return lead == 0xA3 && ((trail >= 0xC1 && trail <= 0xDA) || trail >= 0xE1);
    return (lead == 0xA2 && trail >= 0xCF) || (lead == 0xA3 && trail <= 0x43);
}

// Where a word of whole two-byte characters, the first at its start, holds
// a full-width letter: IsFullWidthLetter for each of its lanes at once (its
// trail bytes are high, so Big5's A340-A343 are not among them).
// The high bits of the letters' trail bytes, none where it holds none.
template <bool gb>
std::uint64_t FullWidthLetterBits(std::uint64_t word) {
    constexpr std::uint64_t kTrails = 0x8000800080008000ULL;
    if constexpr (!gb) return (BytesEqual(word, 0xA2) << 8) & LowBitsAtLeast(word, 0x4F) & kTrails;
    // C1-DA or E1-FE after A3.
    const std::uint64_t trail =
        (LowBitsAtLeast(word, 0x41) & ~LowBitsAtLeast(word, 0x5B)) | LowBitsAtLeast(word, 0x61);
    return (BytesEqual(word, 0xA3) << 8) & trail & kTrails;
}

// GB18030 and Big5: characters of one or two bytes, and GB18030's of four,
// which hold every character looked for here but the ideographic space.
template <bool gb>
LineGlance GlanceAtDoubleBytes(const std::uint8_t* bytes, std::uint32_t length) {
    LineGlance glance;
    std::uint64_t letterBits = 0;  // of the words passed over whole
    std::uint32_t at = 0;
    while (at < length) {
        // A word of high bytes is whole characters (a four-byte one of
        // GB18030 holds a low byte), so `at` still begins one after it.
        if (at + kWord <= length) {
            const std::uint64_t word = WordAt(bytes + at);
            if (AllTwoByteCharacterBytes(word)) {
                letterBits |= FullWidthLetterBits<gb>(word);
                at += kWord;
                continue;
            }
        } else if (length >= kWord && (length - at) % 2 == 0) {
            // The last word of the line, over bytes seen already: where all
            // of it is high, its lanes are characters as those before were.
            const std::uint64_t word = WordAt(bytes + length - kWord);
            if (AllTwoByteCharacterBytes(word)) {
                letterBits |= FullWidthLetterBits<gb>(word);
                break;
            }
        }
        const std::uint8_t byte = bytes[at];
        if (byte < 0x80) {
            glance.letters = glance.letters || IsAsciiLetter(byte);
            ++at;
            continue;
        }
        if (at + 1 == length || byte == 0x80 || byte == 0xFF) {
            glance.special = true;
            break;
        }
        const std::uint8_t trail = bytes[at + 1];
        // A second byte of 0x30-0x39 begins a four-byte character of
        // GB18030, or is no character of Big5; below 0x40 is none either.
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            glance.special = true;
            break;
        }
        glance.letters = glance.letters || IsFullWidthLetter(byte, trail, gb);
        at += 2;
    }
    glance.letters = glance.letters || letterBits != 0;
    return glance;
}

LineGlance GlanceAtUtf16(const std::uint8_t* bytes, std::uint32_t length, bool big) {
    LineGlance glance;
    for (std::uint32_t at = 0; at + 1 < length; at += 2) {
        const std::uint32_t unit =
            big ? (bytes[at] << 8 | bytes[at + 1]) : (bytes[at + 1] << 8 | bytes[at]);
        if (unit < 0x80) {
            glance.letters = glance.letters || IsAsciiLetter(unit);
        } else {
            glance.special = glance.special || unit == 0xA0 || (unit >= 0x2000 && unit <= 0x200F) ||
                             unit == 0x202F || unit == 0x205F || unit == 0x2060 || unit == 0xFEFF ||
                             (unit >= 0xD800 && unit <= 0xDFFF);
            glance.letters = glance.letters || (unit >= 0xFF21 && unit <= 0xFF3A) ||
                             (unit >= 0xFF41 && unit <= 0xFF5A);
        }
    }
    glance.special = glance.special || length % 2 != 0;
    return glance;
}

}  // namespace

LineGlance GlanceAt(const std::uint8_t* bytes, std::uint32_t length, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return GlanceAtUtf8(bytes, length);
        case TextEncoding::Gb18030:
        case TextEncoding::Big5:
            return encoding == TextEncoding::Gb18030 ? GlanceAtDoubleBytes<true>(bytes, length)
                                                     : GlanceAtDoubleBytes<false>(bytes, length);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return GlanceAtUtf16(bytes, length, encoding == TextEncoding::Utf16Be);
    }
    return {true, true};
}

}  // namespace quillan
