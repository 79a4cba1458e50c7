// The warnings about a book's chapters, as data: the headings whose numbers
// do not follow on, the lines not taken for headings for their length or
// the pattern's limits, and chapters that hold most of the book. The faces
// choose the words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ChapterHeadings.h"
#include "Chapters.h"

namespace quillan {

enum class ChapterWarningKind : std::uint8_t {
    NumberRepeats,           // a heading has the number of the one before
    NumberGoesBack,          // a heading's number is below the one before
    NumberSkips,             // numbers are missing between a heading and the one before
    TooLongForHeading,       // the line reads as a heading but is longer than `limit` characters
    PatternLimitReached,     // PCRE2 gave up on the line, which was taken for no heading
    TooLongToMatch,          // longer than `limit` bytes: not matched against the pattern
    MostBeforeFirstHeading,  // more than half of the book comes before this first heading
    MostInOneChapter,        // more than half of the book is in this heading's chapter
};

// Something about a line of the book that its reader may want to check.
struct ChapterWarning {
    ChapterWarningKind kind;
    std::uint64_t line = 0;  // its number, from 1
    std::string text;        // the heading, or the line's start, in UTF-8
    // The numbering kinds: the heading's kind (a chapter or a volume), its
    // number and the number before it.
    HeadingKind heading = HeadingKind::Chapter;
    std::uint64_t number = 0;
    std::uint64_t previous = 0;
    std::uint64_t limit = 0;  // the limit that a line too long passed

    bool operator==(const ChapterWarning&) const = default;
};

// The headings whose numbers run backwards, repeat or skip, the lines
// rejected for their length, those the pattern gave up on, and the heading
// before which, or after which in one chapter, more than half of a book of
// some size lies, in line order.
std::vector<ChapterWarning> ChapterWarnings(const BookChapters& book);

// Whether more than half of a book of some length lies before its first
// heading, as ChapterWarnings warns: its front part is then no mere title
// page, and a table of contents must reach it.
bool MostLiesBeforeFirstHeading(const BookChapters& book);

}  // namespace quillan
