// Chapter headings that a book numbers in a form of its own, without 第:
// 一 青衫磊落险峰行, 一、title, 1. title, 2．title, 27 title, 1、title, 001,
// part1 title, Chapter.844, ☆、title. Such a line alone says little (a list
// inside a chapter, 1、苹果, looks the same), so a form is taken only as a
// sequence: four or more lines of it numbered 1, 2, 3, 4 … in a row, with text
// between them. Also a heading of the built-in rules that runs on into its
// text (第二回 title诗曰：…) when its number follows the heading before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chapters.h"

namespace quillan {

// Forms whose numbers count on from one to another: a book's 1. title and
// its bare 22 are one count, as are its 一 title and 一、title.
enum class SequenceFamily : std::uint8_t { Arabic, Chinese, Star };

// A line read as a possible heading of a sequence.
struct SequenceLine {
    SequenceFamily family = SequenceFamily::Arabic;
    std::optional<std::uint64_t> number;  // none for ☆、
    // The form as a reader would name it: "一 title", "1、title", "001",
    // "part1 title", "Chapter.1", "☆、title".
    std::string form;
    // Longer than a heading, or a title with sentence punctuation: it may
    // only go on a sequence already taken, as a heading run on into its text.
    bool runsOn = false;
};

// `line`: UTF-8 without its line end. Nothing when it is no such line.
std::optional<SequenceLine> ReadSequenceLine(std::string_view line);

// What a heading that runs on into its text is listed and named by: the
// line, without white space around it, up to the words that begin a verse
// (诗曰) or its first sentence punctuation, and at most 30 characters.
std::string RunOnTitle(std::string_view line);

// Where the words that begin a verse stand in `text`, after its first
// characters: the end of the title before them. Nothing when there are none.
std::optional<std::size_t> VerseStart(std::string_view text);

// Where the title `title`, made of `line`, ends in the line without its
// indent, as Heading::titleEnd keeps it: 0 when the title is the whole line.
std::uint16_t TitleEnd(std::string_view line, std::string_view title);

// Where a line stands, as the reader of a book tells it.
struct SequencePlace {
    std::uint64_t offset = 0;
    std::uint64_t line = 0;
    // Only blank lines since the last heading taken, and there is one.
    bool followsHeadingClosely = false;
    // Text that is not blank before the line, when no heading was taken yet.
    bool textBefore = false;
    // The front lines kept when the line was read.
    std::size_t frontLines = 0;
};

// A heading that a sequence gives the book, with what the book's front
// matter was when its line was read.
struct SequenceHeading {
    Heading heading;
    bool textBefore = false;
    std::size_t frontLines = 0;
};

// Follows the lines of a book that may be headings of a sequence, in order,
// and takes a form once its lines number four chapters in a row. Until
// then its lines wait, and so must the headings after the first of them.
class HeadingSequences {
public:
    // `pattern`: the built-in rules, for headings behind a prefix.
    explicit HeadingSequences(const HeadingPattern& pattern) : m_pattern(pattern) {}

    // A line that the built-in rules did not take; `line` in UTF-8. The
    // headings the book gains by it, in order: none, the line, or the
    // lines of a sequence taken now, the line last. The line's number is
    // known only to this object, not to the lines read before.
    std::vector<SequenceHeading> Offer(std::string_view line, const SequencePlace& place);
    // A heading of the built-in rules, taken. A heading that waited and that
    // this one confirms, for the book to gain before it.
    std::optional<SequenceHeading> Took(const Heading& heading);
    // A line that begins with `c` may be a heading behind a prefix of plain
    // words: `c` begins the book's name (书名 第一章).
    void ExpectPrefixFrom(char32_t c) { m_prefixFirst = c; }
    // The offset of the first line still waiting to be known, if any.
    std::optional<std::uint64_t> WaitsFrom() const;
    // Gives up the lines that have waited for more than a stretch of text
    // with no line that goes on their count, the text being read at `offset`.
    void Expire(std::uint64_t offset);

private:
    struct Entry {
        SequenceHeading taken;
        std::string form;
    };
    // Lines of one form that count on from one to another.
    using Chain = std::vector<Entry>;
    struct Family {
        std::vector<Chain> chains;  // that may yet become the sequence
        bool chosen = false;
        bool bare = false;             // the sequence taken is of numbers alone (22)
        std::uint64_t lastNumber = 0;  // of the sequence taken
        std::uint64_t lastLine = 0;
        bool volumeSince = false;  // a volume heading since its last line
        // The line read last of the family, which a list item follows closely.
        struct Read {
            std::uint64_t line;
            std::optional<std::uint64_t> number;
            std::string form;
        };
        std::optional<Read> lastRead;
    };
    struct BuiltInNumber {
        std::uint64_t number;
        std::string unit;
    };

    // Headings of the built-in rules behind the same few characters each,
    // as a downloader leaves them (《》目录 第一回): their chains, by prefix.
    struct Prefixed {
        std::string prefix;
        std::vector<SequenceHeading> chain;  // that may yet become the sequence
        bool chosen = false;
    };

    std::vector<SequenceHeading> OfferInFamily(const SequenceLine& read, Entry entry);
    std::vector<SequenceHeading> OfferPrefixed(std::string_view line, const SequencePlace& place);
    std::vector<SequenceHeading> Choose(Family& family, std::size_t chain);
    // Whether `chain` lies whole after the last line of a chain of another
    // form, not far after it: sections inside the first chapter of that
    // one, which waits for its second line.
    bool Nested(const Chain& chain) const;
    std::optional<SequenceHeading> RunOnOfBuiltIn(std::string_view line,
                                                  const SequencePlace& place);

    const HeadingPattern& m_pattern;
    std::array<Family, 3> m_families;
    std::vector<Prefixed> m_prefixed;
    char32_t m_prefixFirst = 0;  // none
    // A numbered chapter of the built-in rules was taken: the book numbers
    // its chapters with 第 (or as 二十四章), and no other count is wanted.
    bool m_builtInChapters = false;
    bool m_sequenceChosen = false;               // a form without 第 was taken
    std::optional<BuiltInNumber> m_lastBuiltIn;  // the last numbered chapter taken
    // A first heading that runs on (第一回 title诗曰：…), which the next
    // heading, numbered one more, confirms.
    std::optional<std::pair<SequenceHeading, BuiltInNumber>> m_runOnFirst;
};

// A style of heading in a book: "第N回", "一 title", "后记", "第N卷".
struct HeadingStyle {
    std::string name;  // in UTF-8
    bool numbered = false;
    std::size_t count = 0;  // the headings of the style

    bool operator==(const HeadingStyle&) const = default;
};

// The heading styles that make up a book's chapters, for a reader to see
// which the rules chose. Numbered styles come first, most headings first;
// then the keywords, in the book's order. Empty for a book with no heading.
std::vector<HeadingStyle> HeadingStyles(const BookChapters& book);

}  // namespace quillan
