/*
 * Judges a line's first character once and remembers the verdict: PlainAt turns the bytes into a
 * table key, and Judged decodes them through the shared CodePoints only while that key's entry is
 * still Unknown.
 */
#include "PlainStarts.h"

#include "HeadingStarts.h"
#include "JunkLines.h"
#include "Utf8Characters.h"

namespace quillan {

namespace {

// Room for any two bytes, and for any code point of up to three UTF-8 bytes, which is U+FFFF at
// most.
constexpr std::size_t kKeys = 0x10000;

}  // namespace

bool BeginsPlainLine(char32_t first) {
    return !MayBeginHeading(first) && !IsOpeningMark(first) && !IsOneOf(first, kNumeralCharacters);
}

PlainStarts::PlainStarts(TextEncoding encoding, CodePoints& codePoints)
    : m_encoding(encoding),
      m_codePoints(codePoints),
      m_kinds(IsUtf16(encoding) ? 0 : kKeys, Kind::Unknown) {}

PlainStarts::Kind PlainStarts::Judged(const std::uint8_t* bytes, std::size_t available) {
    const Character character = CharacterAt(m_encoding, bytes, available);
    if (!character.valid) return Kind::Other;
    const char32_t point = m_codePoints.At(bytes, character);
    return !IsWhiteSpace(point) && BeginsPlainLine(point) ? Kind::Plain : Kind::Other;
}

bool PlainStarts::PlainAt(const std::uint8_t* bytes, std::size_t available) {
    if (m_kinds.empty()) return false;
    std::size_t key = 0;
    if (m_encoding == TextEncoding::Utf8) {
        const Character character = Utf8CharacterAt(bytes, available);
        // Four UTF-8 bytes mean U+10000 or above, past the table's end.
        if (!character.valid || character.length > 3) return false;
        key = CodePointOfUtf8(bytes, character.length);
    } else {
        // A character of two bytes at most, judged by them alone: a longer
        // one of GB18030 is no character of these two, so not known here.
        key = bytes[0] < 0x80 ? bytes[0] : (std::size_t{bytes[0]} << 8 | bytes[1]);
        available = 2;
    }
    // An ASCII key stays below 0x80 and a pair's key starts at 0x8000, so the two never share an
    // entry.
    Kind& kind = m_kinds[key];
    if (kind == Kind::Unknown) kind = Judged(bytes, available);
    return kind == Kind::Plain;
}

}  // namespace quillan
