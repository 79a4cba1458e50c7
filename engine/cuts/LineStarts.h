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

// The code point that UTF-8 bytes begin with, read without checking them:
// where they are no character, whatever it gives is a character that
// matters no more than the U+FFFD they stand for.
inline char32_t FirstOfUtf8(const std::uint8_t* bytes, std::size_t count) {
    const std::uint8_t lead = bytes[0];
    if (lead >= 0xF0) return 0x10000;  // beyond the plane where anything matters
    const std::size_t length = lead >= 0xE0 ? 3 : 2;
    if (count < length) return 0xFFFD;
    return CodePointOfUtf8(bytes, static_cast<std::uint32_t>(length));
}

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

    // Makes lines that begin with `c`, a character beyond ASCII, need a
    // closer look too: the first of the book's name, which a downloader may
    // write before every heading (书名 第一章).
    void AlsoLookAt(char32_t c) {
        m_alsoLookAt = c;
        m_twoByteStarts.AlsoMatters(c);
    }

private:
    bool IsPlainText(const std::uint8_t* bytes, std::size_t count);
    bool BeginsPlainly(const std::uint8_t* bytes, std::size_t count);
    [[gnu::noinline]] bool CountEndsAtOnce(const std::uint8_t* bytes, std::size_t count);
    bool GoesOnCount(const std::uint8_t* bytes, std::size_t count);
    [[gnu::noinline]] std::size_t IndentLength(const std::uint8_t* bytes, std::size_t count) const;
    bool CountUnitFollows(std::string_view line, std::size_t at, bool truncated);
    // Whether the bytes of 第 stand within the first bytes of the line at
    // `bytes`, where a heading behind a prefix of a few characters has it.
    [[gnu::noinline]] bool OrdinalSoon(const std::uint8_t* bytes, std::size_t count) const;
    bool OrdinalFollows(std::string_view line, std::size_t at);

    const TextEncoding m_encoding;
    CodePoints& m_codePoints;
    TwoByteStarts m_twoByteStarts;
    const BytesOfCharacter m_ideographicSpace;
    const BytesOfCharacter m_ordinal;  // 第
    char32_t m_alsoLookAt = 0;         // none
};

// Asked of every line of a block, so inline, as the reader's loop is: only
// the lines that need a second look leave it.
inline PlainLines LineStarts::PlainLinesFrom(const LineFeedScanner& lineFeeds,
                                             const std::uint8_t* bytes, std::size_t at,
                                             std::size_t count) {
    PlainLines plain{0, at};
    lineFeeds.ForEachFrom(at, [&](std::size_t lineFeed) {
        if (!IsPlainText(bytes + plain.end, count - plain.end)) return false;
        ++plain.count;
        plain.end = lineFeed + 1;
        return true;
    });
    return plain;
}

// Whether a whole line, followed by its line end in [bytes, bytes + count),
// is plain text by its first character after an indent of up to four
// spaces, tabs or ideographic spaces: most novels indent every paragraph,
// and a heading may be indented as much.
inline bool LineStarts::IsPlainText(const std::uint8_t* bytes, std::size_t count) {
    if (BeginsPlainly(bytes, count)) return true;
    const std::size_t indent = IndentLength(bytes, count);
    return indent > 0 && BeginsPlainly(bytes + indent, count - indent);
}

// Whether the first character of [bytes, bytes + count), which an LF
// follows, is neither white nor one that a heading may begin with.
inline bool LineStarts::BeginsPlainly(const std::uint8_t* bytes, std::size_t count) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) {
        return lead != kLineFeed && (!NotPlainAtStart(lead) || CountEndsAtOnce(bytes, count));
    }
    if (m_encoding == TextEncoding::Utf8) {
        const char32_t first = FirstOfUtf8(bytes, count);
        if (first == m_alsoLookAt && OrdinalSoon(bytes, count)) return false;
        return !NotPlainAtStart(first) || CountEndsAtOnce(bytes, count);
    }
    if (!m_twoByteStarts.Matters(m_codePoints, m_encoding, bytes)) return true;
    if (m_twoByteStarts.Asked(bytes) && OrdinalSoon(bytes, count)) return false;
    return m_twoByteStarts.MattersOnlyAsAsked(bytes) || CountEndsAtOnce(bytes, count);
}

}  // namespace quillan
