// The characters of a book in its own encoding, read as the heading rules
// read them: as code points one by one, and as UTF-8 for searches over
// many lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TextConverter.h"
#include "TextEncoding.h"
#include "Utf8Characters.h"

namespace quillan {

// Code points of the characters of a text in its encoding; a two-byte
// character of GB18030 or Big5 is converted once and remembered.
class CodePoints {
public:
    CodePoints(TextEncoding encoding, TextConverter* toUtf8)
        : m_encoding(encoding), m_toUtf8(toUtf8) {}

    char32_t At(const std::uint8_t* bytes, Character character) {
        if (!character.valid) return 0xFFFD;
        switch (m_encoding) {
            case TextEncoding::Utf8:
                return CodePointOfUtf8(bytes, character.length);
            case TextEncoding::Utf16Le:
            case TextEncoding::Utf16Be:
                return DecodeUtf16(bytes, character.length);
            case TextEncoding::Gb18030:
            case TextEncoding::Big5:
                break;
        }
        if (character.length == 1) return bytes[0];
        if (character.length != 2) return Convert(bytes, character.length);
        if (m_known.empty()) m_known.assign(0x10000, kNotYet);
        char32_t& known = m_known[static_cast<std::size_t>(bytes[0] << 8 | bytes[1])];
        if (known == kNotYet) known = Convert(bytes, 2);
        return known;
    }

private:
    static constexpr char32_t kNotYet = 0xFFFFFFFF;

    char32_t DecodeUtf16(const std::uint8_t* bytes, std::uint32_t length) const {
        const bool big = m_encoding == TextEncoding::Utf16Be;
        auto unit = [&](std::size_t at) -> char32_t {
            return big ? (bytes[at] << 8 | bytes[at + 1]) : (bytes[at + 1] << 8 | bytes[at]);
        };
        if (length == 4) return 0x10000 + ((unit(0) - 0xD800) << 10) + (unit(2) - 0xDC00);
        return unit(0);
    }

    char32_t Convert(const std::uint8_t* bytes, std::uint32_t length);

    const TextEncoding m_encoding;
    TextConverter* const m_toUtf8;
    std::vector<char32_t> m_known;
    ConvertedText m_scratch;
};

// Makes the text of GB18030, Big5 or UTF-16 UTF-8 for searches over many
// lines, as the converter makes it but several times faster: a character
// is the code point that CodePoints gives, the converter's own answer, and
// the UTF-8 of a two-byte character of GB18030 or Big5 is remembered; bytes
// that are no character are U+FFFD.
class SearchedUtf8 {
public:
    SearchedUtf8(TextEncoding encoding, CodePoints& codePoints)
        : m_encoding(encoding), m_codePoints(codePoints) {}

    // Appends the UTF-8 of [bytes, bytes + count) to `out`.
    void Append(const std::uint8_t* bytes, std::size_t count, ConvertedText& out);

private:
    struct Utf8Character {
        char bytes[3];
        std::uint8_t length;  // 0: not known yet
    };

    char* FromTwoByteEncoding(const std::uint8_t* bytes, std::size_t count, char* at);
    char* FromUtf16(const std::uint8_t* bytes, std::size_t count, char* at);

    const TextEncoding m_encoding;
    CodePoints& m_codePoints;
    std::vector<Utf8Character> m_pairs;
};

}  // namespace quillan
