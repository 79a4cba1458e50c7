/*
 * Judges a tag by its form alone. The whole tag is first compared with a fixed list of old tags;
 * otherwise it is split at its hyphens, and one index moves forward over the pieces, taking each
 * optional part where it fits. Nothing is looked up in a registry, so a made-up language of the
 * right shape passes. Letter case makes no difference.
 */
#include "LanguageTag.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillan {

namespace {

// Compared by ASCII range, so the locale has no say and a byte of a longer UTF-8 character is
// simply not a letter.
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAlphanumeric(char c) {
    return IsAlpha(c) || IsDigit(c);
}

// True for an empty text, so its callers check the length too.
bool AllOf(std::string_view text, bool (*kind)(char)) {
    return std::all_of(text.begin(), text.end(), kind);
}
bool Letters(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most && AllOf(text, IsAlpha);
}
bool Alphanumerics(std::string_view text, std::size_t least, std::size_t most) {
    return text.size() >= least && text.size() <= most && AllOf(text, IsAlphanumeric);
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// The tags registered before the grammar, that it does not produce.
constexpr std::array<std::string_view, 26> kGrandfathered = {
    "en-GB-oed", "i-ami",     "i-bnn",     "i-default",  "i-enochian",  "i-hak",  "i-klingon",
    "i-lux",     "i-mingo",   "i-navajo",  "i-pwn",      "i-tao",       "i-tay",  "i-tsu",
    "sgn-BE-FR", "sgn-BE-NL", "sgn-CH-DE", "art-lojban", "cel-gaulish", "no-bok", "no-nyn",
    "zh-guoyu",  "zh-hakka",  "zh-min",    "zh-min-nan", "zh-xiang"};

std::vector<std::string_view> SubtagsOf(std::string_view tag) {
    std::vector<std::string_view> subtags;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hyphen = tag.find('-', start);
        // At the last piece `hyphen` is npos, and the huge count that is left is cut by substr to
        // the text's end. An empty tag gives one empty piece, so the result has a first element
        // whatever the tag.
        subtags.push_back(tag.substr(start, hyphen - start));
        if (hyphen == std::string_view::npos) return subtags;
        start = hyphen + 1;
    }
}

// x-…: subtags of 1 to 8 letters and digits, at least one.
bool PrivateUseFrom(const std::vector<std::string_view>& subtags, std::size_t at) {
    // An x with nothing after it is refused.
    if (at + 1 >= subtags.size()) return false;
    for (std::size_t next = at + 1; next < subtags.size(); ++next) {
        if (!Alphanumerics(subtags[next], 1, 8)) return false;
    }
    return true;
}

// Four characters count only with a digit in front: 1996 is a variant, while Hant is left to be a
// script.
bool IsVariant(std::string_view subtag) {
    return Alphanumerics(subtag, 5, 8) ||
           (subtag.size() == 4 && IsDigit(subtag[0]) && Alphanumerics(subtag, 4, 4));
}

// language ["-" script] ["-" region] *("-" variant) *("-" extension) ["-" privateuse]
bool IsLangtag(const std::vector<std::string_view>& subtags) {
    std::size_t at = 0;
    const std::string_view language = subtags[at++];
    if (Letters(language, 2, 3)) {
        // Up to three extended language subtags.
        for (int extlang = 0; extlang < 3 && at < subtags.size() && Letters(subtags[at], 3, 3);
             ++extlang) {
            ++at;
        }
    } else if (!Letters(language, 4, 8)) {
        return false;
    }
    // The optional parts differ in length or kind, so one look at each piece is enough and the
    // index never goes back. For zh-Hant-TW it goes from 1 to 2 at the script and to 3 at the
    // region, which is the end.
    if (at < subtags.size() && Letters(subtags[at], 4, 4)) ++at;  // script
    if (at < subtags.size() &&
        (Letters(subtags[at], 2, 2) || (subtags[at].size() == 3 && AllOf(subtags[at], IsDigit)))) {
        ++at;  // region
    }
    while (at < subtags.size() && IsVariant(subtags[at])) ++at;
    // An x is left out here because it begins the private use part, which takes all the rest.
    while (at < subtags.size() && subtags[at].size() == 1 && Lower(subtags[at][0]) != 'x' &&
           IsAlphanumeric(subtags[at][0])) {
        // An extension: its singleton and at least one subtag of 2 to 8.
        std::size_t next = at + 1;
        while (next < subtags.size() && Alphanumerics(subtags[next], 2, 8)) ++next;
        // A singleton followed by the end or by another single character has no subtag of its own,
        // as in en-a or en-a-x-b.
        if (next == at + 1) return false;
        at = next;
    }
    if (at < subtags.size() && EqualsIgnoringCase(subtags[at], "x")) {
        return PrivateUseFrom(subtags, at);
    }
    // A piece that no step took is out of place: en-US-Latn stops at 2 of 3, since a script cannot
    // follow a region.
    return at == subtags.size();
}

}  // namespace

bool IsWellFormedLanguageTag(std::string_view tag) {
    // These go first because the grammar below refuses some of them, such as i-klingon with its
    // one-letter start.
    for (const std::string_view grandfathered : kGrandfathered) {
        if (EqualsIgnoringCase(tag, grandfathered)) return true;
    }
    const std::vector<std::string_view> subtags = SubtagsOf(tag);
    if (std::any_of(subtags.begin(), subtags.end(),
                    [](std::string_view subtag) { return subtag.empty(); })) {
        return false;
    }
    if (EqualsIgnoringCase(subtags[0], "x")) return PrivateUseFrom(subtags, 0);
    return IsLangtag(subtags);
}

}  // namespace quillan
