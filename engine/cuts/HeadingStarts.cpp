/*
 * Tells which characters at a line's start call for a closer look, and strips white space from
 * UTF-8 text. StartFlags keeps the rules in one table, built on its first call.
 * NotPlainAtStartTable boils that table down to one bit for each character, and
 * TwoByteStarts::Learn files its answers under the two bytes of an encoded character. TrimWhite
 * and WithoutWhite walk the text by whole characters and share IsWhite.
 */
#include "HeadingStarts.h"

#include "BookCharacters.h"
#include "Utf8Characters.h"

namespace quillan {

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
        // Added with |= because some of these hold flags already: a space ends with kMatters and
        // kGoesOnCount, 5, while '.' has kGoesOnCount alone, 4. Plain assignment would make lines
        // that begin with a space look plain.
        for (const char32_t after : kAfterCount) flags[after] |= kGoesOnCount;
        return flags;
    }();
    return c < kFlags.size() ? kFlags[c] : 0;
}

const std::vector<bool>& NotPlainAtStartTable() {
    static const std::vector<bool> kNotPlain = [] {
        std::vector<bool> notPlain(0x10000);
        for (char32_t each = 0; each < notPlain.size(); ++each) {
            // kGoesOnCount is left out, so 章 at a line's start, with no count before it, asks for
            // no closer look.
            notPlain[each] = (StartFlags(each) & (kMatters | kBeginsCount)) != 0;
        }
        return notPlain;
    }();
    return kNotPlain;
}

void TwoByteStarts::Learn(CodePoints& codePoints, TextEncoding encoding, const std::uint8_t* bytes,
                          Key key) {
    const Character character = CharacterAt(encoding, bytes, 2);
    const bool whole = character.length == 2 && character.valid;
    const char32_t c = whole ? codePoints.At(bytes, character) : 0;
    std::uint8_t flags = whole ? StartFlags(c) : 0;
    if (whole && c == m_alsoMatters) {
        m_asked[key.word] |= key.bit;
        // Tested before kMatters is added below, after which flags is never 0.
        if (flags == 0) m_onlyAsked[key.word] |= key.bit;
        flags |= kMatters;
    }
    m_known[key.word] |= key.bit;
    // A broken pair gets this bit but neither count bit, its flags being 0.
    if (!whole || flags & (kMatters | kBeginsCount)) m_notPlain[key.word] |= key.bit;
    if (flags & kBeginsCount) m_beginsCount[key.word] |= key.bit;
    if (flags & kGoesOnCount) m_goesOnCount[key.word] |= key.bit;
}

std::string TrimWhite(std::string_view utf8) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::size_t from = 0;
    std::size_t to = utf8.size();
    std::size_t lastKept = 0;
    bool anyKept = false;
    // White space inside the text stays, since lastKept moves on at each kept character: " a b "
    // gives from 1 and lastKept 4, so "a b".
    for (std::size_t at = 0; at < to;) {
        const Character character = Utf8CharacterAt(begin + at, to - at);
        const char32_t c = CodePointOfUtf8(begin + at, character.length);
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

std::string WithoutWhite(std::string_view utf8) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::string kept;
    kept.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = Utf8CharacterAt(begin + at, utf8.size() - at);
        if (!IsWhite(CodePointOfUtf8(begin + at, character.length))) {
            kept.append(utf8.substr(at, character.length));
        }
        at += character.length;
    }
    return kept;
}

}  // namespace quillan
