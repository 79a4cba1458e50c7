// The reader behind ChapterFinder: it reads the lines of a text in order,
// looks closer at those whose start may begin a heading, and hands the
// headings to the collector. Its search of a custom pattern across many
// lines at once is in PatternLines.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "BookCharacters.h"
#include "ChapterHeadings.h"
#include "Chapters.h"
#include "HeadingCollector.h"
#include "LineFeeds.h"
#include "LineStarts.h"
#include "SearchSpan.h"
#include "TextConverter.h"

namespace quillan {

// For a custom pattern on another encoding than UTF-8: the stretch's whole
// lines in UTF-8, their LFs, and the start of a line in both.
struct ConvertedLines {
    ConvertedLines(TextEncoding encoding, CodePoints& codePoints) : toUtf8(encoding, codePoints) {}

    SearchedUtf8 toUtf8;
    ConvertedText text;
    LineFeedScanner lineFeeds;
    std::size_t convertedAt = 0;  // a line start in the block
    std::size_t utf8At = 0;       // the same line's start in `text`
    bool crLf = false;            // its lines end in CR LF
};

class ChapterFinder::Reader {
public:
    explicit Reader(const HeadingSearch& search);

    // The next stretch of text, from the offset `start`. With `crLf`, it is
    // stored bytes in which every LF follows a CR, the pair one LF of text.
    void Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count, bool crLf);
    std::uint64_t Settle() {
        // No heading begins inside a line already looked at.
        return m_collector.Settle(m_nLineStart, m_passing ? m_nPassedTo : m_nLineStart);
    }
    BookChapters Finish(std::uint64_t textLength);
    const BookChapters& Found() const { return m_collector.Found(); }
    void HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts) {
        m_collector.HandOver(headings, starts);
    }

private:
    // A line longer than the head kept of it is told by that head alone: it
    // is looked at once the head is full, so that neither the line's text
    // nor the chapters after its start wait for its end. `passedTo` is the
    // end of the text taken.
    void LookAtLongLine(std::uint64_t passedTo);
    // Moves past the rest of a line looked at already, from `at`: returns
    // the start of the line after it, or `count`.
    std::size_t PassLookedAtLine(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                                 std::size_t count, bool crLf);
    std::optional<std::size_t> NextUtf16LineFeed(std::uint64_t start, const std::uint8_t* bytes,
                                                 std::size_t from, std::size_t count) const {
        return quillan::NextUtf16LineFeed(m_encoding, start, bytes, from, count);
    }
    std::size_t SkipPlainLines(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                               std::size_t count, bool crLf);
    void Append(const std::uint8_t* bytes, std::size_t count);
    std::size_t FirstCharacter() const;
    std::string LineInUtf8();
    void EndLine();
    std::optional<HeadingMatch> MatchAsked(const std::string& line);
    LineText LineTextOf() const;
    void Look(bool candidate);
    void LookAsGiven(const LineLook& look);

    // The search across lines, of PatternLines.cpp.
    std::optional<std::size_t> LinesSearchedAtOnce(std::uint64_t start, const std::uint8_t* bytes,
                                                   std::size_t count, bool crLf);
    std::optional<std::size_t> ConvertWholeLines(std::uint64_t start, const std::uint8_t* bytes,
                                                 std::size_t count, bool crLf);
    std::size_t SkipToPossibleHeading(std::uint64_t start, const std::uint8_t* bytes,
                                      std::size_t at, std::size_t lastLineFeed, bool crLf);
    std::size_t SkipConvertedToPossibleHeading(std::uint64_t start, const std::uint8_t* bytes,
                                               std::size_t at, std::size_t count, bool crLf);
    bool EveryLineFeedFollowsACr(const std::uint8_t* utf8) const;
    std::size_t Utf8LineStart(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                              std::size_t count) const;
    std::size_t AfterLineFeeds(std::uint64_t start, const std::uint8_t* bytes, std::size_t at,
                               std::size_t count, std::uint64_t lineFeeds) const;
    std::size_t SpanEnd(const LineFeedScanner& lineFeeds, std::size_t at,
                        std::size_t lastLineFeed) const;
    LinesMatch SearchLines(const std::uint8_t* bytes, std::size_t from, std::size_t lastLineFeed,
                           bool crLf);
    void PassLines(std::uint64_t start, const std::uint8_t* bytes, std::size_t from, std::size_t to,
                   bool crLf);

    const TextEncoding m_encoding;
    const HeadingPattern& m_pattern;
    const bool m_builtIn;
    const StopCheck m_stopCheck;
    const std::vector<TocEntry>* const m_given;
    std::size_t m_nGiven = 0;  // the first given heading not yet read
    std::unique_ptr<TextConverter> m_toUtf8;
    CodePoints m_codePoints;
    ConvertedText m_converted;
    HeadingCollector m_collector;
    LineStarts m_lineStarts;
    LineFeedScanner m_lineFeeds;  // of the stretch being taken, in a byte encoding
    ConvertedLines m_utf8Lines;
    SearchSpan m_span;
    std::size_t m_nLineByLineTo = 0;  // lines before it, in this stretch, are matched one by one
    std::size_t m_nDropped = 0;       // the CRs of CR LFs before the line, in this block
    std::string m_head;               // the first bytes of a line that a block cut short
    bool m_carrying = false;          // m_head holds the start of the line being read
    bool m_passing = false;           // the line being read was looked at by its head
    std::uint64_t m_nPassedTo = 0;    // the end of the text taken of that line
    std::string_view m_line;          // the first bytes of the line looked at
    bool m_truncated = false;         // the line is longer than m_line
    std::uint64_t m_nLineStart = 0;
    std::uint64_t m_nLine = 0;
};

}  // namespace quillan
