// The search of a custom pattern across many lines at once: the lines it
// cannot match are passed a block at a time, counted, and only the line of
// a match is read alone.
#include <chrono>

#include "ChapterReader.h"

namespace quillan {

// For a custom pattern that can be searched across lines, the end of
// the block's whole lines, its last LF, when they are searched at once:
// when no CR stands among them but in a CR LF, since a line's end drops
// it but a search across lines would meet it. In another encoding than
// UTF-8 the lines are searched in UTF-8, converted for the block at once.
std::optional<std::size_t> ChapterFinder::Reader::LinesSearchedAtOnce(std::uint64_t start,
                                                                      const std::uint8_t* bytes,
                                                                      std::size_t count,
                                                                      bool crLf) {
    // Given headings may be any lines: each line is looked at.
    if (m_given || !m_pattern.SearchesAcrossLines()) return std::nullopt;
    if (m_encoding != TextEncoding::Utf8) return ConvertWholeLines(start, bytes, count, crLf);
    const std::size_t lastLineFeed =
        std::string_view(reinterpret_cast<const char*>(bytes), count).rfind('\n');
    if (lastLineFeed == std::string_view::npos) return std::nullopt;
    if (!OnlyLineEndCarriageReturns(bytes, lastLineFeed + 1, crLf)) return std::nullopt;
    return lastLineFeed;
}

// Converts the block's whole lines to UTF-8 for searches across them, and
// returns its last LF. A line feed is one in every encoding here and in
// UTF-8 alike, and conversion makes no other (a byte that is no
// character becomes U+FFFD), so the n-th line of the one is the n-th
// line of the other.
std::optional<std::size_t> ChapterFinder::Reader::ConvertWholeLines(std::uint64_t start,
                                                                    const std::uint8_t* bytes,
                                                                    std::size_t count, bool crLf) {
    m_utf8Lines.text.Clear();
    m_utf8Lines.convertedAt = m_utf8Lines.utf8At = 0;
    std::optional<std::size_t> last;
    if (IsUtf16(m_encoding)) {
        for (std::optional<std::size_t> lineFeed = NextUtf16LineFeed(start, bytes, 0, count);
             lineFeed; lineFeed = NextUtf16LineFeed(start, bytes, *lineFeed + 2, count)) {
            last = lineFeed;
        }
    } else {
        last = m_lineFeeds.LastBefore(count);
    }
    if (!last) return std::nullopt;
    const std::size_t step = IsUtf16(m_encoding) ? 2 : 1;
    m_utf8Lines.toUtf8.Append(bytes, *last + step, m_utf8Lines.text);
    const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_utf8Lines.text.Data());
    m_utf8Lines.lineFeeds.Mark(utf8, m_utf8Lines.text.Size());
    // UTF-16 keeps its CR LFs where other text has them folded.
    m_utf8Lines.crLf = crLf || (IsUtf16(m_encoding) && EveryLineFeedFollowsACr(utf8));
    if (!OnlyLineEndCarriageReturns(utf8, m_utf8Lines.text.Size(), m_utf8Lines.crLf))
        return std::nullopt;
    return last;
}

// Moves past the lines from `at` on that the custom pattern cannot
// match, by searches over many lines at once up to `lastLineFeed`,
// counting them and noting whether they hold text; returns the start of
// the line where a search found a match, or of the line after the last
// LF. Where PCRE2 gives up on a search, the rest of the stretch is
// matched line by line, as other encodings are, and each line the pattern
// gives up on alone is reported. Between searches it asks whether to stop.
std::size_t ChapterFinder::Reader::SkipToPossibleHeading(std::uint64_t start,
                                                         const std::uint8_t* bytes, std::size_t at,
                                                         std::size_t lastLineFeed, bool crLf) {
    while (at <= lastLineFeed && at >= m_nLineByLineTo) {
        const std::size_t searchedTo = SpanEnd(m_lineFeeds, at, lastLineFeed);
        const LinesMatch found = SearchLines(bytes, at, searchedTo, crLf);
        if (found.limitReached) {
            m_nLineByLineTo = lastLineFeed + 1;
            return at;
        }
        const std::size_t lineStart = found.at ? LineStartOf(bytes, at, *found.at) : searchedTo + 1;
        PassLines(start, bytes, at, lineStart, crLf);
        if (found.at) return lineStart;
        at = lineStart;
        if (m_stopCheck) m_stopCheck();
    }
    return at;
}

// SkipToPossibleHeading for a block of another encoding than UTF-8,
// searched in its lines converted to UTF-8: returns the start in the
// block of the line where a search found a match, or of the line after
// the last LF.
std::size_t ChapterFinder::Reader::SkipConvertedToPossibleHeading(std::uint64_t start,
                                                                  const std::uint8_t* bytes,
                                                                  std::size_t at, std::size_t count,
                                                                  bool crLf) {
    if (at < m_nLineByLineTo) return at;
    const auto* utf8 = reinterpret_cast<const std::uint8_t*>(m_utf8Lines.text.Data());
    const std::size_t lastLineFeed = m_utf8Lines.text.Size() - 1;
    m_utf8Lines.utf8At = Utf8LineStart(start, bytes, at, count);
    m_utf8Lines.convertedAt = at;
    while (m_utf8Lines.utf8At <= lastLineFeed) {
        const std::size_t searchedTo =
            SpanEnd(m_utf8Lines.lineFeeds, m_utf8Lines.utf8At, lastLineFeed);
        const LinesMatch found =
            SearchLines(utf8, m_utf8Lines.utf8At, searchedTo, m_utf8Lines.crLf);
        if (found.limitReached) {
            m_nLineByLineTo = count;
            return at;
        }
        const std::size_t lineStart =
            found.at ? LineStartOf(utf8, m_utf8Lines.utf8At, *found.at) : searchedTo + 1;
        const LineEndTally passed =
            TallyLineEnds(utf8 + m_utf8Lines.utf8At, lineStart - m_utf8Lines.utf8At);
        if (HoldsText(utf8 + m_utf8Lines.utf8At, lineStart - m_utf8Lines.utf8At))
            m_collector.NoteText();
        at = AfterLineFeeds(start, bytes, at, count, passed.lineFeeds);
        m_nLine += passed.lineFeeds;
        if (crLf) m_nDropped += passed.lineFeeds;
        m_nLineStart = start + at - m_nDropped;
        m_collector.CloseLongRun(m_nLineStart, false);
        m_utf8Lines.convertedAt = at;
        m_utf8Lines.utf8At = lineStart;
        if (found.at) return at;
        if (m_stopCheck) m_stopCheck();
    }
    return at;
}

// Whether each LF of m_utf8Lines but one that begins it follows a CR.
bool ChapterFinder::Reader::EveryLineFeedFollowsACr(const std::uint8_t* utf8) const {
    bool every = true;
    m_utf8Lines.lineFeeds.ForEachFrom(1, [&](std::size_t lineFeed) {
        every = utf8[lineFeed - 1] == kCarriageReturn;
        return every;
    });
    return every;
}

// The start in m_utf8Lines of the line that starts at `at` in the block,
// going on from the last line start known in both.
std::size_t ChapterFinder::Reader::Utf8LineStart(std::uint64_t start, const std::uint8_t* bytes,
                                                 std::size_t at, std::size_t count) const {
    std::uint64_t lineFeeds = 0;
    if (IsUtf16(m_encoding)) {
        for (std::size_t from = m_utf8Lines.convertedAt; from < at; ++lineFeeds) {
            from = NextUtf16LineFeed(start, bytes, from, count).value_or(count) + 2;
        }
    } else {
        lineFeeds =
            TallyLineEnds(bytes + m_utf8Lines.convertedAt, at - m_utf8Lines.convertedAt).lineFeeds;
    }
    std::size_t utf8At = m_utf8Lines.utf8At;
    for (; lineFeeds > 0; --lineFeeds) {
        utf8At = m_utf8Lines.lineFeeds.Next(utf8At).value_or(m_utf8Lines.text.Size()) + 1;
    }
    return utf8At;
}

// The start of the line after `lineFeeds` more LFs of the block from `at`.
std::size_t ChapterFinder::Reader::AfterLineFeeds(std::uint64_t start, const std::uint8_t* bytes,
                                                  std::size_t at, std::size_t count,
                                                  std::uint64_t lineFeeds) const {
    if (lineFeeds == 0) return at;
    if (IsUtf16(m_encoding)) {
        for (; lineFeeds > 0; --lineFeeds) {
            at = NextUtf16LineFeed(start, bytes, at, count).value_or(count) + 2;
        }
        return at;
    }
    std::size_t after = at;
    m_lineFeeds.ForEachFrom(at, [&](std::size_t lineFeed) {
        after = lineFeed + 1;
        return --lineFeeds > 0;
    });
    return after;
}

// The LF that ends the whole lines from `at` that the next search takes:
// the last within its span, or the first after `at`.
std::size_t ChapterFinder::Reader::SpanEnd(const LineFeedScanner& lineFeeds, std::size_t at,
                                           std::size_t lastLineFeed) const {
    if (lastLineFeed - at < m_span.Bytes()) return lastLineFeed;
    const std::optional<std::size_t> last = lineFeeds.LastBefore(at + m_span.Bytes());
    return last && *last >= at ? *last : lineFeeds.Next(at).value_or(lastLineFeed);
}

// One search over the whole lines from `from` to the LF at `lastLineFeed`.
LinesMatch ChapterFinder::Reader::SearchLines(const std::uint8_t* bytes, std::size_t from,
                                              std::size_t lastLineFeed, bool crLf) {
    const std::string_view lines(reinterpret_cast<const char*>(bytes),
                                 lastLineFeed - (crLf ? 1 : 0));
    const auto began = std::chrono::steady_clock::now();
    const LinesMatch found =
        m_pattern.FindAcrossLines(lines, from, crLf ? LineEnd::CrLf : LineEnd::Lf);
    m_span.Took(std::chrono::steady_clock::now() - began);
    return found;
}

// Moves past the whole lines in [from, to), counting them and noting
// whether they hold text.
void ChapterFinder::Reader::PassLines(std::uint64_t start, const std::uint8_t* bytes,
                                      std::size_t from, std::size_t to, bool crLf) {
    if (to == from) return;
    const std::uint64_t lineFeeds = TallyLineEnds(bytes + from, to - from).lineFeeds;
    m_nLine += lineFeeds;
    if (crLf) m_nDropped += lineFeeds;
    if (HoldsText(bytes + from, to - from)) m_collector.NoteText();
    m_nLineStart = start + to - m_nDropped;
    m_collector.CloseLongRun(m_nLineStart, false);
}

}  // namespace quillan
