#include "LineStarts.h"

#include <algorithm>

namespace quillan {

namespace {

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

// 第 in a byte encoding.
std::string_view OrdinalIn(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "\xE7\xAC\xAC";
        case TextEncoding::Gb18030:
            return "\xB5\xDA";
        case TextEncoding::Big5:
            return "\xB2\xC4";
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            break;
    }
    return {};
}

// The bytes of a line's start in which a prefix's 第 is looked for: 18
// characters of three bytes.
constexpr std::size_t kPrefixBytes = 54;

}  // namespace

LineStarts::LineStarts(TextEncoding encoding, CodePoints& codePoints)
    : m_encoding(encoding),
      m_codePoints(codePoints),
      m_ideographicSpace(IdeographicSpaceIn(encoding)),
      m_ordinal(OrdinalIn(encoding)) {}

bool LineStarts::OrdinalSoon(const std::uint8_t* bytes, std::size_t count) const {
    // Four bytes are read at each place; the line's LF lies within `count`.
    const std::size_t end = std::min(count, kPrefixBytes);
    for (std::size_t at = 1; at + sizeof(std::uint32_t) <= end && bytes[at] != kLineFeed; ++at) {
        if (m_ordinal.Begins(bytes + at)) return true;
    }
    return false;
}

// Whether a line that needs a closer look by its first character is plain
// text all the same: the character begins a count, and no more of a count
// follows it. Kept out of line, as few lines get here.
[[gnu::noinline]] bool LineStarts::CountEndsAtOnce(const std::uint8_t* bytes, std::size_t count) {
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
bool LineStarts::GoesOnCount(const std::uint8_t* bytes, std::size_t count) {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return (StartFlags(lead) & kGoesOnCount) != 0;
    if (m_encoding == TextEncoding::Utf8) {
        return (StartFlags(FirstOfUtf8(bytes, count)) & kGoesOnCount) != 0;
    }
    // The LF that ends the line lies within `count`, so a character of two
    // bytes that begins here is read whole or is no character.
    return count < 2 || m_twoByteStarts.Has(m_codePoints, m_encoding, bytes, kGoesOnCount);
}

// The bytes of the first four characters of [bytes, bytes + count) that are
// spaces, tabs or ideographic spaces, if they are. Kept out of line, so that
// the test of an unindented line stays small where it is inlined.
[[gnu::noinline]] std::size_t LineStarts::IndentLength(const std::uint8_t* bytes,
                                                       std::size_t count) const {
    std::size_t at = 0;
    for (int white = 0; white < 4; ++white) {
        if (at < count && (bytes[at] == ' ' || bytes[at] == '\t')) {
            ++at;
        } else if (count - at >= sizeof(std::uint32_t) && m_ideographicSpace.Begins(bytes + at)) {
            at += m_ideographicSpace.Size();
        } else {
            break;
        }
    }
    return at;
}

LineLook LineStarts::LookAt(std::string_view line, std::size_t from, bool truncated) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    LineLook look;
    int white = 0;
    for (std::size_t at = from; at < line.size();) {
        const Character character = CharacterAt(m_encoding, bytes + at, line.size() - at);
        const char32_t c = m_codePoints.At(bytes + at, character);
        at += character.length;
        if (IsWhite(c)) {
            ++white;
            continue;
        }
        look.blank = false;
        // A keyword alone may stand centred, far indented; a chapter's
        // heading is not indented so far.
        if (white > 4) {
            look.mayBeHeading = MayBeginKeyword(c);
            return look;
        }
        // What a downloader leaves before each heading begins so (《》目录
        // 第一回, ## 书名 正文 第01章), indented or not: the line may be one
        // of a sequence.
        if (IsOneOf(c, kJunkFirsts) || c == U'#') {
            // Indented, it begins prose as often (（他想）…): only a 第 soon
            // after it makes the line worth a look.
            look.mayBeHeading = white == 0 || OrdinalFollows(line, at);
            return look;
        }
        if (IsOpeningMark(c)) continue;
        if (white == 0 && c == m_alsoLookAt && OrdinalFollows(line, at)) {
            look.mayBeHeading = true;
            return look;
        }
        look.mayBeHeading = MayBeginHeading(c) || ((StartFlags(c) & kBeginsCount) != 0 &&
                                                   CountUnitFollows(line, at, truncated));
        return look;
    }
    if (truncated) look.blank = false;
    return look;
}

// Whether the ordinal 第 stands among the first characters of the line from
// `at`, where a heading behind a prefix has it.
bool LineStarts::OrdinalFollows(std::string_view line, std::size_t at) {
    constexpr int kPrefixCharacters = 18;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    // In a byte encoding 第 is written one way: its bytes are compared, and
    // no character before it is converted.
    const std::string_view ordinal = OrdinalIn(m_encoding);
    for (int read = 0; read < kPrefixCharacters && at < line.size(); ++read) {
        const Character character = CharacterAt(m_encoding, bytes + at, line.size() - at);
        if (ordinal.empty() ? m_codePoints.At(bytes + at, character) == U'第'
                            : character.valid && line.substr(at, character.length) == ordinal) {
            return true;
        }
        at += character.length;
    }
    return false;
}

// Whether the characters of the line from `at` are more of a count and then
// 章 or 回, a separator or the line's end; most lines that begin with a
// numeral go on otherwise.
bool LineStarts::CountUnitFollows(std::string_view line, std::size_t at, bool truncated) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    while (at < line.size()) {
        const Character character = CharacterAt(m_encoding, bytes + at, line.size() - at);
        const char32_t c = m_codePoints.At(bytes + at, character);
        at += character.length;
        if ((StartFlags(c) & kBeginsCount) == 0) return (StartFlags(c) & kGoesOnCount) != 0;
    }
    return !truncated;
}

}  // namespace quillan
