// The chapters of a book: its heading lines found in a pass over the text,
// the lines of a table of contents told apart from real headings, and the
// places where pieces of whole chapters begin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChapterHeadings.h"
#include "SourceBlock.h"
#include "TextEncoding.h"

namespace quillan {

struct Heading {
    std::uint64_t offset = 0;  // of the line's start in the text
    std::uint64_t line = 0;    // the line's number, from 1
    HeadingKind kind = HeadingKind::Chapter;
    std::optional<std::uint64_t> number;
    std::string text;  // the line without white space around it, in UTF-8
    // Only blank lines stand between this heading and the one before it.
    bool followsHeadingClosely = false;
    // A line of a table of contents: listed nowhere, and no place to cut.
    bool contents = false;
};

// A line that reads as a heading but is too long to be one.
struct LongHeadingLine {
    std::uint64_t line = 0;
    std::string text;  // its start, in UTF-8
};

// Where a piece of whole chapters may begin.
struct ChapterStart {
    std::uint64_t offset = 0;
    std::size_t heading = 0;  // the heading that begins there
    bool hasChapter = false;  // false for a volume heading with no chapter right after it
};

struct BookChapters {
    std::vector<Heading> headings;
    std::vector<LongHeadingLine> tooLong;
    std::vector<ChapterStart> starts;
    std::string firstLine;     // the first line that is not blank, in UTF-8
    bool frontMatter = false;  // text that is not blank comes before the first start
    std::uint64_t textLength = 0;
};

// A pass over the text of `source` (`translate` as for ReadSourceBlock) in
// `encoding`, matching each line against `pattern`; `builtIn` says that
// it is the built-in pattern, whose headings begin with a few characters
// only, so that other lines need not be decoded. The source is back at its
// start afterwards.
BookChapters FindChapters(TextReadStream& source, bool translate, TextEncoding encoding,
                          const HeadingPattern& pattern, bool builtIn,
                          const BlockListener& listener);

// The cuts that give pieces of `perPiece` chapters each; the text before
// the first chapter, when it is not blank, is a piece of its own.
std::vector<std::uint64_t> ChapterCuts(const BookChapters& book, std::uint32_t perPiece);

// The headings whose numbers run backwards, repeat or skip, and the lines
// rejected for their length, as texts with line numbers, in line order.
std::vector<std::string> ChapterWarnings(const BookChapters& book);

// The heading each piece that starts at one of `pieceStarts` is named after:
// the heading of the chapter it starts in (the first line of the book for
// the text before the first heading), numbered "(1)", "(2)", ... when one
// chapter fills several pieces.
std::vector<std::string> PieceTitles(const BookChapters& book,
                                     const std::vector<std::uint64_t>& pieceStarts);

}  // namespace quillan
