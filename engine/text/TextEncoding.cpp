/*
 * Finds where characters begin and end in each encoding, and matches encodings with their names.
 * CharacterAt measures forward from a known start, leaving UTF-16 to the surrogate checks here and
 * the rest to the inline rules of the header. LastCharacterStart joins both directions: it steps
 * back until CharacterSurelyStartsAt agrees or the known start is reached, then walks forward with
 * CharacterAt.
 */
#include "TextEncoding.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace quillan {

namespace {

struct NamedEncoding {
    std::wstring_view name;
    TextEncoding encoding;
};
// Names stand in lower case because the lookup lowers what it is given before comparing.
constexpr NamedEncoding kNames[] = {
    {L"gb18030", TextEncoding::Gb18030},  {L"gbk", TextEncoding::Gb18030},
    {L"gb2312", TextEncoding::Gb18030},   {L"cp936", TextEncoding::Gb18030},
    {L"big5", TextEncoding::Big5},        {L"cp950", TextEncoding::Big5},
    {L"utf-8", TextEncoding::Utf8},       {L"utf8", TextEncoding::Utf8},
    {L"utf-16le", TextEncoding::Utf16Le}, {L"utf-16be", TextEncoding::Utf16Be},
};

// Reads two bytes, which the caller must know are there: 4E 2D is 0x4E2D big-endian and 0x2D4E
// little-endian.
std::uint16_t UnitAt(const std::uint8_t* bytes, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
                     : static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

bool IsHighSurrogate(std::uint16_t unit) {
    return (unit & 0xFC00) == 0xD800;
}
bool IsLowSurrogate(std::uint16_t unit) {
    return (unit & 0xFC00) == 0xDC00;
}

// A high surrogate without its partner takes only its own two bytes, so the unit after it is
// judged by itself. A single byte left at the end is an invalid character of length 1.
Character Utf16CharacterAt(const std::uint8_t* bytes, std::size_t available, bool bigEndian) {
    if (available < 2) return {1, false};
    const std::uint16_t unit = UnitAt(bytes, bigEndian);
    if (IsLowSurrogate(unit)) return {2, false};
    if (!IsHighSurrogate(unit)) return {2, true};
    if (available >= 4 && IsLowSurrogate(UnitAt(bytes + 2, bigEndian))) return {4, true};
    return {2, false};
}

}  // namespace

std::optional<TextEncoding> EncodingNamed(std::wstring_view name) {
    std::wstring lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    for (const NamedEncoding& known : kNames) {
        if (known.name == lower) return known.encoding;
    }
    return std::nullopt;
}

std::wstring_view EncodingDisplayName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return L"GB18030";
        case TextEncoding::Big5:
            return L"Big5";
        case TextEncoding::Utf8:
            return L"UTF-8";
        case TextEncoding::Utf16Le:
            return L"UTF-16LE";
        case TextEncoding::Utf16Be:
            return L"UTF-16BE";
    }
    return L"";
}

Character CharacterAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                      std::size_t available) {
    if (!encoding) return {1, true};
    switch (*encoding) {
        case TextEncoding::Gb18030:
            return Gb18030CharacterAt(bytes, available);
        case TextEncoding::Big5:
            return Big5CharacterAt(bytes, available);
        case TextEncoding::Utf8:
            return Utf8CharacterAt(bytes, available);
        case TextEncoding::Utf16Le:
            return Utf16CharacterAt(bytes, available, false);
        case TextEncoding::Utf16Be:
            return Utf16CharacterAt(bytes, available, true);
    }
    return {1, false};
}

// False means only that these bytes cannot prove a start; one may still begin there.
bool CharacterSurelyStartsAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                             std::size_t at) {
    if (!encoding) return true;
    const std::uint8_t byte = bytes[at];
    switch (*encoding) {
        case TextEncoding::Gb18030:
            // No byte below 0x30 follows the first byte of a character.
            return byte < 0x30;
        case TextEncoding::Big5:
            // Second bytes of Big5 begin at 0x40, so digits are sure starts here, though not in
            // GB18030, where they also serve as second and fourth bytes.
            return byte < 0x40;
        case TextEncoding::Utf8:
            // A byte that is not a continuation byte is inside no sequence.
            return !InByteRange(byte, 0x80, 0xBF);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            const bool bigEndian = *encoding == TextEncoding::Utf16Be;
            if (!IsLowSurrogate(UnitAt(bytes + at, bigEndian))) return true;
            // A low surrogate starts a character only when no high one stands before it; at offset
            // 0 that cannot be seen, so the answer is no.
            return at >= 2 && !IsHighSurrogate(UnitAt(bytes + at - 2, bigEndian));
        }
    }
    return false;
}

std::size_t LastCharacterStart(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                               std::size_t count, std::size_t known, std::size_t at) {
    // For UTF-16 the mask below clears the lowest bit, turning 7 into 6; with a step of 1 it
    // changes nothing.
    const std::size_t step = encoding && IsUtf16(*encoding) ? 2 : 1;
    // UTF-16 units start at even places.
    std::size_t from = std::max(known, at & ~(step - 1));
    // The bound is tested first, so that no byte at or past `count` is read when `at` equals
    // `count`.
    while (from > known &&
           (from + step > count || !CharacterSurelyStartsAt(encoding, bytes, from))) {
        from -= step;
    }
    // In GB18030 bytes 41 81 30 81 30 with `known` 0 and `at` 4, no byte is a sure start, so
    // `from` falls to 0. The walk then goes to 1, where the four-byte character would end at 5,
    // past `at`, and 1 is returned.
    while (from < at) {
        const std::size_t next = from + CharacterAt(encoding, bytes + from, count - from).length;
        if (next > at) break;
        from = next;
    }
    return from;
}

}  // namespace quillan
