// What the first characters of a line tell the built-in heading rules: that
// it is plain text, blank, or may be a heading and needs a closer look.
// Most lines of a novel are told plain by their first character, so those
// are passed many at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "BookCharacters.h"
#include "HeadingStarts.h"
#include "LineFeeds.h"
#include "TextEncoding.h"

namespace quillan {

// The bytes of one character of up to three bytes, found at a place by one
// load of four bytes.
class BytesOfCharacter {
public:
    explicit BytesOfCharacter(std::string_view bytes) : m_nSize(bytes.size()) {
        if (bytes.empty() || bytes.size() >= sizeof(std::uint32_t)) return;
        std::memcpy(&m_word, bytes.data(), bytes.size());
        std::memset(&m_mask, 0xFF, bytes.size());
    }
    // Whether the four bytes at `at` begin with them.
    bool Begins(const std::uint8_t* at) const {
        std::uint32_t word = 0;
        std::memcpy(&word, at, sizeof word);
        return m_mask != 0 && (word & m_mask) == m_word;
    }
    std::size_t Size() const { return m_nSize; }

private:
    std::size_t m_nSize;
    std::uint32_t m_word = 0;
    std::uint32_t m_mask = 0;
};

// Whole lines told plain text by their first character.
struct PlainLines {
    std::size_t count = 0;
    std::size_t end = 0;  // the start of the line after them
};

// What a line's first characters say of it.
struct LineLook {
    bool blank = true;
    bool mayBeHeading = false;  // by the built-in rules
};

class LineStarts {
public:
    LineStarts(TextEncoding encoding, CodePoints& codePoints);

    // The whole lines from `at` on, of a block of a byte encoding whose LFs
    // `lineFeeds` marks, that are plain text by their first character,
    // neither blank nor a heading of the built-in rules.
    PlainLines PlainLinesFrom(const LineFeedScanner& lineFeeds, const std::uint8_t* bytes,
                              std::size_t at, std::size_t count);

    // Looks at the first characters of `line` from `from` on: whether it is
    // blank, and whether it may be a heading of the built-in pattern.
    // `truncated`: the line goes on beyond `line`.
    LineLook LookAt(std::string_view line, std::size_t from, bool truncated);

private:
    bool IsPlainText(const std::uint8_t* bytes, std::size_t count);
    bool BeginsPlainly(const std::uint8_t* bytes, std::size_t count);
    bool CountEndsAtOnce(const std::uint8_t* bytes, std::size_t count);
    bool GoesOnCount(const std::uint8_t* bytes, std::size_t count);
    std::size_t IndentLength(const std::uint8_t* bytes, std::size_t count) const;
    bool CountUnitFollows(std::string_view line, std::size_t at, bool truncated);

    const TextEncoding m_encoding;
    CodePoints& m_codePoints;
    TwoByteStarts m_twoByteStarts;
    const BytesOfCharacter m_ideographicSpace;
};

}  // namespace quillan
