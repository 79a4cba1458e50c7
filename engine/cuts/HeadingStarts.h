// What a line must begin with to be looked at closer by the built-in
// heading rules: the characters a heading may begin with, the white space
// before it, the marks and junk a downloader leaves in front of it, and the
// numerals of a count (二十四章). Asked of nearly every line of a book, so
// the answers are kept in tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "TextEncoding.h"

namespace quillan {

class CodePoints;

inline constexpr char32_t kIdeographicSpace = 0x3000;

inline constexpr char32_t kWhites[] = {U' ', U'\t', U'\r', kIdeographicSpace, 0xFEFF};

// The characters a built-in heading begins with, after white space and an
// opening bracket or '#': 第, the first characters of the keywords, and
// the C or c of "Chapter", "Ch." and "Chapter.12"; and those of a heading
// of a sequence that begins with no numeral: ☆、, part1.
inline constexpr char32_t kHeadingFirsts[] = {
    U'第', U'序', U'楔', U'引', U'前', U'正', U'尾', U'后', U'後', U'终',
    U'終', U'大', U'番', U'完', U'上', U'卷', U'自', U'新', U'代', U'释',
    U'釋', U'附', U'结', U'結', U'跋', U'C',  U'c',  U'☆',  U'p',  U'P'};
inline constexpr char32_t kOpeningMarks[] = {U'【', U'「', U'『', U'〖', U'[', U'#'};
// The characters that begin the junk a downloader may leave before every
// heading (《》目录 第一回, [www…] 第一章): brackets and marks that begin few
// lines of prose. Quotation marks, which begin dialogue, are not among them.
inline constexpr char32_t kJunkFirsts[] = {
    U'《', U'〈', U'〔', U'（', U'［', U'(', U'[', U'<',  U'★', U'※', U'◆',  U'◇', U'■', U'□',
    U'●',  U'◎',  U'▲',  U'△',  U'＊', U'*', U'=', U'～', U'~', U'|', U'｜', U'@', U'＠'};
// What may follow a count at a line's start in a heading numbered without
// 第 (一 title, 1、title, 1. title, a bare 001): a separator or the line's end.
inline constexpr char32_t kAfterCount[] = {U' ',  U'\t', U'\r', U'\n', kIdeographicSpace,
                                           U'、', U'．', U'.',  U'：', U':'};
// The characters of a count that a heading may begin with, 二十四章 or
// 12回: such a line is a heading only if 章 or 回 follows the count.
inline constexpr char32_t kNumeralCharacters[] = {
    U'0',  U'1',  U'2',  U'3',  U'4',  U'5',  U'6',  U'7',  U'8',  U'9',  U'０',
    U'１', U'２', U'３', U'４', U'５', U'６', U'７', U'８', U'９', U'〇', U'○',
    U'零', U'一', U'二', U'两', U'兩', U'三', U'四', U'五', U'六', U'七', U'八',
    U'九', U'十', U'百', U'千', U'万', U'萬', U'壹', U'贰', U'貳', U'叁', U'參',
    U'肆', U'伍', U'陆', U'陸', U'柒', U'捌', U'玖', U'拾', U'佰', U'仟'};

template <std::size_t N>
bool IsOneOf(char32_t c, const char32_t (&set)[N]) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

inline bool IsWhite(char32_t c) {
    return IsOneOf(c, kWhites);
}

inline bool MayBeginHeading(char32_t c) {
    return IsOneOf(c, kHeadingFirsts);
}

// The first characters of the keywords alone (楔子, 尾声, 后记).
inline bool MayBeginKeyword(char32_t c) {
    return c >= 0x80 && c != U'第' && c != U'☆' && MayBeginHeading(c);
}

inline bool IsOpeningMark(char32_t c) {
    return IsOneOf(c, kOpeningMarks);
}

// What the built-in rules make of a character at a line's start, as bits.
enum StartFlag : std::uint8_t {
    // The line may be blank or a heading: it needs a closer look.
    kMatters = 1,
    // A count (二十四章): the line needs a closer look only where the count
    // goes on or 章 or 回 follows.
    kBeginsCount = 2,
    // A character of a count, or 章 or 回 after it.
    kGoesOnCount = 4,
};

// The flags of `c`, in the table of the basic plane: most lines begin with
// none of these characters.
std::uint8_t StartFlags(char32_t c);

// The answers of NotPlainAtStart for the basic plane.
const std::vector<bool>& NotPlainAtStartTable();

// Whether a line that begins with `c` needs a closer look, a count's first
// character included: asked of nearly every line, so kept in bits, small
// enough to stay in the processor's nearest cache.
inline bool NotPlainAtStart(char32_t c) {
    static const std::vector<bool>& kNotPlain = NotPlainAtStartTable();
    return c < kNotPlain.size() && kNotPlain[c];
}

// For GB18030 and Big5: the StartFlags of the character of two given
// bytes, asked once for each pair met and kept in bits, so that the answers
// stay in the processor's nearest cache. A pair that is no whole character
// matters.
class TwoByteStarts {
public:
    // Whether a line that begins with the pair needs a closer look, a count
    // included.
    bool Matters(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes) {
        const Key key = Known(codePoints, encoding, bytes);
        return (m_notPlain[key.word] & key.bit) != 0;
    }
    bool Has(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes,
             StartFlag flag) {
        const Key key = Known(codePoints, encoding, bytes);
        const auto& bits = flag == kBeginsCount ? m_beginsCount : m_goesOnCount;
        return (bits[key.word] & key.bit) != 0;
    }

    // Makes lines that begin with `c` need a closer look too, the pairs
    // learned before it asked again.
    void AlsoMatters(char32_t c) {
        m_alsoMatters = c;
        m_known.fill(0);
        m_notPlain.fill(0);
    }
    // Whether the pair, known already, is the character AlsoMatters asked
    // for; and whether it matters only so.
    bool Asked(const std::uint8_t* bytes) const { return Bit(m_asked, bytes); }
    bool MattersOnlyAsAsked(const std::uint8_t* bytes) const { return Bit(m_onlyAsked, bytes); }

private:
    struct Key {
        std::size_t word;
        std::uint64_t bit;
    };
    Key Known(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes) {
        const std::size_t pair = static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
        const Key key{pair / 64, std::uint64_t{1} << (pair % 64)};
        if ((m_known[key.word] & key.bit) == 0) Learn(codePoints, encoding, bytes, key);
        return key;
    }
    void Learn(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes, Key key);
    static bool Bit(const std::array<std::uint64_t, 1024>& bits, const std::uint8_t* bytes) {
        const std::size_t pair = static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
        return (bits[pair / 64] & std::uint64_t{1} << (pair % 64)) != 0;
    }

    std::array<std::uint64_t, 1024> m_known{};
    std::array<std::uint64_t, 1024> m_notPlain{};
    std::array<std::uint64_t, 1024> m_beginsCount{};
    std::array<std::uint64_t, 1024> m_goesOnCount{};
    std::array<std::uint64_t, 1024> m_asked{};
    std::array<std::uint64_t, 1024> m_onlyAsked{};
    char32_t m_alsoMatters = 0;  // none
};

// UTF-8 text without the white space around it.
std::string TrimWhite(std::string_view utf8);

// UTF-8 text without any of its white space, for comparing headings that
// books space differently.
std::string WithoutWhite(std::string_view utf8);

}  // namespace quillan
