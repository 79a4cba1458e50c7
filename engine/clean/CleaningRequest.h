// What cleaning of the text a split is asked for: rules that each take or
// change whole lines, before any cut is looked for, so that sizes, counts
// and headings hold for the cleaned text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillan {

// The rules, in the order a line meets them and a report lists them.
enum class CleanRule : std::uint8_t {
    Urls,     // a line that is only a link or a domain
    Ads,      // a short line holding a domain and a site's slogan
    Titles,   // a line repeating the heading just above it
    Blanks,   // a blank line after a blank line
    Indent,   // a paragraph's indent made two ideographic spaces
    Spaces,   // white space at a line's end, zero-width characters
    Unwrap,   // a line joined to the hard-wrapped line before it
    Removed,  // a line matching a pattern of the user's
    // Not taken: a line kept because PCRE2 gave up on a pattern of the
    // user's (a limit of its matching reached), which the user must be told,
    // as the line may be one the pattern would have taken.
    RemoveGaveUp,
};
inline constexpr std::size_t kCleanRuleCount = 9;

// How many lines each rule took or changed, by rule.
using CleanedCounts = std::array<std::uint64_t, kCleanRuleCount>;

struct CleaningRequest {
    bool urls = false;
    bool ads = false;
    bool titles = false;
    bool blanks = false;
    bool indent = false;
    bool spaces = false;
    bool unwrap = false;
    // PCRE2 patterns (UTF-8) of lines that go, each known to compile.
    std::vector<std::string> removals;
    // The heading pattern (UTF-8) whose headings a repeated title follows;
    // empty: the built-in rules.
    std::string headingPattern;
    // Each line that goes or changes is told, with its text.
    bool tellsLines = false;

    bool Any() const {
        return urls || ads || titles || blanks || indent || spaces || unwrap || !removals.empty();
    }
    // Every rule but unwrapping, which changes lines and so is asked alone.
    static CleaningRequest All() {
        CleaningRequest all;
        all.urls = all.ads = all.titles = all.blanks = all.indent = all.spaces = true;
        return all;
    }
};

}  // namespace quillan
