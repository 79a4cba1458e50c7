/*
 * Tells where characters begin and end in raw bytes by checking byte patterns alone, with no
 * conversion to code points. CharacterAt hands the bytes to the scanner of the encoding, which
 * answers with a length and whether the bytes form a character. LastCharacterStart joins the two
 * directions: it steps back with CharacterSurelyStartsAt to a place that needs no earlier context,
 * then walks forward with CharacterAt. Nothing here keeps state between calls, so a caller must
 * pass in a known character start.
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
// Names must be in lower case here, since EncodingNamed lowers only the name it is given. Several
// names may share one encoding: the GBK family is read as GB18030, which extends it.
constexpr NamedEncoding kNames[] = {
    {L"gb18030", TextEncoding::Gb18030},  {L"gbk", TextEncoding::Gb18030},
    {L"gb2312", TextEncoding::Gb18030},   {L"cp936", TextEncoding::Gb18030},
    {L"big5", TextEncoding::Big5},        {L"cp950", TextEncoding::Big5},
    {L"utf-8", TextEncoding::Utf8},       {L"utf8", TextEncoding::Utf8},
    {L"utf-16le", TextEncoding::Utf16Le}, {L"utf-16be", TextEncoding::Utf16Be},
};

bool InRange(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
    return byte >= low && byte <= high;
}

Character Gb18030CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    // A bad or cut-off sequence gives up its lead byte only, so the byte after it is looked at
    // afresh: in 0x81 0x0A the line feed is still found.
    if (!InRange(lead, 0x81, 0xFE) || available < 2) return {1, false};
    const std::uint8_t second = bytes[1];
    // A second byte from 0x30 to 0x39 can only belong to a four-byte form. Without the other two
    // bytes, 0x81 0x31 0x41 becomes an invalid 0x81 followed by the characters "1" and "A".
    if (InRange(second, 0x30, 0x39)) {
        if (available >= 4 && InRange(bytes[2], 0x81, 0xFE) && InRange(bytes[3], 0x30, 0x39)) {
            return {4, true};
        }
        return {1, false};
    }
    if (InRange(second, 0x40, 0x7E) || InRange(second, 0x80, 0xFE)) return {2, true};
    return {1, false};
}

Character Big5CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    if (!InRange(lead, 0x81, 0xFE) || available < 2) return {1, false};
    if (InRange(bytes[1], 0x40, 0x7E) || InRange(bytes[1], 0xA1, 0xFE)) return {2, true};
    return {1, false};
}

// A well-formed UTF-8 sequence: no overlong form, no surrogate, nothing
// beyond U+10FFFF.
Character Utf8CharacterAt(const std::uint8_t* bytes, std::size_t available) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return {1, true};
    std::uint32_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;  // the allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of values below
    // 0x80.
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        // The narrowed second byte is what refuses bad values: E0 9F BF would be U+07FF, which
        // fits two bytes, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be
        // U+110000.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, false};
    }
    if (available < length || !InRange(bytes[1], low, high)) return {1, false};
    for (std::uint32_t at = 2; at < length; ++at) {
        if (!InRange(bytes[at], 0x80, 0xBF)) return {1, false};
    }
    return {length, true};
}

// Reads two bytes, so the caller must have checked that both are there. D8 3D in big-endian order
// and 3D D8 in little-endian order both give 0xD83D.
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

Character Utf16CharacterAt(const std::uint8_t* bytes, std::size_t available, bool bigEndian) {
    if (available < 2) return {1, false};
    const std::uint16_t unit = UnitAt(bytes, bigEndian);
    // An unpaired surrogate is invalid but still takes two bytes, which keeps the scan on unit
    // boundaries. Only a lone last byte has length 1.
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
    // With no encoding each byte counts as valid, so a cut may fall anywhere.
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

// False means only that these bytes don't settle it: a stray UTF-8 continuation byte is a
// character of its own, yet gives false here.
bool CharacterSurelyStartsAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                             std::size_t at) {
    if (!encoding) return true;
    const std::uint8_t byte = bytes[at];
    switch (*encoding) {
        case TextEncoding::Gb18030:
            // No byte below 0x30 follows the first byte of a character.
            return byte < 0x30;
        case TextEncoding::Big5:
            // Second bytes in Big5 begin at 0x40, so a lower byte is never the second half of a
            // character.
            return byte < 0x40;
        case TextEncoding::Utf8:
            // A byte that is not a continuation byte is inside no sequence.
            return !InRange(byte, 0x80, 0xBF);
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be: {
            const bool bigEndian = *encoding == TextEncoding::Utf16Be;
            if (!IsLowSurrogate(UnitAt(bytes + at, bigEndian))) return true;
            // A low surrogate stands alone unless a high one comes just before it. At the very
            // start of the bytes the unit before can't be seen, so the answer is false.
            return at >= 2 && !IsHighSurrogate(UnitAt(bytes + at - 2, bigEndian));
        }
    }
    return false;
}

std::size_t LastCharacterStart(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                               std::size_t count, std::size_t known, std::size_t at) {
    const std::size_t step = encoding && IsUtf16(*encoding) ? 2 : 1;
    // UTF-16 units start at even places.
    std::size_t from = std::max(known, at & ~(step - 1));
    // The bound check comes first, so that no unit reaching past `count` is read, as when `at`
    // equals `count`.
    while (from > known &&
           (from + step > count || !CharacterSurelyStartsAt(encoding, bytes, from))) {
        from -= step;
    }
    // In GB18030 bytes 20 81 30 81 30 with `known` 0 and `at` 3, the way back stops at 0, the
    // first sure start. Going on, 20 ends at 1, and the four-byte character there would end at 5,
    // past 3, so the answer is 1. When `at` equals `count` the walk ends at `count` itself, since
    // no character is longer than the bytes available.
    while (from < at) {
        const std::size_t next = from + CharacterAt(encoding, bytes + from, count - from).length;
        if (next > at) break;
        from = next;
    }
    return from;
}

}  // namespace quillan
