#include "ChapterWarnings.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quillan {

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
    std::optional<std::uint64_t> lastPart;
    bool newVolume = false;
    bool newPart = false;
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
        // Volumes count within a part (第二部 第一卷), as chapters within a
        // volume.
        if (heading.kind == HeadingKind::Volume && heading.rank == HeadingRank::Part) {
            check(heading, lastPart, false);
            newPart = newVolume = true;
        } else if (heading.kind == HeadingKind::Volume) {
            check(heading, lastVolume, newPart);
            newPart = false;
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

bool MostLiesBeforeFirstHeading(const BookChapters& book) {
    const auto lopsided = Lopsided(book);
    return lopsided && lopsided->second == ChapterWarningKind::MostBeforeFirstHeading;
}

}  // namespace quillan
