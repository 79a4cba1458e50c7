#include "Chapters.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include "HeadingSequences.h"
#include "LineEnds.h"
#include "TextConverter.h"

namespace quillan {

namespace {

// The bytes of a line kept to look at: far more than a heading of the
// built-in rules takes, so a longer line is known to be no heading by its
// start alone. Also the most of a line kept as text of the front matter or
// of a warning.
constexpr std::size_t kLineHead = 512;

// The first bytes of UTF-8 text, at most `most` of them, ending at a
// character's end.
std::string_view Utf8Start(std::string_view utf8, std::size_t most) {
    if (utf8.size() <= most) return utf8;
    std::size_t end = most;
    while (end > 0 && (static_cast<std::uint8_t>(utf8[end]) & 0xC0) == 0x80) --end;
    return utf8.substr(0, end);
}
constexpr char32_t kIdeographicSpace = 0x3000;

constexpr char32_t kWhites[] = {U' ', U'\t', U'\r', kIdeographicSpace, 0xFEFF};

bool IsWhite(char32_t c) {
    return std::find(std::begin(kWhites), std::end(kWhites), c) != std::end(kWhites);
}

// The characters a built-in heading begins with, after white space and an
// opening bracket or '#': 第, the first characters of the keywords, and
// the C or c of "Chapter", "Ch." and "Chapter.12"; and those of a heading
// of a sequence that begins with no numeral: ☆、, part1.
constexpr char32_t kHeadingFirsts[] = {U'第', U'序', U'楔', U'引', U'前', U'正', U'尾',
                                       U'后', U'後', U'终', U'終', U'大', U'番', U'完',
                                       U'上', U'卷', U'C',  U'c',  U'☆',  U'p',  U'P'};
constexpr char32_t kOpeningMarks[] = {U'【', U'「', U'『', U'〖', U'[', U'#'};
// The characters that begin the junk a downloader may leave before every
// heading (《》目录 第一回, [www…] 第一章): brackets and marks that begin few
// lines of prose. Quotation marks, which begin dialogue, are not among them.
constexpr char32_t kJunkFirsts[] = {U'《', U'〈', U'〔', U'（', U'［', U'(', U'[',  U'<', U'★',
                                    U'※',  U'◆',  U'◇',  U'■',  U'□',  U'●', U'◎',  U'▲', U'△',
                                    U'＊', U'*',  U'=',  U'～', U'~',  U'|', U'｜', U'@', U'＠'};
// What may follow a count at a line's start in a heading numbered without
// 第 (一 title, 1、title, 1. title, a bare 001): a separator or the line's end.
constexpr char32_t kAfterCount[] = {U' ',  U'\t', U'\r', U'\n', kIdeographicSpace,
                                    U'、', U'．', U'.',  U'：', U':'};
// The characters of a count that a heading may begin with, 二十四章 or
// 12回: such a line is a heading only if 章 or 回 follows the count.
constexpr char32_t kNumeralCharacters[] = {
    U'0',  U'1',  U'2',  U'3',  U'4',  U'5',  U'6',  U'7',  U'8',  U'9',  U'０',
    U'１', U'２', U'３', U'４', U'５', U'６', U'７', U'８', U'９', U'〇', U'○',
    U'零', U'一', U'二', U'两', U'兩', U'三', U'四', U'五', U'六', U'七', U'八',
    U'九', U'十', U'百', U'千', U'万', U'萬', U'壹', U'贰', U'貳', U'叁', U'參',
    U'肆', U'伍', U'陆', U'陸', U'柒', U'捌', U'玖', U'拾', U'佰', U'仟'};

template <std::size_t N>
bool IsOneOf(char32_t c, const char32_t (&set)[N]) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

bool MayBeginHeading(char32_t c) {
    return IsOneOf(c, kHeadingFirsts);
}

bool IsOpeningMark(char32_t c) {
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

// The flags of `c`. Most lines begin with none of these characters, so the
// answers for the basic plane are kept in a table.
std::uint8_t StartFlags(char32_t c) {
    static const std::vector<std::uint8_t> kFlags = [] {
        std::vector<std::uint8_t> flags(0x10000);
        // The few characters that matter, rather than every character asked.
        for (const char32_t mark : kOpeningMarks) flags[mark] = kMatters;
        for (const char32_t white : kWhites) flags[white] = kMatters;
        for (const char32_t first : kHeadingFirsts) flags[first] = kMatters;
        for (const char32_t first : kJunkFirsts) flags[first] = kMatters;
        for (const char32_t digit : kNumeralCharacters) flags[digit] = kBeginsCount | kGoesOnCount;
        flags[U'章'] = flags[U'回'] = kGoesOnCount;
        for (const char32_t after : kAfterCount) flags[after] |= kGoesOnCount;
        return flags;
    }();
    return c < kFlags.size() ? kFlags[c] : 0;
}

// Whether a line that begins with `c` needs a closer look, a count's first
// character included: asked of nearly every line, so kept in bits, small
// enough to stay in the processor's nearest cache.
bool NotPlainAtStart(char32_t c) {
    static const std::vector<bool> kNotPlain = [] {
        std::vector<bool> notPlain(0x10000);
        for (char32_t each = 0; each < notPlain.size(); ++each) {
            notPlain[each] = (StartFlags(each) & (kMatters | kBeginsCount)) != 0;
        }
        return notPlain;
    }();
    return c < kNotPlain.size() && kNotPlain[c];
}

// The LFs of a block of a byte encoding, marked 64 bytes to a word before
// its lines are read.
class LineFeedScanner {
public:
    void Mark(const std::uint8_t* bytes, std::size_t count) {
        m_words.resize((count + 63) / 64);
        LineFeedMasks(bytes, count, m_words.data());
    }

    // The first LF at or after `from`.
    std::optional<std::size_t> Next(std::size_t from) const {
        std::size_t word = from / 64;
        if (word >= m_words.size()) return std::nullopt;
        std::uint64_t lineFeeds = m_words[word] & (~std::uint64_t{0} << (from % 64));
        while (lineFeeds == 0) {
            if (++word == m_words.size()) return std::nullopt;
            lineFeeds = m_words[word];
        }
        return word * 64 + static_cast<std::size_t>(std::countr_zero(lineFeeds));
    }

    // The last LF before `end`.
    std::optional<std::size_t> LastBefore(std::size_t end) const {
        if (end == 0 || m_words.empty()) return std::nullopt;
        std::size_t word = std::min((end - 1) / 64, m_words.size() - 1);
        std::uint64_t lineFeeds = m_words[word];
        const std::size_t kept = end - word * 64;  // bits of the word before `end`
        if (kept < 64) lineFeeds &= (std::uint64_t{1} << kept) - 1;
        while (lineFeeds == 0) {
            if (word == 0) return std::nullopt;
            lineFeeds = m_words[--word];
        }
        return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
    }

    // Calls `each(lineFeed)` for the LFs from `from` on, in order, while it
    // says yes.
    template <class Each>
    void ForEachFrom(std::size_t from, Each each) const {
        for (std::size_t word = from / 64; word < m_words.size(); ++word) {
            std::uint64_t lineFeeds = m_words[word];
            if (word == from / 64) lineFeeds &= ~std::uint64_t{0} << (from % 64);
            for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
                if (!each(word * 64 + static_cast<std::size_t>(std::countr_zero(lineFeeds)))) {
                    return;
                }
            }
        }
    }

private:
    std::vector<std::uint64_t> m_words;
};

// How many bytes of lines one search of a custom pattern across lines
// takes: twice as many after a quick search, and after a slow one half as
// many, and no more again until the next stretch of text (a pattern's cost
// may grow much faster than the text it spans). A cheap pattern searches a
// block in a few calls, and a costly one is asked whether to stop between
// searches that each take a fraction of a second.
class SearchSpan {
public:
    std::size_t Bytes() const { return m_nBytes; }
    void NextStretch() { m_nCeiling = kSourceBlockSize; }
    void Took(std::chrono::steady_clock::duration time) {
        if (time > kSlow) {
            m_nCeiling = std::max<std::size_t>(1, m_nBytes / 2);
            m_nBytes = m_nCeiling;
        } else if (time < kSlow / 4) {
            m_nBytes = std::min(m_nCeiling, m_nBytes * 2);
        }
    }

private:
    static constexpr std::chrono::steady_clock::duration kSlow = std::chrono::milliseconds(40);
    std::size_t m_nBytes = 256;  // until the pattern's cost is known
    std::size_t m_nCeiling = kSourceBlockSize;
};

// Whether [bytes, bytes + count) of UTF-8 holds anything but line ends and
// white space.
bool HoldsText(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t at = 0; at < count;) {
        const std::uint8_t byte = bytes[at];
        if (byte == kLineFeed || byte == ' ' || byte == '\t' || byte == kCarriageReturn) {
            ++at;
            continue;
        }
        const std::string_view rest(reinterpret_cast<const char*>(bytes) + at, count - at);
        if (!rest.starts_with("\u3000") && !rest.starts_with("\uFEFF")) return true;
        at += 3;
    }
    return false;
}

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
                return DecodeUtf8(bytes, character.length);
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

    static char32_t DecodeUtf8(const std::uint8_t* bytes, std::uint32_t length) {
        switch (length) {
            case 2:
                return (bytes[0] & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
            case 3:
                return (bytes[0] & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
            case 4:
                return (bytes[0] & 0x07u) << 18 | (bytes[1] & 0x3Fu) << 12 |
                       (bytes[2] & 0x3Fu) << 6 | (bytes[3] & 0x3Fu);
            default:
                return bytes[0];
        }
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

    char32_t Convert(const std::uint8_t* bytes, std::uint32_t length) {
        m_scratch.Clear();
        m_toUtf8->Convert(bytes, length, m_scratch);
        const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_scratch.Data());
        const Character character = CharacterAt(TextEncoding::Utf8, utf8, m_scratch.Size());
        return DecodeUtf8(utf8, character.length);
    }

    const TextEncoding m_encoding;
    TextConverter* const m_toUtf8;
    std::vector<char32_t> m_known;
    ConvertedText m_scratch;
};

// Writes the UTF-8 of `c` at `out`; returns its length.
std::size_t PutUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | c >> 12);
        out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | c >> 18);
    out[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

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
    void Append(const std::uint8_t* bytes, std::size_t count, ConvertedText& out) {
        // Three bytes for each byte at most (U+FFFD for a byte that is
        // none), and room for a table entry's four.
        char* const begin = out.Room(3 * count + 4);
        char* const end = IsUtf16(m_encoding) ? FromUtf16(bytes, count, begin)
                                              : FromTwoByteEncoding(bytes, count, begin);
        out.Grow(static_cast<std::size_t>(end - begin));
    }

private:
    struct Utf8Character {
        char bytes[3];
        std::uint8_t length;  // 0: not known yet
    };

    char* FromTwoByteEncoding(const std::uint8_t* bytes, std::size_t count, char* at) {
        if (m_pairs.empty()) m_pairs.resize(0x10000);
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
                    m_pairs[static_cast<std::size_t>(bytes[from] << 8 | bytes[from + 1])];
                if (known.length == 0) {
                    char utf8[4];
                    known.length = static_cast<std::uint8_t>(
                        PutUtf8(m_codePoints.At(bytes + from, character), utf8));
                    std::memcpy(known.bytes, utf8, 3);
                }
                std::memcpy(at, &known, sizeof known);
                at += known.length;
            } else {
                at += PutUtf8(m_codePoints.At(bytes + from, character), at);
            }
            from += character.length;
        }
        return at;
    }

    char* FromUtf16(const std::uint8_t* bytes, std::size_t count, char* at) {
        const bool little = m_encoding == TextEncoding::Utf16Le;
        for (std::size_t from = 0; from + 1 < count;) {
            const char32_t unit = little ? (bytes[from] | bytes[from + 1] << 8)
                                         : (bytes[from] << 8 | bytes[from + 1]);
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

    const TextEncoding m_encoding;
    CodePoints& m_codePoints;
    std::vector<Utf8Character> m_pairs;
};

std::string TrimWhite(std::string_view utf8) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t from = 0;
    std::size_t to = utf8.size();
    std::size_t lastKept = 0;
    bool anyKept = false;
    for (std::size_t at = 0; at < to;) {
        const Character character = CharacterAt(TextEncoding::Utf8, begin + at, to - at);
        const char32_t c = CodePoints::DecodeUtf8(begin + at, character.length);
        if (!IsWhite(c)) {
            if (!anyKept) from = at;
            anyKept = true;
            lastKept = at + character.length;
        }
        at += character.length;
    }
    if (!anyKept) return {};
    return std::string(utf8.substr(from, lastKept - from));
}

// UTF-8 text without any of its white space, for comparing headings that
// books space differently.
std::string WithoutWhite(std::string_view utf8) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::string kept;
    kept.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = CharacterAt(TextEncoding::Utf8, begin + at, utf8.size() - at);
        if (!IsWhite(CodePoints::DecodeUtf8(begin + at, character.length))) {
            kept.append(utf8.substr(at, character.length));
        }
        at += character.length;
    }
    return kept;
}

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

// U+3000, the indent of most Chinese novels, in a byte encoding.
std::string_view IdeographicSpaceIn(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "\xE3\x80\x80";
        case TextEncoding::Gb18030:
            return "\xA1\xA1";
        case TextEncoding::Big5:
            return "\xA1\x40";
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            break;
    }
    return {};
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

private:
    struct Key {
        std::size_t word;
        std::uint64_t bit;
    };
    Key Known(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes) {
        const std::size_t pair = static_cast<std::size_t>(bytes[0]) << 8 | bytes[1];
        const Key key{pair / 64, std::uint64_t{1} << (pair % 64)};
        if ((m_known[key.word] & key.bit) == 0) {
            const Character character = CharacterAt(encoding, bytes, 2);
            const bool whole = character.length == 2 && character.valid;
            const std::uint8_t flags = whole ? StartFlags(codePoints.At(bytes, character)) : 0;
            m_known[key.word] |= key.bit;
            if (!whole || flags & (kMatters | kBeginsCount)) m_notPlain[key.word] |= key.bit;
            if (flags & kBeginsCount) m_beginsCount[key.word] |= key.bit;
            if (flags & kGoesOnCount) m_goesOnCount[key.word] |= key.bit;
        }
        return key;
    }

    std::array<std::uint64_t, 1024> m_known{};
    std::array<std::uint64_t, 1024> m_notPlain{};
    std::array<std::uint64_t, 1024> m_beginsCount{};
    std::array<std::uint64_t, 1024> m_goesOnCount{};
};

// The headings after a table of contents that tell whether its last entry
// is the book's first heading.
constexpr std::size_t kTableLookAhead = 2;

// More entries than any book's table of contents has.
constexpr std::size_t kLongestTable = 50000;

bool SameHeadingText(const Heading& a, const Heading& b) {
    return WithoutWhite(a.text) == WithoutWhite(b.text);
}

// Whether the last entry of the table [first, last] is one of its entries
// rather than the book's first heading: the headings just after the table
// say again what an entry says, so the text it lists begins there (after a
// blurb, say), unless the last entry itself says again what an entry before
// it says, as the first chapter right after its table does.
bool LastEntryIsListed(const std::deque<Heading>& headings, std::size_t first, std::size_t last) {
    for (std::size_t entry = first; entry < last; ++entry) {
        if (SameHeadingText(headings[entry], headings[last])) return false;
    }
    const std::size_t end = std::min(headings.size(), last + 1 + kTableLookAhead);
    for (std::size_t after = last + 1; after < end; ++after) {
        for (std::size_t entry = first; entry <= last; ++entry) {
            if (SameHeadingText(headings[entry], headings[after])) return true;
        }
    }
    return false;
}

// The end of the run of headings, with only blank lines between them, that
// begins at `first`.
std::size_t RunEnd(const std::deque<Heading>& headings, std::size_t first) {
    std::size_t last = first;
    while (last + 1 < headings.size() && headings[last + 1].followsHeadingClosely) ++last;
    return last;
}

// Three or more headings with only blank lines between them are a table
// of contents, whatever their kinds. Its last line is a real heading when
// text follows it and the text it lists does not begin just after it, with
// the volume heading just before it: a book's first chapter often comes
// right after the table, with only blank lines between.
// The runs looked at are those that begin in [from, to).
void MarkContents(std::deque<Heading>& headings, std::size_t from, std::size_t to,
                  bool textAfterLast) {
    for (std::size_t first = from; first < to;) {
        const std::size_t last = RunEnd(headings, first);
        if (last - first + 1 >= 3) {
            const bool lastIsReal = (last + 1 < headings.size() || textAfterLast) &&
                                    !LastEntryIsListed(headings, first, last);
            for (std::size_t index = first; index < last; ++index) headings[index].contents = true;
            headings[last].contents = !lastIsReal;
            // So is the volume heading that the first chapter follows.
            const bool volumeBefore = headings[last - 1].kind == HeadingKind::Volume &&
                                      headings[last].kind != HeadingKind::Volume;
            if (lastIsReal && volumeBefore && last - 1 > first) headings[last - 1].contents = false;
        }
        first = last + 1;
    }
}

// The first heading of a table of contents from `from` on that waits for
// the headings after it, or the count of headings.
std::size_t FirstUndecidedTable(const std::deque<Heading>& headings, std::size_t from) {
    for (std::size_t first = from; first < headings.size();) {
        const std::size_t last = RunEnd(headings, first);
        if (last - first + 1 >= 3 && headings.size() - (last + 1) < kTableLookAhead) return first;
        first = last + 1;
    }
    return headings.size();
}

// A heading's index as a start keeps it: a source is less than 4 GiB long
// and a heading line at least three bytes, so 32 bits count them all.
std::uint32_t HeadingIndex(std::size_t index) {
    return static_cast<std::uint32_t>(index);
}

// A volume heading and the chapter heading right after it begin one piece.
// The headings looked at are those in [from, to), whole runs of them; the
// book's headings before `book.headings` are `before` more.
void FindStarts(BookChapters& book, std::size_t from, std::size_t to, std::size_t before) {
    const std::deque<Heading>& headings = book.headings;
    for (std::size_t index = from; index < to; ++index) {
        const Heading& heading = headings[index];
        if (heading.contents) continue;
        if (heading.kind != HeadingKind::Volume) {
            book.starts.push_back({heading.offset, HeadingIndex(before + index), true});
            continue;
        }
        const bool chapterFollows = index + 1 < headings.size() && !headings[index + 1].contents &&
                                    headings[index + 1].kind != HeadingKind::Volume &&
                                    headings[index + 1].followsHeadingClosely;
        book.starts.push_back({heading.offset, HeadingIndex(before + index), chapterFollows});
        if (chapterFollows) ++index;
    }
}

}  // namespace

// Reads the lines of a text in order and keeps what the chapters need.
class ChapterFinder::Reader {
public:
    explicit Reader(const HeadingSearch& search)
        : m_encoding(search.encoding),
          m_pattern(search.pattern),
          m_builtIn(search.builtIn),
          m_stopCheck(search.stopCheck),
          m_nLongestRun(search.longestRun),
          m_toUtf8(m_encoding == TextEncoding::Utf8
                       ? nullptr
                       : TextConverter::Open(m_encoding, PieceEncoding::Utf8)),
          m_codePoints(m_encoding, m_toUtf8.get()),
          m_ideographicSpace(IdeographicSpaceIn(m_encoding)),
          m_searchedUtf8(m_encoding, m_codePoints) {}

    // The next stretch of text, from the offset `start`. With `crLf`, it is
    // stored bytes in which every LF follows a CR, the pair one LF of text.
    void Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count, bool crLf) {
        const std::uint32_t step = IsUtf16(m_encoding) ? 2 : 1;
        if (step == 1) m_lineFeeds.Mark(bytes, count);
        const std::optional<std::size_t> searchedTo =
            LinesSearchedAtOnce(start, bytes, count, crLf);
        m_nDropped = 0;
        m_nLineByLineTo = 0;
        m_span.NextStretch();
        std::size_t at = 0;
        while (at < count) {
            if (m_passing) {
                at = PassLookedAtLine(start, bytes, at, count, crLf);
                continue;
            }
            // The first lines of the book are kept apart, so they are looked at
            // alone.
            if (!m_carrying && !ReadsFrontLines()) {
                if (searchedTo && at <= *searchedTo) {
                    at = m_encoding == TextEncoding::Utf8
                             ? SkipToPossibleHeading(start, bytes, at, *searchedTo, crLf)
                             : SkipConvertedToPossibleHeading(start, bytes, at, count, crLf);
                } else if (m_builtIn && step == 1) {
                    at = SkipPlainLines(start, bytes, at, count, crLf);
                }
                if (at >= count) return;
            }
            const std::optional<std::size_t> lineFeed =
                step == 1 ? m_lineFeeds.Next(at) : NextUtf16LineFeed(start, bytes, at, count);
            // The line's text, without the CR of a CR LF.
            const std::size_t end = lineFeed ? *lineFeed - (crLf ? 1 : 0) : count;
            if (!lineFeed || m_carrying) {
                // A line that the block cuts short waits in m_head.
                Append(bytes + at, end - at);
                m_carrying = !lineFeed;
                if (!lineFeed) return LookAtLongLine(start + count - m_nDropped);
                m_line = m_head;
                EndLine();
            } else {
                m_line = std::string_view(reinterpret_cast<const char*>(bytes) + at,
                                          m_builtIn ? std::min(kLineHead, end - at) : end - at);
                m_truncated = m_line.size() < end - at;
                EndLine();
            }
            at = *lineFeed + step;
            if (crLf) ++m_nDropped;
            m_nLineStart = start + at - m_nDropped;
        }
    }

    std::uint64_t Settle() {
        // The last run of headings may grow into a table of contents until
        // text follows it.
        // A table waits for the headings after it.
        std::size_t open =
            std::min(OpenRunStart(), FirstUndecidedTable(m_book.headings, m_nSettled));
        // So do the headings after a line that may begin a sequence.
        m_sequences.Expire(m_nLineStart);
        const std::optional<std::uint64_t> waiting = m_sequences.WaitsFrom();
        if (waiting) open = std::min(open, FirstHeadingFrom(*waiting));
        SettleHeadings(open, true);
        // No heading begins inside a line already looked at.
        const std::uint64_t lineSettled = m_passing ? m_nPassedTo : m_nLineStart;
        const std::uint64_t settled =
            open < m_book.headings.size() ? m_book.headings[open].offset : lineSettled;
        return waiting ? std::min(settled, *waiting) : settled;
    }

    BookChapters Finish(std::uint64_t textLength) {
        if (m_carrying) {
            m_line = m_head;
            EndLine();
        }
        SettleHeadings(m_book.headings.size(), m_textSinceHeading);
        m_book.textLength = textLength;
        return std::move(m_book);
    }

    const BookChapters& Found() const { return m_book; }

    // Moves the settled headings and the starts to the ends of `headings`
    // and `starts`.
    void HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts);

private:
    // A line longer than the head kept of it is told by that head alone: it
    // is looked at once the head is full, so that neither the line's text
    // nor the chapters after its start wait for its end. `passedTo` is the
    // end of the text taken.
    void LookAtLongLine(std::uint64_t passedTo) {
        if (!m_truncated) return;
        m_line = m_head;
        EndLine();
        m_carrying = false;
        m_passing = true;
        m_nPassedTo = passedTo;
    }

    // Moves past the rest of a line looked at already, from `at`: returns
    // the start of the line after it, or `count`.
    std::size_t PassLookedAtLine(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                                 std::size_t count, bool crLf) {
        const std::optional<std::size_t> lineFeed =
            IsUtf16(m_encoding) ? NextUtf16LineFeed(start, bytes, at, count) : m_lineFeeds.Next(at);
        if (!lineFeed) {
            m_nPassedTo = start + count - m_nDropped;
            return count;
        }
        m_passing = false;
        at = *lineFeed + (IsUtf16(m_encoding) ? 2 : 1);
        if (crLf) ++m_nDropped;
        m_nLineStart = start + at - m_nDropped;
        return at;
    }

    // Settles the headings before `to`, whole runs of them.
    void SettleHeadings(std::size_t to, bool textAfterLast);
    // The starts that the settled headings in [from, to) make.
    void AddStarts(std::size_t from, std::size_t to);

    // The first heading of the run, with only blank lines between them, that
    // the text so far ends in and that is not settled; the count of
    // headings when text follows the last.
    std::size_t OpenRunStart() const {
        if (m_textSinceHeading) return m_book.headings.size();
        return std::max(m_nRunStart, m_nSettled);
    }

    // A table of contents that never ends is none: a run of headings that
    // spans more than m_nLongestRun bytes of text from its first heading to
    // `at`, or holds kLongestTable headings and one more comes, is settled
    // as it stands, every heading of it a real one, and so is each heading
    // that goes on the run; neither the headings kept nor the text held for
    // them grow without end.
    void CloseLongRun(std::uint64_t at, bool oneMore) {
        const std::size_t first = OpenRunStart();
        const std::size_t count = m_book.headings.size();
        if (first == count) return;
        m_longRun = m_longRun || at - m_book.headings[first].offset > m_nLongestRun ||
                    (oneMore && count - first >= kLongestTable);
        if (!m_longRun) return;
        SettleHeadings(first, true);
        AddStarts(first, count);
        m_nSettled = count;
    }

    // The first heading at or after `offset`, or the count of headings.
    std::size_t FirstHeadingFrom(std::uint64_t offset) const {
        const auto found = std::lower_bound(
            m_book.headings.begin(), m_book.headings.end(), offset,
            [](const Heading& heading, std::uint64_t at) { return heading.offset < at; });
        return static_cast<std::size_t>(found - m_book.headings.begin());
    }

    // A line feed of UTF-16 is the unit 000A at an even offset.
    std::optional<std::size_t> NextUtf16LineFeed(std::uint64_t start, const std::uint8_t* bytes,
                                                 std::size_t from, std::size_t count) const {
        for (std::size_t at = from; at < count;) {
            const void* found = std::memchr(bytes + at, kLineFeed, count - at);
            if (found == nullptr) return std::nullopt;
            const auto index =
                static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
            const bool little = m_encoding == TextEncoding::Utf16Le;
            const std::uint64_t offset = start + index;
            if (little && offset % 2 == 0 && index + 1 < count && bytes[index + 1] == 0)
                return index;
            if (!little && offset % 2 == 1 && index > 0 && bytes[index - 1] == 0) return index - 1;
            at = index + 1;
        }
        return std::nullopt;
    }

    // For a custom pattern that can be searched across lines, the end of
    // the block's whole lines, its last LF, when they are searched at once:
    // when no CR stands among them but in a CR LF, since a line's end drops
    // it but a search across lines would meet it. In another encoding than
    // UTF-8 the lines are searched in UTF-8, converted for the block at once.
    std::optional<std::size_t> LinesSearchedAtOnce(std::uint64_t start, const std::uint8_t* bytes,
                                                   std::size_t count, bool crLf) {
        if (!m_pattern.SearchesAcrossLines()) return std::nullopt;
        if (m_encoding != TextEncoding::Utf8) return ConvertWholeLines(start, bytes, count, crLf);
        const std::size_t lastLineFeed =
            std::string_view(reinterpret_cast<const char*>(bytes), count).rfind('\n');
        if (lastLineFeed == std::string_view::npos) return std::nullopt;
        if (!OnlyLineEndCarriageReturns(bytes, lastLineFeed + 1, crLf)) return std::nullopt;
        return lastLineFeed;
    }

    static bool OnlyLineEndCarriageReturns(const std::uint8_t* bytes, std::size_t count,
                                           bool crLf) {
        const LineEndTally ends = TallyLineEnds(bytes, count);
        return ends.carriageReturns == (crLf ? ends.lineFeeds : 0);
    }

    // Converts the block's whole lines to UTF-8 for searches across them, and
    // returns its last LF. A line feed is one in every encoding here and in
    // UTF-8 alike, and conversion makes no other (a byte that is no
    // character becomes U+FFFD), so the n-th line of the one is the n-th
    // line of the other.
    std::optional<std::size_t> ConvertWholeLines(std::uint64_t start, const std::uint8_t* bytes,
                                                 std::size_t count, bool crLf) {
        m_utf8Lines.Clear();
        m_nConvertedAt = m_nUtf8At = 0;
        std::optional<std::size_t> last;
        if (IsUtf16(m_encoding)) {
            for (std::optional<std::size_t> lineFeed = NextUtf16LineFeed(start, bytes, 0, count);
                 lineFeed; lineFeed = NextUtf16LineFeed(start, bytes, *lineFeed + 2, count)) {
                last = lineFeed;
            }
        } else {
            last = m_lineFeeds.LastBefore(count);
        }
        if (!last) return std::nullopt;
        const std::size_t step = IsUtf16(m_encoding) ? 2 : 1;
        m_searchedUtf8.Append(bytes, *last + step, m_utf8Lines);
        const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_utf8Lines.Data());
        m_utf8LineFeeds.Mark(utf8, m_utf8Lines.Size());
        // UTF-16 keeps its CR LFs where other text has them folded.
        m_utf8CrLf = crLf || (IsUtf16(m_encoding) && EveryLineFeedFollowsACr(utf8));
        if (!OnlyLineEndCarriageReturns(utf8, m_utf8Lines.Size(), m_utf8CrLf)) return std::nullopt;
        return last;
    }

    // Moves past the lines from `at` on that the custom pattern cannot
    // match, by searches over many lines at once up to `lastLineFeed`,
    // counting them and noting whether they hold text; returns the start of
    // the line where a search found a match, or of the line after the last
    // LF. Where PCRE2 gives up on a search, the rest of the stretch is
    // matched line by line, as other encodings are, and each line the pattern
    // gives up on alone is reported. Between searches it asks whether to stop.
    std::size_t SkipToPossibleHeading(std::uint64_t start, const std::uint8_t* bytes,
                                      std::size_t at, std::size_t lastLineFeed, bool crLf) {
        while (at <= lastLineFeed && at >= m_nLineByLineTo) {
            const std::size_t searchedTo = SpanEnd(m_lineFeeds, at, lastLineFeed);
            const LinesMatch found = SearchLines(bytes, at, searchedTo, crLf);
            if (found.limitReached) {
                m_nLineByLineTo = lastLineFeed + 1;
                return at;
            }
            const std::size_t lineStart =
                found.at ? LineStartOf(bytes, at, *found.at) : searchedTo + 1;
            PassLines(start, bytes, at, lineStart, crLf);
            if (found.at) return lineStart;
            at = lineStart;
            if (m_stopCheck) m_stopCheck();
        }
        return at;
    }

    // SkipToPossibleHeading for a block of another encoding than UTF-8,
    // searched in its lines converted to UTF-8: returns the start in the
    // block of the line where a search found a match, or of the line after
    // the last LF.
    std::size_t SkipConvertedToPossibleHeading(std::uint64_t start, const std::uint8_t* bytes,
                                               std::size_t at, std::size_t count, bool crLf) {
        if (at < m_nLineByLineTo) return at;
        const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_utf8Lines.Data());
        const std::size_t lastLineFeed = m_utf8Lines.Size() - 1;
        m_nUtf8At = Utf8LineStart(start, bytes, at, count);
        m_nConvertedAt = at;
        while (m_nUtf8At <= lastLineFeed) {
            const std::size_t searchedTo = SpanEnd(m_utf8LineFeeds, m_nUtf8At, lastLineFeed);
            const LinesMatch found = SearchLines(utf8, m_nUtf8At, searchedTo, m_utf8CrLf);
            if (found.limitReached) {
                m_nLineByLineTo = count;
                return at;
            }
            const std::size_t lineStart =
                found.at ? LineStartOf(utf8, m_nUtf8At, *found.at) : searchedTo + 1;
            const LineEndTally passed = TallyLineEnds(utf8 + m_nUtf8At, lineStart - m_nUtf8At);
            if (HoldsText(utf8 + m_nUtf8At, lineStart - m_nUtf8At)) m_textSinceHeading = true;
            at = AfterLineFeeds(start, bytes, at, count, passed.lineFeeds);
            m_nLine += passed.lineFeeds;
            if (crLf) m_nDropped += passed.lineFeeds;
            m_nLineStart = start + at - m_nDropped;
            CloseLongRun(m_nLineStart, false);
            m_nConvertedAt = at;
            m_nUtf8At = lineStart;
            if (found.at) return at;
            if (m_stopCheck) m_stopCheck();
        }
        return at;
    }

    // Whether each LF of m_utf8Lines but one that begins it follows a CR.
    bool EveryLineFeedFollowsACr(const std::uint8_t* utf8) const {
        bool every = true;
        m_utf8LineFeeds.ForEachFrom(1, [&](std::size_t lineFeed) {
            every = utf8[lineFeed - 1] == kCarriageReturn;
            return every;
        });
        return every;
    }

    // The start in m_utf8Lines of the line that starts at `at` in the block,
    // going on from the last line start known in both.
    std::size_t Utf8LineStart(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                              std::size_t count) const {
        std::uint64_t lineFeeds = 0;
        if (IsUtf16(m_encoding)) {
            for (std::size_t from = m_nConvertedAt; from < at; ++lineFeeds) {
                from = NextUtf16LineFeed(start, bytes, from, count).value_or(count) + 2;
            }
        } else {
            lineFeeds = TallyLineEnds(bytes + m_nConvertedAt, at - m_nConvertedAt).lineFeeds;
        }
        std::size_t utf8At = m_nUtf8At;
        for (; lineFeeds > 0; --lineFeeds) {
            utf8At = m_utf8LineFeeds.Next(utf8At).value_or(m_utf8Lines.Size()) + 1;
        }
        return utf8At;
    }

    // The start of the line after `lineFeeds` more LFs of the block from `at`.
    std::size_t AfterLineFeeds(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                               std::size_t count, std::uint64_t lineFeeds) const {
        if (lineFeeds == 0) return at;
        if (IsUtf16(m_encoding)) {
            for (; lineFeeds > 0; --lineFeeds) {
                at = NextUtf16LineFeed(start, bytes, at, count).value_or(count) + 2;
            }
            return at;
        }
        std::size_t after = at;
        m_lineFeeds.ForEachFrom(at, [&](std::size_t lineFeed) {
            after = lineFeed + 1;
            return --lineFeeds > 0;
        });
        return after;
    }

    // The LF that ends the whole lines from `at` that the next search takes:
    // the last within its span, or the first after `at`.
    std::size_t SpanEnd(const LineFeedScanner& lineFeeds, std::size_t at,
                        std::size_t lastLineFeed) const {
        if (lastLineFeed - at < m_span.Bytes()) return lastLineFeed;
        const std::optional<std::size_t> last = lineFeeds.LastBefore(at + m_span.Bytes());
        return last && *last >= at ? *last : lineFeeds.Next(at).value_or(lastLineFeed);
    }

    // One search over the whole lines from `from` to the LF at `lastLineFeed`.
    LinesMatch SearchLines(const std::uint8_t* bytes, std::size_t from, std::size_t lastLineFeed,
                           bool crLf) {
        const std::string_view lines(reinterpret_cast<const char*>(bytes),
                                     lastLineFeed - (crLf ? 1 : 0));
        const auto began = std::chrono::steady_clock::now();
        const LinesMatch found =
            m_pattern.FindAcrossLines(lines, from, crLf ? LineEnd::CrLf : LineEnd::Lf);
        m_span.Took(std::chrono::steady_clock::now() - began);
        return found;
    }

    // The start of the line that holds `found`: just after the last LF
    // before it, or `from`.
    static std::size_t LineStartOf(const std::uint8_t* bytes, std::size_t from, std::size_t found) {
        if (found <= from) return from;
        const std::string_view before(reinterpret_cast<const char*>(bytes) + from, found - from);
        const std::size_t lineFeed = before.rfind('\n');
        return lineFeed == std::string_view::npos ? from : from + lineFeed + 1;
    }

    // Moves past the whole lines in [from, to), counting them and noting
    // whether they hold text.
    void PassLines(std::uint64_t start, const std::uint8_t* bytes, std::size_t from, std::size_t to,
                   bool crLf) {
        if (to == from) return;
        const std::uint64_t lineFeeds = TallyLineEnds(bytes + from, to - from).lineFeeds;
        m_nLine += lineFeeds;
        if (crLf) m_nDropped += lineFeeds;
        if (HoldsText(bytes + from, to - from)) m_textSinceHeading = true;
        m_nLineStart = start + to - m_nDropped;
        CloseLongRun(m_nLineStart, false);
    }

    // Moves past the whole lines from `at` on that are plain text by their
    // first character, neither blank nor a heading of the built-in rules,
    // taking the block's LFs 64 at a time; returns the start of the first
    // line that needs a closer look, or of the line the block cuts short.
    std::size_t SkipPlainLines(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                               std::size_t count, bool crLf) {
        const PlainLines plain = PlainLinesFrom(bytes, at, count);
        if (plain.count == 0) return at;
        m_nLine += plain.count;
        if (crLf) m_nDropped += plain.count;
        m_textSinceHeading = true;
        m_nLineStart = start + plain.end - m_nDropped;
        return plain.end;
    }

    struct PlainLines {
        std::size_t count = 0;
        std::size_t end = 0;  // the start of the line after them
    };
    PlainLines PlainLinesFrom(const std::uint8_t* bytes, std::size_t at, std::size_t count) {
        PlainLines plain{0, at};
        m_lineFeeds.ForEachFrom(at, [&](std::size_t lineFeed) {
            if (!IsPlainText(bytes + plain.end, count - plain.end)) return false;
            ++plain.count;
            plain.end = lineFeed + 1;
            return true;
        });
        return plain;
    }

    // Whether a whole line, followed by its line end in [bytes, bytes +
    // count), is plain text by its first character after an indent of up to
    // four spaces, tabs or ideographic spaces: most novels indent every
    // paragraph, and a heading may be indented as much.
    bool IsPlainText(const std::uint8_t* bytes, std::size_t count) {
        if (BeginsPlainly(bytes, count)) return true;
        const std::size_t indent = IndentLength(bytes, count);
        return indent > 0 && BeginsPlainly(bytes + indent, count - indent);
    }

    // Whether the first character of [bytes, bytes + count), which an LF
    // follows, is neither white nor one that a heading may begin with.
    bool BeginsPlainly(const std::uint8_t* bytes, std::size_t count) {
        const std::uint8_t lead = bytes[0];
        if (lead < 0x80) {
            return lead != kLineFeed && (!NotPlainAtStart(lead) || CountEndsAtOnce(bytes, count));
        }
        if (m_encoding == TextEncoding::Utf8) {
            return !NotPlainAtStart(FirstOfUtf8(bytes, count)) || CountEndsAtOnce(bytes, count);
        }
        return !m_twoByteStarts.Matters(m_codePoints, m_encoding, bytes) ||
               CountEndsAtOnce(bytes, count);
    }

    // Whether a line that needs a closer look by its first character is
    // plain text all the same: the character begins a count, and no more of
    // a count follows it. Kept out of line, as few lines get here.
    [[gnu::noinline]] bool CountEndsAtOnce(const std::uint8_t* bytes, std::size_t count) {
        std::size_t length = 2;
        if (bytes[0] < 0x80 || m_encoding == TextEncoding::Utf8) {
            const char32_t c = bytes[0] < 0x80 ? bytes[0] : FirstOfUtf8(bytes, count);
            if ((StartFlags(c) & (kMatters | kBeginsCount)) != kBeginsCount) return false;
            length = bytes[0] < 0x80 ? 1 : bytes[0] >= 0xE0 ? 3 : 2;
        } else if (!m_twoByteStarts.Has(m_codePoints, m_encoding, bytes, kBeginsCount)) {
            return false;
        }
        return count > length && !GoesOnCount(bytes + length, count - length);
    }

    // Whether the character at `bytes`, in a line followed by its LF within
    // `count` bytes, may go on a count at the line's start.
    bool GoesOnCount(const std::uint8_t* bytes, std::size_t count) {
        const std::uint8_t lead = bytes[0];
        if (lead < 0x80) return (StartFlags(lead) & kGoesOnCount) != 0;
        if (m_encoding == TextEncoding::Utf8) {
            return (StartFlags(FirstOfUtf8(bytes, count)) & kGoesOnCount) != 0;
        }
        // The LF that ends the line lies within `count`, so a character of
        // two bytes that begins here is read whole or is no character.
        return count < 2 || m_twoByteStarts.Has(m_codePoints, m_encoding, bytes, kGoesOnCount);
    }

    // The bytes of the first four characters of [bytes, bytes + count) that
    // are spaces, tabs or ideographic spaces, if they are. Kept out of line,
    // so that the test of an unindented line stays small where it is inlined.
    [[gnu::noinline]] std::size_t IndentLength(const std::uint8_t* bytes, std::size_t count) const {
        std::size_t at = 0;
        for (int white = 0; white < 4; ++white) {
            if (at < count && (bytes[at] == ' ' || bytes[at] == '\t')) {
                ++at;
            } else if (count - at >= sizeof(std::uint32_t) &&
                       m_ideographicSpace.Begins(bytes + at)) {
                at += m_ideographicSpace.Size();
            } else {
                break;
            }
        }
        return at;
    }

    // The code point that UTF-8 bytes begin with, read without checking
    // them: where they are no character, whatever it gives is a character
    // that matters no more than the U+FFFD they stand for.
    static char32_t FirstOfUtf8(const std::uint8_t* bytes, std::size_t count) {
        const std::uint8_t lead = bytes[0];
        if (lead >= 0xF0) return 0x10000;  // beyond the plane where anything matters
        const std::size_t length = lead >= 0xE0 ? 3 : 2;
        if (count < length) return 0xFFFD;
        return CodePoints::DecodeUtf8(bytes, static_cast<std::uint32_t>(length));
    }

    void Append(const std::uint8_t* bytes, std::size_t count) {
        const std::size_t kept = m_builtIn ? kLineHead : kLongestMatchedLine;
        const std::size_t room = kept - std::min(kept, m_head.size());
        m_head.append(reinterpret_cast<const char*>(bytes), std::min(room, count));
        m_truncated = m_truncated || count > room;
    }

    // The line's characters from its start, with the byte-order mark that
    // may open the text left out.
    std::size_t FirstCharacter() const {
        if (m_nLineStart != 0) return 0;
        const std::string_view head(m_line);
        if (m_encoding == TextEncoding::Utf8 && head.starts_with("\xEF\xBB\xBF")) return 3;
        if (IsUtf16(m_encoding) && head.size() >= 2) {
            const auto first = static_cast<std::uint8_t>(head[0]);
            const auto second = static_cast<std::uint8_t>(head[1]);
            if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) return 2;
        }
        return 0;
    }

    // Looks at the line's first characters: whether it is blank, and
    // whether it may be a heading of the built-in pattern.
    void LookAtStart(bool& blank, bool& mayBeHeading) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_line.data());
        std::size_t at = FirstCharacter();
        blank = true;
        mayBeHeading = false;
        int white = 0;
        while (at < m_line.size()) {
            const Character character = CharacterAt(m_encoding, bytes + at, m_line.size() - at);
            const char32_t c = m_codePoints.At(bytes + at, character);
            at += character.length;
            if (IsWhite(c)) {
                ++white;
                continue;
            }
            blank = false;
            if (white > 4) return;
            // What a downloader leaves before each heading begins so
            // (《》目录 第一回): the line may be one of a sequence.
            if (white == 0 && IsOneOf(c, kJunkFirsts)) {
                mayBeHeading = true;
                return;
            }
            if (IsOpeningMark(c)) continue;
            mayBeHeading =
                MayBeginHeading(c) || ((StartFlags(c) & kBeginsCount) != 0 && CountUnitFollows(at));
            return;
        }
        if (m_truncated) blank = false;
    }

    // Whether the characters of the line from `at` are more of a count and
    // then 章 or 回, a separator or the line's end; most lines that begin
    // with a numeral go on otherwise.
    bool CountUnitFollows(std::size_t at) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_line.data());
        while (at < m_line.size()) {
            const Character character = CharacterAt(m_encoding, bytes + at, m_line.size() - at);
            const char32_t c = m_codePoints.At(bytes + at, character);
            at += character.length;
            if ((StartFlags(c) & kBeginsCount) == 0) return (StartFlags(c) & kGoesOnCount) != 0;
        }
        return !m_truncated;
    }

    std::string LineInUtf8() {
        const std::size_t from = FirstCharacter();
        if (m_encoding == TextEncoding::Utf8) return std::string(m_line.substr(from));
        m_converted.Clear();
        m_toUtf8->Convert(reinterpret_cast<const std::uint8_t*>(m_line.data()) + from,
                          m_line.size() - from, m_converted);
        return std::string(m_converted.Data(), m_converted.Size());
    }

    void EndLine() {
        ++m_nLine;
        bool blank = false;
        bool mayBeHeading = false;
        LookAtStart(blank, mayBeHeading);
        if (blank) {
            CloseLongRun(m_nLineStart, false);
        } else {
            Look(mayBeHeading || !m_builtIn);
        }
        m_head.clear();
        m_truncated = false;
    }

    // The line's match, noting a line that the pattern gave up on. A custom
    // pattern may cost much on a line: it asks whether to stop first.
    std::optional<HeadingMatch> MatchAsked(const std::string& line) {
        if (!m_builtIn && m_stopCheck) m_stopCheck();
        // A line of another encoding was converted, and is UTF-8.
        const LineText text =
            m_encoding == TextEncoding::Utf8 ? LineText::Unchecked : LineText::ValidUtf8;
        LineMatch matched = m_pattern.MatchLine(line, text);
        if (matched.limitReached) m_book.limitReached.push_back({m_nLine, NotedText(line)});
        return matched.heading;
    }

    void Look(bool candidate) {
        std::string line;
        const bool front = ReadsFrontLines();
        if (candidate || front) line = LineInUtf8();
        std::optional<HeadingMatch> match;
        if (candidate) {
            while (!line.empty() && (line.back() == '\r')) line.pop_back();
            if (!m_truncated) match = MatchAsked(line);
            if (m_truncated && !m_builtIn) m_book.notMatched.push_back({m_nLine, NotedText(line)});
            if (!match && m_builtIn && OfferToSequences(line)) return;
            if (!match && m_builtIn && m_pattern.RejectedOnlyForLength(line)) {
                m_book.tooLong.push_back({m_nLine, NotedText(line)});
            }
        }
        if (!match) {
            if (front) m_book.frontLines.push_back(NotedText(line));
            m_textSinceHeading = true;
            return;
        }
        // The heading written twice, as downloaders do, is one heading.
        if (RepeatsLastHeading(line)) return;
        AddHeading(*match, line);
    }

    void AddHeading(const HeadingMatch& match, std::string_view line) {
        const bool first = !AnyHeading();
        Heading heading;
        heading.offset = m_nLineStart;
        heading.line = static_cast<std::uint32_t>(m_nLine);
        heading.kind = match.kind;
        heading.number = match.number;
        heading.text = TrimWhite(line);
        heading.followsHeadingClosely = !first && !m_textSinceHeading;
        if (first) m_book.frontMatter = m_textSinceHeading;
        if (heading.followsHeadingClosely) {
            CloseLongRun(m_nLineStart, true);
        } else {
            m_nRunStart = m_book.headings.size();
            m_longRun = false;
        }
        m_lastHeading = heading.text;
        m_book.headings.push_back(std::move(heading));
        m_textSinceHeading = false;
        if (m_builtIn) {
            if (auto confirmed = m_sequences.Took(m_book.headings.back())) {
                AddSequenceHeadings({*std::move(confirmed)});
            }
        }
    }

    // Offers a line that the built-in rules did not take to the sequences:
    // whether it is a heading of one.
    bool OfferToSequences(std::string_view line) {
        const SequencePlace place{m_nLineStart, m_nLine,
                                  !m_book.headings.empty() && !m_textSinceHeading,
                                  m_textSinceHeading, m_book.frontLines.size()};
        std::vector<SequenceHeading> taken = m_sequences.Offer(line, place);
        if (taken.empty()) return false;
        AddSequenceHeadings(std::move(taken));
        m_textSinceHeading = false;
        return true;
    }

    // Puts headings of a sequence in their places among those found, all
    // after the settled ones, as the lines of a sequence hold back the
    // settling until it is known; the text before the first heading is
    // what it was when its line was read.
    void AddSequenceHeadings(std::vector<SequenceHeading> taken) {
        std::deque<Heading>& headings = m_book.headings;
        for (SequenceHeading& each : taken) {
            const auto place = std::upper_bound(
                headings.begin() + static_cast<std::ptrdiff_t>(m_nSettled), headings.end(),
                each.heading.offset, [](std::uint64_t offset, const Heading& heading) {
                    return offset < heading.offset;
                });
            if (place == headings.begin() && m_nHandedOver == 0) {
                m_book.frontMatter = each.textBefore;
                m_book.frontLines.resize(std::min(m_book.frontLines.size(), each.frontLines));
            }
            std::erase_if(m_book.tooLong,
                          [&](const NotedLine& noted) { return noted.line == each.heading.line; });
            headings.insert(place, std::move(each.heading));
        }
    }

    // Whether a heading was found, handed over or not.
    bool AnyHeading() const { return m_nHandedOver > 0 || !m_book.headings.empty(); }

    // The start of a line, as the front matter and warnings keep it.
    static std::string NotedText(std::string_view line) {
        return TrimWhite(Utf8Start(line, kLineHead));
    }

    // Whether the line is one of those the front matter's title is looked for in.
    bool ReadsFrontLines() const {
        return !AnyHeading() && m_book.frontLines.size() < kFrontMatterTitleLines;
    }

    // Whether `line` says again what the heading before it says, only blank
    // lines between them.
    bool RepeatsLastHeading(std::string_view line) const {
        return AnyHeading() && !m_textSinceHeading &&
               WithoutWhite(line) == WithoutWhite(m_lastHeading);
    }

    const TextEncoding m_encoding;
    const HeadingPattern& m_pattern;
    const bool m_builtIn;
    const StopCheck m_stopCheck;
    const std::uint64_t m_nLongestRun;
    std::unique_ptr<TextConverter> m_toUtf8;
    CodePoints m_codePoints;
    ConvertedText m_converted;
    BookChapters m_book;
    // Headings numbered without 第, run on or behind a prefix.
    HeadingSequences m_sequences{m_pattern};
    TwoByteStarts m_twoByteStarts;
    const BytesOfCharacter m_ideographicSpace;
    LineFeedScanner m_lineFeeds;  // of the stretch being taken, in a byte encoding
    // For a custom pattern on another encoding than UTF-8: the stretch's
    // whole lines in UTF-8, their LFs, and the start of a line in both.
    SearchedUtf8 m_searchedUtf8;
    ConvertedText m_utf8Lines;
    LineFeedScanner m_utf8LineFeeds;
    std::size_t m_nConvertedAt = 0;
    std::size_t m_nUtf8At = 0;
    bool m_utf8CrLf = false;  // its lines end in CR LF
    SearchSpan m_span;
    std::size_t m_nLineByLineTo = 0;  // lines before it, in this stretch, are matched one by one
    std::size_t m_nDropped = 0;       // the CRs of CR LFs before the line, in this block
    std::string m_head;               // the first bytes of a line that a block cut short
    bool m_carrying = false;          // m_head holds the start of the line being read
    bool m_passing = false;           // the line being read was looked at by its head
    std::uint64_t m_nPassedTo = 0;    // the end of the text taken of that line
    std::string_view m_line;          // the first bytes of the line looked at
    bool m_truncated = false;         // the line is longer than m_line
    std::uint64_t m_nLineStart = 0;
    std::uint64_t m_nLine = 0;
    bool m_textSinceHeading = false;
    std::size_t m_nSettled = 0;   // headings whose part in the book is known
    std::size_t m_nRunStart = 0;  // the first heading of the last run of them
    bool m_longRun = false;       // that run is too long to be a table of contents
    // Headings handed over before those in m_book: its indices are this
    // many fewer than the book's.
    std::size_t m_nHandedOver = 0;
    bool m_anyStart = false;    // a start was found
    std::string m_lastHeading;  // the text of the last heading found
};

void ChapterFinder::Reader::SettleHeadings(std::size_t to, bool textAfterLast) {
    if (to <= m_nSettled) return;
    MarkContents(m_book.headings, m_nSettled, to, textAfterLast);
    AddStarts(m_nSettled, to);
    m_nSettled = to;
}

void ChapterFinder::Reader::AddStarts(std::size_t from, std::size_t to) {
    FindStarts(m_book, from, to, m_nHandedOver);
    if (m_anyStart || m_book.starts.empty()) return;
    m_anyStart = true;
    // Lines of a table of contents before the first start are text.
    if (m_book.starts.front().heading > 0) m_book.frontMatter = true;
}

void ChapterFinder::Reader::HandOver(std::deque<Heading>& headings,
                                     std::deque<ChapterStart>& starts) {
    const auto end = m_book.headings.begin() + static_cast<std::ptrdiff_t>(m_nSettled);
    headings.insert(headings.end(), std::make_move_iterator(m_book.headings.begin()),
                    std::make_move_iterator(end));
    m_book.headings.erase(m_book.headings.begin(), end);
    m_nHandedOver += m_nSettled;
    m_nRunStart -= std::min(m_nRunStart, m_nSettled);
    m_nSettled = 0;
    starts.insert(starts.end(), m_book.starts.begin(), m_book.starts.end());
    m_book.starts.clear();
}

ChapterFinder::ChapterFinder(const HeadingSearch& search)
    : m_reader(std::make_unique<Reader>(search)) {}

ChapterFinder::~ChapterFinder() = default;

void ChapterFinder::Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count,
                         bool crLf) {
    m_reader->Take(start, bytes, count, crLf);
}

std::uint64_t ChapterFinder::Settle() {
    return m_reader->Settle();
}

const BookChapters& ChapterFinder::Found() const {
    return m_reader->Found();
}

void ChapterFinder::HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts) {
    m_reader->HandOver(headings, starts);
}

BookChapters ChapterFinder::Finish(std::uint64_t textLength) {
    return m_reader->Finish(textLength);
}

bool ChapterCounter::CutsAt(const ChapterStart& start, bool frontMatter) {
    const bool cut = (m_nChapters >= m_nPerPiece || (m_first && frontMatter)) && start.offset > 0;
    m_first = false;
    if (cut) m_nChapters = 0;
    if (start.hasChapter) ++m_nChapters;
    return cut;
}

std::vector<std::uint64_t> ChapterCuts(const BookChapters& book, std::uint32_t perPiece) {
    std::vector<std::uint64_t> cuts;
    ChapterCounter counter(perPiece);
    for (const ChapterStart& start : book.starts) {
        if (counter.CutsAt(start, book.frontMatter)) cuts.push_back(start.offset);
    }
    return cuts;
}

bool EveryLineIsAHeading(const BookChapters& book) {
    const std::deque<Heading>& headings = book.headings;
    if (headings.empty() || !book.starts.empty() || book.frontMatter) return false;
    return std::all_of(headings.begin() + 1, headings.end(),
                       [](const Heading& heading) { return heading.followsHeadingClosely; }) &&
           headings.back().contents;
}

namespace {

// A text shorter than this in few pieces is no surprise.
constexpr std::uint64_t kLopsidedFrom = 100000;  // bytes

// The heading by which more than half of a book lies before its first
// heading or in one chapter, with the kind of the warning; nothing when the
// chapters share the book more evenly, or there are none.
std::optional<std::pair<const Heading*, ChapterWarningKind>> Lopsided(const BookChapters& book) {
    if (book.starts.empty() || book.textLength < kLopsidedFrom) return std::nullopt;
    const auto half = [&](std::uint64_t length) { return length > book.textLength / 2; };
    const Heading& first = book.headings[book.starts.front().heading];
    if (half(book.starts.front().offset)) {
        return std::pair{&first, ChapterWarningKind::MostBeforeFirstHeading};
    }
    for (std::size_t start = 0; start < book.starts.size(); ++start) {
        const std::uint64_t end =
            start + 1 < book.starts.size() ? book.starts[start + 1].offset : book.textLength;
        if (half(end - book.starts[start].offset)) {
            return std::pair{&book.headings[book.starts[start].heading],
                             ChapterWarningKind::MostInOneChapter};
        }
    }
    return std::nullopt;
}

// The warnings about lines that were not taken for headings: too long for
// the built-in rules, given up on by PCRE2, or too long to be matched.
void WarnOfNotedLines(const BookChapters& book, std::vector<ChapterWarning>& warnings) {
    const auto add = [&](const std::vector<NotedLine>& lines, ChapterWarningKind kind,
                         std::uint64_t limit) {
        for (const NotedLine& line : lines) {
            ChapterWarning warning{kind, line.line, line.text};
            warning.limit = limit;
            warnings.push_back(std::move(warning));
        }
    };
    add(book.tooLong, ChapterWarningKind::TooLongForHeading, kLongestHeading);
    add(book.limitReached, ChapterWarningKind::PatternLimitReached, 0);
    add(book.notMatched, ChapterWarningKind::TooLongToMatch, kLongestMatchedLine);
}

// The warning about a numbered heading after one numbered `last`, if its
// number does not follow on.
std::optional<ChapterWarning> NumberWarning(const Heading& heading, std::uint64_t last) {
    const std::uint64_t number = *heading.number;
    ChapterWarningKind kind;
    if (number == last) {
        kind = ChapterWarningKind::NumberRepeats;
    } else if (number < last) {
        kind = ChapterWarningKind::NumberGoesBack;
    } else if (number > last + 1) {
        kind = ChapterWarningKind::NumberSkips;
    } else {
        return std::nullopt;
    }
    ChapterWarning warning{kind, heading.line, heading.text};
    warning.heading = heading.kind;
    warning.number = number;
    warning.previous = last;
    return warning;
}

}  // namespace

std::vector<ChapterWarning> ChapterWarnings(const BookChapters& book) {
    std::vector<ChapterWarning> warnings;
    std::optional<std::uint64_t> lastChapter;
    std::optional<std::uint64_t> lastVolume;
    bool newVolume = false;
    auto check = [&](const Heading& heading, std::optional<std::uint64_t>& last,
                     bool restartAllowed) {
        if (last && !(restartAllowed && *heading.number == 1)) {
            if (auto warning = NumberWarning(heading, *last))
                warnings.push_back(*std::move(warning));
        }
        last = *heading.number;
    };
    for (const Heading& heading : book.headings) {
        if (heading.contents || !heading.number) continue;
        if (heading.kind == HeadingKind::Volume) {
            check(heading, lastVolume, false);
            newVolume = true;
        } else if (heading.kind == HeadingKind::Chapter) {
            check(heading, lastChapter, newVolume);
            newVolume = false;
        }
    }
    WarnOfNotedLines(book, warnings);
    if (const auto lopsided = Lopsided(book)) {
        const auto [heading, kind] = *lopsided;
        warnings.push_back({kind, heading->line, heading->text});
    }
    std::stable_sort(
        warnings.begin(), warnings.end(),
        [](const ChapterWarning& a, const ChapterWarning& b) { return a.line < b.line; });
    return warnings;
}

}  // namespace quillan
