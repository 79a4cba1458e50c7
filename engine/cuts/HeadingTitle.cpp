#include "HeadingTitle.h"

#include <algorithm>
#include <utility>

#include "ChapterHeadings.h"
#include "Chapters.h"
#include "Utf8Lines.h"

namespace quillan {

namespace {

// The length of the white space (space, tab, no-break or ideographic space)
// at the start of `text`, in bytes, or 0.
std::size_t WhiteSpaceAt(std::string_view text) {
    if (text.starts_with(' ') || text.starts_with('\t')) return 1;
    if (text.starts_with("\u00A0")) return 2;
    return text.starts_with(kIdeographicSpaceUtf8) ? kIdeographicSpaceUtf8.size() : 0;
}

// Each run of two or more white-space characters made one space; a single
// one stays as it is.
std::string WithSingleSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        std::size_t run = 0;
        std::size_t characters = 0;
        for (std::size_t length; (length = WhiteSpaceAt(text.substr(run))) != 0; run += length) {
            ++characters;
        }
        if (characters > 1) {
            result += ' ';
        } else {
            run = run == 0 ? 1 : run;
            result.append(text.substr(0, run));
        }
        text.remove_prefix(run);
    }
    return result;
}

// What downloaders add to a heading: a link, a bracket holding an ad or a
// "turn the page" note, a slogan that tells where more books are.
constexpr std::string_view kAdMarkers[] = {"尽在", "盡在", "更多", "本章未完",
                                           "http", "www",  ".com"};
constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
    {"[", "]"},   {"【", "】"}, {"(", ")"},   {"（", "）"}, {"［", "］"}, {"〔", "〕"},
    {"〖", "〗"}, {"{", "}"},   {"｛", "｝"}, {"<", ">"},   {"＜", "＞"}, {"《", "》"}};
constexpr std::string_view kLinkStarts[] = {"http://", "https://", "www."};
constexpr std::string_view kSloganEnds[] = {"尽在", "盡在"};
constexpr std::string_view kSloganStarts[] = {"全本", "更多"};
// What may stand between a title and what was cut after it.
constexpr std::string_view kLeftBeforeCut[] = {" ",  "\u3000", "\t", "-",  "—", "_", "|", ":",
                                               "：", ",",      "，", "、", "·", "~", "～"};

// `text` with its ASCII letters in lower case, byte for byte.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& byte : lower) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    return lower;
}

bool HoldsAdMarker(std::string_view text) {
    const std::string lower = AsciiLower(text);
    for (const std::string_view marker : kAdMarkers) {
        if (lower.find(marker) != std::string::npos) return true;
    }
    return false;
}

// The length of the bracketed ad that begins at `at` (to the end of `text`
// when it is never closed), or 0.
std::size_t BracketedAdAt(std::string_view text, std::size_t at) {
    for (const auto& [open, close] : kBrackets) {
        if (text.substr(at, open.size()) != open) continue;
        const std::size_t closing = text.find(close, at + open.size());
        const std::size_t end =
            closing == std::string_view::npos ? text.size() : closing + close.size();
        const std::string_view inside = text.substr(at + open.size(), end - at - open.size());
        return HoldsAdMarker(inside) ? end - at : 0;
    }
    return 0;
}

std::string WithoutBracketedAds(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t ad = BracketedAdAt(text, at);
        if (ad == 0) kept += text[at];
        at += ad == 0 ? 1 : ad;
    }
    return kept;
}

// Where a link or a slogan begins, from which the rest of `text` is junk.
std::size_t JunkTailAt(std::string_view text) {
    const std::string lower = AsciiLower(text);
    std::size_t tail = text.size();
    for (const std::string_view start : kLinkStarts) tail = std::min(tail, lower.find(start));
    for (const std::string_view end : kSloganEnds) {
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos || at >= tail) continue;
        // 尽在 in a title of its own (一切尽在不言中) is followed by neither.
        const std::string_view after = text.substr(at + end.size());
        const bool pointsOn = after.starts_with("：") || after.starts_with(":") ||
                              tail < text.size() || HoldsAdMarker(after);
        if (!pointsOn) continue;
        // The slogan runs back to the white space or punctuation before it,
        // or to the word that begins such slogans, whichever comes later.
        std::size_t from = 0;
        for (const std::string_view separator : kLeftBeforeCut) {
            const std::size_t before = text.rfind(separator, at);
            if (before != std::string_view::npos) from = std::max(from, before + separator.size());
        }
        for (const std::string_view start : kSloganStarts) {
            const std::size_t opener = text.substr(0, at).rfind(start);
            if (opener != std::string_view::npos) from = std::max(from, opener);
        }
        tail = std::min(tail, from);
    }
    return tail;
}

// `text` without what stood between it and a cut after it.
std::string_view WithoutLeftBeforeCut(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view left : kLeftBeforeCut) {
            if (!text.empty() && text.ends_with(left)) {
                text.remove_suffix(left.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// `heading` without links, bracketed ads and slogans.
std::string WithoutAds(std::string_view heading) {
    std::string text = WithoutBracketedAds(heading);
    const std::size_t tail = JunkTailAt(text);
    if (tail == text.size() && text.size() == heading.size()) return text;
    text.resize(tail);
    return std::string(WithoutLeftBeforeCut(text));
}

// A label that some books write before every chapter's heading.
constexpr std::string_view kBodyLabels[] = {"正文", "〖正文〗", "【正文】", "[正文]"};

// `text` without a leading label when a heading of the built-in rules
// follows it after white space.
std::string_view WithoutBodyLabel(std::string_view text) {
    for (const std::string_view label : kBodyLabels) {
        if (!text.starts_with(label)) continue;
        const std::string_view rest = WithoutLeadingWhiteSpace(text.substr(label.size()));
        if (rest.size() == text.size() - label.size()) continue;
        // A pattern serves one thread at a time, and books are cut side by side.
        static thread_local const HeadingPattern kBuiltIn = HeadingPattern::BuiltIn();
        if (rest.starts_with("第") && kBuiltIn.Match(rest)) return rest;
    }
    return text;
}

}  // namespace

std::string CleanTitle(std::string_view utf8Heading) {
    const std::string single = WithSingleSpaces(WithoutAds(WithoutWhiteSpaceAround(utf8Heading)));
    return std::string(WithoutBodyLabel(WithoutWhiteSpaceAround(single)));
}

std::string HeadingTitle(const Heading& heading) {
    const std::string_view text = heading.text;
    return CleanTitle(text.substr(std::min<std::size_t>(heading.titleFrom, text.size())));
}

}  // namespace quillan
