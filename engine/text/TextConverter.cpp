/*
 * Converts source text into the pieces' encoding and measures what each character becomes there.
 * Convert alternates between ConvertUpToFault, which takes as long a run as the converter can
 * handle, and a replacement for the one character that stopped it. Output gathers in a
 * ConvertedText, where Room must come before a write and Grow after it, or the bytes are not
 * counted. CharacterWidths sends single characters through the same Convert, so a width it
 * measures agrees with what Convert writes.
 */
#include "TextConverter.h"

#include <algorithm>
#include <cstring>

#include "Utf8Conversion.h"

namespace quillan {

namespace {

std::string ReplacementIn(PieceEncoding to) {
    return to == PieceEncoding::Gb18030 ? std::string("\x84\x31\xA4\x37")
                                        : std::string("\xEF\xBF\xBD");
}

// A key for a character of at most two bytes or, in UTF-8, three; nothing
// (kNoKey) for the others, which are measured each time they are met.
constexpr std::uint32_t kNoKey = UINT32_MAX;
constexpr std::uint32_t kKeys = 0x10000;

// Each key made here is below kKeys. UTF-8 packs its payload bits into the code point, so E4 B8 AD
// gives 0x4E2D; the other encodings put the lead byte above the trail, so B0 A1 gives 0xB0A1.
std::uint32_t KeyOf(TextEncoding from, const std::uint8_t* bytes, std::uint32_t length) {
    switch (length) {
        case 1:
            return bytes[0];
        case 2:
            if (from == TextEncoding::Utf8) return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
            return static_cast<std::uint32_t>(bytes[0]) << 8 | bytes[1];
        case 3:
            if (from == TextEncoding::Utf8) {
                return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
            }
            break;
        default:
            break;
    }
    return kNoKey;
}

}  // namespace

char* ConvertedText::Room(std::size_t count) {
    if (m_nSize + count > m_nCapacity) {
        // Doubling keeps repeated appends cheap, and the sum wins for one large request: capacity
        // 100, size 90 and count 200 give 290. Pointers had from earlier Room or Data calls dangle
        // after this.
        const std::size_t capacity = std::max(2 * m_nCapacity, m_nSize + count);
        auto bytes = std::make_unique_for_overwrite<char[]>(capacity);
        if (m_nSize != 0) std::memcpy(bytes.get(), m_bytes.get(), m_nSize);
        m_bytes = std::move(bytes);
        m_nCapacity = capacity;
    }
    return m_bytes.get() + m_nSize;
}

void ConvertedText::Append(const std::string& bytes) {
    // Nothing to add may find no room made yet.
    if (bytes.empty()) return;
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    Grow(bytes.size());
}

std::unique_ptr<TextConverter> TextConverter::Open(TextEncoding from, PieceEncoding to) {
    if (to == PieceEncoding::Utf8 || to == PieceEncoding::Utf8WithMark)
        return OpenIntoUtf8(from, to);
    return OpenSystem(from, to);
}

TextConverter::TextConverter(TextEncoding from, PieceEncoding to)
    : m_from(from), m_to(to), m_replacement(ReplacementIn(to)) {}

std::uint64_t TextConverter::Convert(const std::uint8_t* in, std::size_t count,
                                     ConvertedText& out) {
    std::uint64_t replaced = 0;
    while (count > 0) {
        // Zero when the very first character is the fault; the loop still advances, since a
        // character is at least one byte long.
        const std::size_t taken = ConvertUpToFault(in, count, out);
        in += taken;
        count -= taken;
        if (count == 0) break;
        // The character the system could not convert goes as a whole.
        const std::size_t skip =
            std::min<std::size_t>(count, CharacterAt(m_from, in, count).length);
        out.Append(m_replacement);
        ++replaced;
        in += skip;
        count -= skip;
    }
    return replaced;
}

CharacterWidths::CharacterWidths(TextConverter& converter, TextEncoding from)
    : m_converter(converter), m_from(from), m_known(kKeys, 0) {}

std::uint32_t CharacterWidths::Width(const std::uint8_t* bytes, Character character) {
    // Four bytes in GB18030, three in UTF-8.
    if (!character.valid) return static_cast<std::uint32_t>(m_converter.Replacement().size());
    if (character.length == 1 && bytes[0] < 0x80 && !IsUtf16(m_from)) return 1;
    // UTF-16: the key of a unit is its value, and a pair is four bytes in
    // UTF-8 and in GB18030 alike.
    std::uint32_t key = kNoKey;
    if (IsUtf16(m_from)) {
        if (character.length == 4) return 4;
        key = m_from == TextEncoding::Utf16Le ? (bytes[1] << 8 | bytes[0])
                                              : (bytes[0] << 8 | bytes[1]);
    } else {
        key = KeyOf(m_from, bytes, character.length);
    }
    if (key == kNoKey) return Measure(bytes, character.length);
    std::uint8_t& known = m_known[key];
    if (known == 0) known = static_cast<std::uint8_t>(Measure(bytes, character.length));
    return known;
}

// A valid character that the pieces' encoding lacks measures as its replacement, since Convert
// appends that.
std::uint32_t CharacterWidths::Measure(const std::uint8_t* bytes, std::uint32_t length) {
    m_scratch.Clear();
    m_converter.Convert(bytes, length, m_scratch);
    return static_cast<std::uint32_t>(m_scratch.Size());
}

}  // namespace quillan
