// The headings of a book as its lines are read: kept compactly, those of a
// sequence put in their places, the runs of them told tables of contents
// once later text decides, and the starts of pieces that the settled ones
// make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "ChapterHeadings.h"
#include "Chapters.h"
#include "CollectionTitles.h"
#include "HeadingOutline.h"
#include "HeadingSequences.h"

namespace quillan {

class HeadingCollector {
public:
    // With `given` headings, each one is a heading and none a line of a
    // table of contents, nor of a sequence.
    HeadingCollector(const HeadingPattern& pattern, bool builtIn, std::uint64_t longestRun,
                     bool given)
        : m_builtIn(builtIn), m_given(given), m_nLongestRun(longestRun), m_sequences(pattern) {}

    // Text that is not blank was read since the last heading.
    void NoteText() {
        m_textSinceHeading = true;
        m_adOnly = false;
    }
    bool TextSinceHeading() const { return m_textSinceHeading; }
    // Whether a heading was found and no text came after it yet: the next
    // line may be a site's ad before the heading written again.
    bool JustAfterHeading() const { return AnyHeading() && !m_textSinceHeading; }
    // A site's ad was read, the first text after a heading: the same heading
    // may follow it.
    void NoteAd() {
        m_textSinceHeading = true;
        m_adOnly = true;
    }

    // Whether a heading was found, handed over or not.
    bool AnyHeading() const { return m_nHandedOver > 0 || !m_book.headings.empty(); }

    // Whether the line is one of those the front matter's title is looked
    // for in.
    bool ReadsFrontLines() const {
        return !AnyHeading() && m_book.frontLines.size() < kFrontMatterTitleLines;
    }
    void AddFrontLine(std::string text) { m_book.frontLines.push_back(std::move(text)); }

    // Whether the lines are looked at for the titles of a collection: the
    // built-in rules have found no heading so far.
    bool CollectsTitles() const { return m_builtIn && m_collection.Active() && !AnyHeading(); }
    void OfferBlankToCollection() { m_collection.Blank(); }
    // A line that is no heading, without white space around it, or nothing
    // when it is too long for a title.
    void OfferToCollection(std::optional<std::string_view> line, std::uint64_t offset,
                           std::uint64_t lineNumber) {
        m_collection.Line(line, offset, static_cast<std::uint32_t>(lineNumber));
    }

    // The lines that warnings are about.
    void NoteTooLong(NotedLine line) { m_book.tooLong.push_back(std::move(line)); }
    void NoteLimitReached(NotedLine line) { m_book.limitReached.push_back(std::move(line)); }
    void NoteNotMatched(NotedLine line) { m_book.notMatched.push_back(std::move(line)); }

    // A table of contents that never ends is none: a run of headings that
    // spans more than the longest run's bytes of text from its first heading
    // to `at`, or holds kLongestTable headings and one more comes, is settled
    // as it stands, every heading of it a real one, and so is each heading
    // that goes on the run; neither the headings kept nor the text held for
    // them grow without end.
    void CloseLongRun(std::uint64_t at, bool oneMore) {
        if (OpenRunStart() == m_book.headings.size()) return;
        CloseOpenLongRun(at, oneMore);
    }

    // Adds the heading `match` that the line `line` (in UTF-8) is, which
    // begins at `offset` and is numbered `lineNumber`.
    void AddHeading(const HeadingMatch& match, std::string_view line, std::uint64_t offset,
                    std::uint64_t lineNumber);
    // Offers a line that the built-in rules did not take to the sequences:
    // whether it is a heading of one.
    bool OfferToSequences(std::string_view line, std::uint64_t offset, std::uint64_t lineNumber);
    // Lines that begin with `c`, the first of the book's name, may be
    // headings behind it.
    void ExpectPrefixFrom(char32_t c) { m_sequences.ExpectPrefixFrom(c); }
    // Whether `line`, which `match` takes, says again what the heading before
    // it says, only blank lines between them; the heading then takes the
    // title that the line adds.
    bool RepeatsLastHeading(std::string_view line, const HeadingMatch& match);

    // Settles what the text up to the line that begins at `lineStart`
    // decides; returns the offset before which nothing can change any more,
    // `lineSettled` at most where no heading waits.
    std::uint64_t Settle(std::uint64_t lineStart, std::uint64_t lineSettled);
    // Settles everything, for a text that has ended.
    BookChapters Finish(std::uint64_t textLength);
    const BookChapters& Found() const { return m_book; }
    // Moves the settled headings and the starts to the ends of `headings`
    // and `starts`.
    void HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts);

private:
    // The first heading of the run, with only blank lines between them, that
    // the text so far ends in and that is not settled; the count of
    // headings when text follows the last.
    std::size_t OpenRunStart() const {
        if (m_textSinceHeading) return m_book.headings.size();
        return std::max(m_nRunStart, m_nSettled);
    }
    void CloseOpenLongRun(std::uint64_t at, bool oneMore);
    // The first heading at or after `offset`, or the count of headings.
    std::size_t FirstHeadingFrom(std::uint64_t offset) const;
    void AddSequenceHeadings(std::vector<SequenceHeading> taken);
    // Settles the headings before `to`, whole runs of them.
    void SettleHeadings(std::size_t to, bool textAfterLast);
    // The starts that the settled headings in [from, to) make.
    void AddStarts(std::size_t from, std::size_t to);
    // At the end of a book without headings: the titles of a collection,
    // where its layout shows them.
    void AddCollectionTitles();

    const bool m_builtIn;
    const bool m_given;
    const std::uint64_t m_nLongestRun;
    BookChapters m_book;
    // Headings numbered without 第, run on or behind a prefix.
    HeadingSequences m_sequences;
    HeadingOutline m_outline;  // the levels of the headings handed over
    // Titles without numbers, looked for while no heading is found.
    CollectionTitles m_collection;
    bool m_textSinceHeading = false;
    // The text since the last heading is one site's ad.
    bool m_adOnly = false;
    std::size_t m_nSettled = 0;   // headings whose part in the book is known
    std::size_t m_nRunStart = 0;  // the first heading of the last run of them
    bool m_longRun = false;       // that run is too long to be a table of contents
    // Headings handed over before those in m_book: its indices are this
    // many fewer than the book's.
    std::size_t m_nHandedOver = 0;
    bool m_anyStart = false;    // a start was found
    std::string m_lastHeading;  // the text of the last heading found
    HeadingMatch m_lastMatch{HeadingKind::Chapter, std::nullopt};  // and what it is
    std::uint32_t m_nLastLine = 0;                                 // and its line
};

}  // namespace quillan
