// The lines of a book that begin its chapters and volumes: 第十二章 风起,
// 第一卷, 楔子, Chapter 12, ... as the built-in rules know them, or as a
// user's regular expression finds them; and the part of a piece's file name
// that a heading becomes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// PCRE2's types for the 8-bit library, as its header names them; only the
// engine's own source sees the header.
struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace quillan {

enum class HeadingKind : std::uint8_t { Chapter, Volume, Keyword };

// Where a heading stands among the others by its own words: a part
// (第一部, 第一季) holds volumes, a volume (第一卷, 卷一) holds chapters; an
// opening (楔子, 序章, 前言) stands before what it opens, a closing (后记,
// 尾声, 番外) after what it closes; other keywords (正文, 大结局) stand as
// chapters do.
enum class HeadingRank : std::uint8_t { Part, Volume, Chapter, Opening, Closing };

// How the lines of a text searched at once end.
enum class LineEnd { Lf, CrLf };

struct HeadingMatch {
    HeadingKind kind;
    // The chapter or volume number written in it, for 第N章 / 第N卷 forms
    // and "Chapter N"; nothing for keywords and custom patterns.
    std::optional<std::uint64_t> number;
    HeadingRank rank = HeadingRank::Chapter;
    // A volume's line that goes on into its first chapter (第一卷：木兰歌
    // 第一回　甲): the volume begins a chapter too.
    bool holdsChapter = false;
};

// What a pattern made of one line: a heading or none, or no answer because
// PCRE2 gave up on it, reaching its limit on backtracking, nesting depth,
// heap or JIT stack (the line is then taken for no heading).
struct LineMatch {
    std::optional<HeadingMatch> heading;
    bool limitReached = false;
};

// Whether a line handed over is known to be UTF-8, having been made so by a
// conversion, so that PCRE2 need not check it again.
enum class LineText { Unchecked, ValidUtf8 };

// What one search over many lines found: the offset of a possible heading,
// or none; or no answer because PCRE2 reached a limit somewhere in them.
struct LinesMatch {
    std::optional<std::size_t> at;
    bool limitReached = false;
};

// The longest line, in characters, that the built-in rules take for a
// heading: its indent and trailing white space not counted.
inline constexpr std::size_t kLongestHeading = 40;

// Why a pattern does not compile, as PCRE2 tells it.
struct PatternError {
    int code = 0;              // PCRE2's error code
    std::string message;       // PCRE2's message for it, in English; empty if it has none
    std::uint64_t offset = 0;  // in bytes of the pattern, where PCRE2 stopped
};

// A compiled heading pattern. Matching uses scratch space that the pattern
// holds, so one pattern serves one thread at a time.
class HeadingPattern {
public:
    // The built-in rules: a line of at most 40 characters (its indent and
    // trailing white space not counted) that is, after up to four spaces,
    // tabs or U+3000 and an optional opening bracket 【「『〖 or #'s, a 第N章
    // or 第N卷 form (traditional ones too, spaces allowed around N), a count
    // with 章 or 回 alone (二十四章), a keyword such as 楔子 or 番外, or
    // "Chapter N"; after its number or keyword a heading ends, goes on
    // after a separator, or runs straight into a title without sentence
    // punctuation.
    static HeadingPattern BuiltIn();
    // A user's pattern, PCRE2 syntax in UTF mode, found anywhere in a line
    // unless it anchors itself; or why it does not compile. \s, \w,
    // \d and their kin go by Unicode's properties, so that \s takes U+3000
    // and \w and \S take Chinese characters, whatever the book's encoding.
    static std::variant<HeadingPattern, PatternError> Custom(std::string_view utf8Pattern);

    // `line`: one line of text in UTF-8 without its line end. Nothing when it
    // is not a heading, or is not valid UTF-8. A custom pattern's match is a
    // Chapter with no number.
    std::optional<HeadingMatch> Match(std::string_view line) const {
        return MatchLine(line).heading;
    }
    // The same, saying also whether the pattern gave up on the line.
    LineMatch MatchLine(std::string_view line, LineText text = LineText::Unchecked) const;
    // Built-in rules only: the line would be a heading but for being longer
    // than 40 characters, which a user may want to be warned of.
    bool RejectedOnlyForLength(std::string_view line, LineText text = LineText::Unchecked) const;

    // Whether FindAcrossLines can be asked: a custom pattern whose matches
    // cannot depend on where a line's text ends (no \A, \z, \G, \K,
    // lookaround, atomic or possessive parts, verbs or option settings).
    bool SearchesAcrossLines() const { return m_acrossLines != nullptr; }
    // One search over many lines: `lines` in UTF-8 (bytes that are no UTF-8
    // match nothing), each ended by a line end but the last. The offset of the first place
    // at or after `from` where the pattern matches, its lines taken as the
    // text around it; a line that Match takes holds such a place, so the
    // lines before the place found are no headings. Nothing when there is
    // no place, and no answer when PCRE2 reached a limit. With LineEnd::CrLf
    // the lines end in CR LF and hold no other CR.
    LinesMatch FindAcrossLines(std::string_view lines, std::size_t from, LineEnd lineEnd) const;

private:
    struct CodeFree {
        void operator()(pcre2_real_code_8* code) const;
    };
    struct MatchDataFree {
        void operator()(pcre2_real_match_data_8* matchData) const;
    };

    HeadingPattern(pcre2_real_code_8* code, bool builtIn);
    // The built-in rules' match, whatever the line's length.
    LineMatch MatchBuiltIn(std::string_view line, LineText text = LineText::Unchecked) const;
    // Whether what follows a volume's number goes on into a 第N章 heading.
    bool HoldsChapter(std::string_view rest) const;
    // Whether a matched keyword is 正文 alone in brackets, which is no heading.
    bool IsBracketedAlone(std::string_view line, std::optional<std::string_view> keyword) const;
    // Whether the pattern matches `line`, leaving the groups in m_matchData;
    // or that PCRE2 gave up.
    enum class Found { Yes, No, LimitReached };
    Found Find(std::string_view line, LineText text = LineText::Unchecked) const;
    // The text of the named group in `line` after Find, or nothing when the
    // group took no part in the match.
    std::optional<std::string_view> Group(std::string_view line, const char* name) const;

    std::unique_ptr<pcre2_real_code_8, CodeFree> m_code;
    std::unique_ptr<pcre2_real_match_data_8, MatchDataFree> m_matchData;
    bool m_builtIn;
    // The custom pattern compiled for many lines at once, where it can be.
    std::unique_ptr<pcre2_real_code_8, CodeFree> m_acrossLines;      // lines ending in LF
    std::unique_ptr<pcre2_real_code_8, CodeFree> m_acrossCrLfLines;  // in CR LF
    std::unique_ptr<pcre2_real_match_data_8, MatchDataFree> m_acrossLinesMatch;
};

// The number that Chinese numerals write: 〇○零一二两三四五六七八九十百千万,
// the capital forms 壹贰叁肆伍陆柒捌玖拾佰仟 and the traditional 兩貳參陸萬, as 十二 = 12, 一百零五
// = 105, 两千零一十 = 2010, 一百五 = 150, 一〇五 = 105 (digit by digit), 十万 = 100000; or Arabic
// or full-width digits. Nothing for anything else, for a numeral that is not well formed, and for a
// number beyond 64 bits.
std::optional<std::uint64_t> NumeralValue(std::string_view utf8);

}  // namespace quillan
