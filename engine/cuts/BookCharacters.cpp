/*
 * Turns a book's characters into code points, and runs of its bytes into UTF-8. Append reserves
 * room for the longest result, lets one of two writers fill it through a bare pointer, and works
 * out the length from the end pointer it gets back. What a writer can't settle itself it asks of
 * CodePoints, whose table of two-byte characters is shared by everyone holding that object.
 */
#include "BookCharacters.h"

#include <cstring>

namespace quillan {

char32_t CodePoints::Convert(const std::uint8_t* bytes, std::uint32_t length) {
    m_scratch.Clear();
    m_toUtf8->Convert(bytes, length, m_scratch);
    const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_scratch.Data());
    const Character character = CharacterAt(TextEncoding::Utf8, utf8, m_scratch.Size());
    return CodePointOfUtf8(utf8, character.length);
}

void SearchedUtf8::Append(const std::uint8_t* bytes, std::size_t count, ConvertedText& out) {
    // Three bytes for each byte at most (U+FFFD for a byte that is none),
    // and room for a table entry's four.
    char* const begin = out.Room(3 * count + 4);
    char* const end = IsUtf16(m_encoding) ? FromUtf16(bytes, count, begin)
                                          : FromTwoByteEncoding(bytes, count, begin);
    out.Grow(static_cast<std::size_t>(end - begin));
}

char* SearchedUtf8::FromTwoByteEncoding(const std::uint8_t* bytes, std::size_t count, char* at) {
    if (m_pairs.empty()) m_pairs.resize(0x10000);
    // Held apart from the members: the UTF-8 written through `at` could be
    // any of them, for all the compiler knows, and each would be read again.
    Utf8Character* const pairs = m_pairs.data();
    const bool gb = m_encoding == TextEncoding::Gb18030;
    for (std::size_t from = 0; from < count;) {
        if (bytes[from] < 0x80) {
            *at++ = static_cast<char>(bytes[from++]);
            continue;
        }
        const Character character = gb ? Gb18030CharacterAt(bytes + from, count - from)
                                       : Big5CharacterAt(bytes + from, count - from);
        if (character.valid && character.length == 2) {
            Utf8Character& known =
                pairs[static_cast<std::size_t>(bytes[from] << 8 | bytes[from + 1])];
            // No character has empty UTF-8, so a length of 0 can mark an entry not yet filled.
            if (known.length == 0) {
                char utf8[kLongestUtf8Character];
                known.length = static_cast<std::uint8_t>(
                    PutUtf8(m_codePoints.At(bytes + from, character), utf8));
                std::memcpy(known.bytes, utf8, 3);
            }
            // Copies the whole entry, a fixed four bytes, but moves on by the true length, so the
            // next character overwrites the surplus: B5 DA in GB18030 writes E7 AC AC 03, and the
            // 03 is then written over or left past the end.
            std::memcpy(at, &known, sizeof known);
            at += known.length;
        } else {
            at += PutUtf8(m_codePoints.At(bytes + from, character), at);
        }
        from += character.length;
    }
    return at;
}

char* SearchedUtf8::FromUtf16(const std::uint8_t* bytes, std::size_t count, char* at) {
    const bool little = m_encoding == TextEncoding::Utf16Le;
    for (std::size_t from = 0; from + 1 < count;) {
        const char32_t unit =
            little ? (bytes[from] | bytes[from + 1] << 8) : (bytes[from] << 8 | bytes[from + 1]);
        // A unit outside the surrogates is its own code point and needs no lookup. D83D followed
        // by DE00 goes on below and is decoded as U+1F600, four bytes in and four out.
        if (unit < 0xD800 || unit > 0xDFFF) {
            at += PutUtf8(unit, at);
            from += 2;
            continue;
        }
        const Character character = CharacterAt(m_encoding, bytes + from, count - from);
        at += PutUtf8(m_codePoints.At(bytes + from, character), at);
        from += character.length;
    }
    return at;
}

}  // namespace quillan
