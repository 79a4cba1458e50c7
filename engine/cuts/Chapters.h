// The chapters of a book: its heading lines found in a pass over the text,
// the lines of a table of contents told apart from real headings, and the
// places where pieces of whole chapters begin.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChapterHeadings.h"
#include "TableOfContents.h"
#include "TextBlock.h"
#include "TextEncoding.h"

namespace quillan {

// A custom pattern is matched against whole lines; a line that a block cuts
// short is gathered up to this many bytes, and a longer one is skipped with
// a warning, so that a book without line feeds needs no more memory.
inline constexpr std::size_t kLongestMatchedLine = 1024 * 1024;

// How many lines of the front matter, not blank, are kept for its title.
inline constexpr std::size_t kFrontMatterTitleLines = 8;

// A heading's number, if it has one, in the room of the number alone: the
// largest count stands for none (a heading numbered so is read as the one
// before it).
class HeadingNumber {
public:
    HeadingNumber() = default;
    // Made from a number or an optional one, and read as an optional one,
    // without a cast: it stands in for them.
    HeadingNumber(std::uint64_t number)  // NOLINT(google-explicit-constructor)
        : m_nNumber(static_cast<std::uint32_t>(std::min<std::uint64_t>(number, kNone - 1))) {}
    HeadingNumber(std::optional<std::uint64_t> number)  // NOLINT(google-explicit-constructor)
        : m_nNumber(number ? static_cast<std::uint32_t>(std::min<std::uint64_t>(*number, kNone - 1))
                           : kNone) {}
    bool has_value() const { return m_nNumber != kNone; }
    explicit operator bool() const { return has_value(); }
    std::uint64_t operator*() const { return m_nNumber; }
    std::uint64_t value_or(std::uint64_t none) const { return has_value() ? m_nNumber : none; }
    operator std::optional<std::uint64_t>() const {  // NOLINT(google-explicit-constructor)
        return has_value() ? std::optional(m_nNumber) : std::nullopt;
    }

private:
    // No book counts its chapters past four thousand million.
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t m_nNumber = kNone;
};

// The fields in an order that leaves no room between them: a book may have
// millions of headings.
struct Heading {
    std::uint64_t offset = 0;  // of the line's start in the text
    // The line without white space around it, in UTF-8; for a heading that
    // runs on into its text, the title alone.
    std::string text;
    // The line's number, from 1: a source of less than 4 GiB has fewer lines
    // than 32 bits count.
    std::uint32_t line = 0;
    HeadingNumber number;
    // Where the title ends, in bytes of the line in UTF-8 from its first
    // character after the indent: the rest of the line (诗曰：… after
    // 第五十八回潘金莲打狗伤人) is its chapter's first paragraph. 0 when the
    // whole line is the title.
    std::uint16_t titleEnd = 0;
    // How deep the heading stands in the book's outline, 0 at the top: a
    // heading belongs to the last heading before it of a lower level. A part
    // over volumes over chapters is 0, 1, 2; chapters without volumes are 0.
    std::uint8_t level = 0;
    // Bytes of `text` before its title: the prefix the book writes before
    // every heading (《》目录 第一回), as detection found it.
    std::uint8_t titleFrom = 0;
    HeadingKind kind : 2 = HeadingKind::Chapter;
    HeadingRank rank : 3 = HeadingRank::Chapter;
    // Only blank lines stand between this heading and the one before it.
    bool followsHeadingClosely : 1 = false;
    // A line of a table of contents: listed nowhere, and no place to cut.
    bool contents : 1 = false;
    // A volume's line that is its first chapter's heading too.
    bool holdsChapter : 1 = false;
};

// A line that a warning is about.
struct NotedLine {
    std::uint64_t line = 0;
    std::string text;  // its start, in UTF-8
};

// Where a piece of whole chapters may begin.
struct ChapterStart {
    std::uint64_t offset = 0;
    std::uint32_t heading = 0;  // the heading that begins there
    bool hasChapter = false;    // false for a volume heading with no chapter right after it
};

// The headings and starts are kept in deques: a book may have millions of
// them, which a vector would move to twice the room as it grows.
struct BookChapters {
    std::deque<Heading> headings;
    std::vector<NotedLine> tooLong;  // read as headings, but too long to be any
    // Lines on which the pattern reached one of PCRE2's limits: taken for no
    // heading, which they may have been.
    std::vector<NotedLine> limitReached;
    // Lines longer than a custom pattern is matched against, taken for no
    // heading.
    std::vector<NotedLine> notMatched;
    std::deque<ChapterStart> starts;
    // The first lines that are not blank before the first heading, in UTF-8
    // without white space around them: kFrontMatterTitleLines at most.
    std::vector<std::string> frontLines;
    bool frontMatter = false;  // text that is not blank comes before the first start
    std::uint64_t textLength = 0;
    // With the headings given: the first of them past the text's last line.
    std::optional<TocEntry> givenBeyond;
};

// Asked between searches for headings, within a stretch of text as well, so
// that a costly pattern does not keep a stop request waiting: it throws to
// stop the search, and does nothing otherwise.
using StopCheck = std::function<void()>;

// The most text a run of headings with only blank lines between them may
// span and still become a table of contents: what a scan ahead of the
// pieces holds while it waits to know.
inline constexpr std::uint64_t kLongestHeadingRun = 8 * 1024 * 1024;

// What a pass over a book looks for, and how it is stopped.
struct HeadingSearch {
    TextEncoding encoding;
    const HeadingPattern& pattern;
    // The built-in pattern, whose headings begin with a few characters only,
    // so that other lines need not be decoded.
    bool builtIn = true;
    StopCheck stopCheck;  // none: the search is not stopped
    std::uint64_t longestRun = kLongestHeadingRun;
    // An edited table of contents, in the order of its lines: its lines are
    // the headings, titled as it says, in place of those the pattern finds.
    const std::vector<TocEntry>* given = nullptr;
};

// The chapters of a text handed over in stretches, in order. Headings whose
// part in the book later text can still change (a run of them that may yet
// turn out to be a table of contents) wait; the rest, and the starts they
// make, are settled as the text comes.
class ChapterFinder {
public:
    explicit ChapterFinder(const HeadingSearch& search);
    ~ChapterFinder();
    ChapterFinder(const ChapterFinder&) = delete;
    ChapterFinder& operator=(const ChapterFinder&) = delete;

    // The next stretch of text, from the offset `start`. With `crLf`, it is
    // stored bytes in which every LF follows a CR, the pair one LF of text.
    void Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count, bool crLf);
    // Settles what the text so far decides, and returns the offset before
    // which no heading or start can change any more.
    std::uint64_t Settle();
    // Moves the headings settled so far and the starts to the ends of
    // `headings` and `starts`, for a finder that keeps no more than the
    // headings still to be settled.
    void HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts);
    // The chapters so far, but those handed over; frontMatter is final once
    // a start is known.
    const BookChapters& Found() const;
    // Settles everything, for a text of `textLength` bytes that has ended:
    // the chapters but those handed over, the starts' headings counted
    // among all the book's.
    BookChapters Finish(std::uint64_t textLength);

private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
};

// The cuts that give pieces of `perPiece` chapters each; the text before
// the first chapter, when it is not blank, is a piece of its own.
std::vector<std::uint64_t> ChapterCuts(const BookChapters& book, std::uint32_t perPiece);

// The rule of ChapterCuts, asked start by start in order, for a split that
// learns the starts as it goes.
class ChapterCounter {
public:
    explicit ChapterCounter(std::uint32_t perPiece) : m_nPerPiece(perPiece) {}
    // Whether a piece ends where the next start begins; `frontMatter` as the
    // book has it, known once its first start is.
    bool CutsAt(const ChapterStart& start, bool frontMatter);

private:
    const std::uint32_t m_nPerPiece;
    std::uint32_t m_nChapters = 0;  // begun since the last cut
    bool m_first = true;
};

// Whether every line of the text that is not blank was taken for a heading:
// they then make one table of contents, and the book has no chapter.
bool EveryLineIsAHeading(const BookChapters& book);

}  // namespace quillan
