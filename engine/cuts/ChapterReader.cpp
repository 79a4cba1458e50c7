#include "ChapterReader.h"

#include <algorithm>
#include <utility>

#include "HeadingWords.h"
#include "SiteAdLines.h"
#include "Utf8Characters.h"
#include "Utf8Lines.h"

namespace quillan {

namespace {

// The bytes of a line kept to look at: far more than a heading of the
// built-in rules takes, so a longer line is known to be no heading by its
// start alone. Also the most of a line kept as text of the front matter or
// of a warning.
constexpr std::size_t kLineHead = 512;

// The most bytes of a line, its indent and line end included, that may hold
// a collection's title: its characters take four bytes at most, UTF-16's
// two; an indent of a few spaces is allowed for.
constexpr std::size_t kLongestTitleBytes = 4 * kLongestCollectionTitle + 24;

// The start of a line, as the front matter and warnings keep it.
std::string NotedText(std::string_view line) {
    return TrimWhite(Utf8Start(line, kLineHead));
}

// The first character of the book's name, which its first line gives
// (风云录, 《风云录》, 书名：风云录), when it is no ASCII: a downloader may
// write the name before every heading.
std::optional<char32_t> BookNameFirst(std::string_view line) {
    std::string_view name = WithoutWhiteSpaceAround(line);
    for (const std::string_view label : {"《", "书名：", "书名:", "書名：", "書名:"}) {
        if (name.starts_with(label)) name = WithoutLeadingWhiteSpace(name.substr(label.size()));
    }
    if (name.empty() || static_cast<unsigned char>(name[0]) < 0x80) return std::nullopt;
    return heading_words::FirstCodePoint(name).first;
}

}  // namespace

ChapterFinder::Reader::Reader(const HeadingSearch& search)
    : m_encoding(search.encoding),
      m_pattern(search.pattern),
      m_builtIn(search.builtIn),
      m_stopCheck(search.stopCheck),
      m_given(search.given),
      m_toUtf8(m_encoding == TextEncoding::Utf8
                   ? nullptr
                   : TextConverter::Open(m_encoding, PieceEncoding::Utf8)),
      m_codePoints(m_encoding, m_toUtf8.get()),
      m_collector(search.pattern, search.builtIn && search.given == nullptr, search.longestRun,
                  search.given != nullptr),
      m_lineStarts(m_encoding, m_codePoints),
      m_utf8Lines(m_encoding, m_codePoints) {}

// The next stretch of text, from the offset `start`. With `crLf`, it is
// stored bytes in which every LF follows a CR, the pair one LF of text.
void ChapterFinder::Reader::Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count,
                                 bool crLf) {
    const std::uint32_t step = IsUtf16(m_encoding) ? 2 : 1;
    if (step == 1) m_lineFeeds.Mark(bytes, count);
    const std::optional<std::size_t> searchedTo = LinesSearchedAtOnce(start, bytes, count, crLf);
    m_nDropped = 0;
    m_nLineByLineTo = 0;
    m_span.NextStretch();
    std::size_t at = 0;
    while (at < count) {
        if (m_passing) {
            at = PassLookedAtLine(start, bytes, at, count, crLf);
            continue;
        }
        // The first lines of the book are kept apart, so they are looked at
        // alone.
        if (!m_carrying && !m_collector.ReadsFrontLines()) {
            if (searchedTo && at <= *searchedTo) {
                at = m_encoding == TextEncoding::Utf8
                         ? SkipToPossibleHeading(start, bytes, at, *searchedTo, crLf)
                         : SkipConvertedToPossibleHeading(start, bytes, at, count, crLf);
            } else if (m_builtIn && step == 1 && !m_given && !m_collector.JustAfterHeading() &&
                       !m_collector.CollectsTitles()) {
                // The line after a heading is looked at alone: it may be a
                // site's ad before the heading written again.
                at = SkipPlainLines(start, bytes, at, count, crLf);
            }
            if (at >= count) return;
        }
        const std::optional<std::size_t> lineFeed =
            step == 1 ? m_lineFeeds.Next(at) : NextUtf16LineFeed(start, bytes, at, count);
        // The line's text, without the CR of a CR LF.
        const std::size_t end = lineFeed ? *lineFeed - (crLf ? 1 : 0) : count;
        if (!lineFeed || m_carrying) {
            // A line that the block cuts short waits in m_head.
            Append(bytes + at, end - at);
            m_carrying = !lineFeed;
            if (!lineFeed) return LookAtLongLine(start + count - m_nDropped);
            m_line = m_head;
            EndLine();
        } else {
            m_line = std::string_view(reinterpret_cast<const char*>(bytes) + at,
                                      m_builtIn ? std::min(kLineHead, end - at) : end - at);
            m_truncated = m_line.size() < end - at;
            EndLine();
        }
        at = *lineFeed + step;
        if (crLf) ++m_nDropped;
        m_nLineStart = start + at - m_nDropped;
    }
}

BookChapters ChapterFinder::Reader::Finish(std::uint64_t textLength) {
    if (m_carrying) {
        m_line = m_head;
        EndLine();
    }
    BookChapters book = m_collector.Finish(textLength);
    if (m_given && m_nGiven < m_given->size()) book.givenBeyond = (*m_given)[m_nGiven];
    return book;
}

void ChapterFinder::Reader::LookAtLongLine(std::uint64_t passedTo) {
    if (!m_truncated) return;
    m_line = m_head;
    EndLine();
    m_carrying = false;
    m_passing = true;
    m_nPassedTo = passedTo;
}

std::size_t ChapterFinder::Reader::PassLookedAtLine(std::uint64_t start, const std::uint8_t* bytes,
                                                    std::size_t at, std::size_t count, bool crLf) {
    const std::optional<std::size_t> lineFeed =
        IsUtf16(m_encoding) ? NextUtf16LineFeed(start, bytes, at, count) : m_lineFeeds.Next(at);
    if (!lineFeed) {
        m_nPassedTo = start + count - m_nDropped;
        return count;
    }
    m_passing = false;
    at = *lineFeed + (IsUtf16(m_encoding) ? 2 : 1);
    if (crLf) ++m_nDropped;
    m_nLineStart = start + at - m_nDropped;
    return at;
}

// Moves past the whole lines from `at` on that are plain text by their
// first character, neither blank nor a heading of the built-in rules,
// taking the block's LFs 64 at a time; returns the start of the first
// line that needs a closer look, or of the line the block cuts short.
std::size_t ChapterFinder::Reader::SkipPlainLines(std::uint64_t start, const std::uint8_t* bytes,
                                                  std::size_t at, std::size_t count, bool crLf) {
    const PlainLines plain = m_lineStarts.PlainLinesFrom(m_lineFeeds, bytes, at, count);
    if (plain.count == 0) return at;
    m_nLine += plain.count;
    if (crLf) m_nDropped += plain.count;
    m_collector.NoteText();
    m_nLineStart = start + plain.end - m_nDropped;
    return plain.end;
}

void ChapterFinder::Reader::Append(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t kept = m_builtIn ? kLineHead : kLongestMatchedLine;
    const std::size_t room = kept - std::min(kept, m_head.size());
    m_head.append(reinterpret_cast<const char*>(bytes), std::min(room, count));
    m_truncated = m_truncated || count > room;
}

// The line's characters from its start, with the byte-order mark that
// may open the text left out.
std::size_t ChapterFinder::Reader::FirstCharacter() const {
    if (m_nLineStart != 0) return 0;
    const std::string_view head(m_line);
    if (m_encoding == TextEncoding::Utf8 && head.starts_with("\xEF\xBB\xBF")) return 3;
    if (IsUtf16(m_encoding) && head.size() >= 2) {
        const auto first = static_cast<std::uint8_t>(head[0]);
        const auto second = static_cast<std::uint8_t>(head[1]);
        if ((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF)) return 2;
    }
    return 0;
}

std::string ChapterFinder::Reader::LineInUtf8() {
    const std::size_t from = FirstCharacter();
    if (m_encoding == TextEncoding::Utf8) return std::string(m_line.substr(from));
    m_converted.Clear();
    m_toUtf8->Convert(reinterpret_cast<const std::uint8_t*>(m_line.data()) + from,
                      m_line.size() - from, m_converted);
    return std::string(m_converted.Data(), m_converted.Size());
}

void ChapterFinder::Reader::EndLine() {
    ++m_nLine;
    const LineLook look = m_lineStarts.LookAt(m_line, FirstCharacter(), m_truncated);
    if (m_given) {
        LookAsGiven(look);
    } else if (look.blank) {
        m_collector.CloseLongRun(m_nLineStart, false);
        if (m_collector.CollectsTitles()) m_collector.OfferBlankToCollection();
    } else {
        Look(look.mayBeHeading || !m_builtIn);
    }
    m_head.clear();
    m_truncated = false;
}

// A line of another encoding was converted, and is UTF-8: the pattern need
// not check it again.
LineText ChapterFinder::Reader::LineTextOf() const {
    return m_encoding == TextEncoding::Utf8 ? LineText::Unchecked : LineText::ValidUtf8;
}

// The line's match, noting a line that the pattern gave up on. A custom
// pattern may cost much on a line: it asks whether to stop first.
std::optional<HeadingMatch> ChapterFinder::Reader::MatchAsked(const std::string& line) {
    if (!m_builtIn && m_stopCheck) m_stopCheck();
    // A line of another encoding was converted, and is UTF-8.
    LineMatch matched = m_pattern.MatchLine(line, LineTextOf());
    if (matched.limitReached) m_collector.NoteLimitReached({m_nLine, NotedText(line)});
    return matched.heading;
}

void ChapterFinder::Reader::Look(bool candidate) {
    std::string line;
    const bool front = m_collector.ReadsFrontLines();
    const bool afterHeading = m_builtIn && m_collector.JustAfterHeading();
    // A line short enough to be a collection's title, in any encoding.
    const bool collecting = m_collector.CollectsTitles();
    const bool mayBeTitle = collecting && !m_truncated && m_line.size() <= kLongestTitleBytes;
    if (candidate || front || afterHeading || mayBeTitle) line = LineInUtf8();
    if (front && m_builtIn && m_collector.Found().frontLines.empty()) {
        if (const std::optional<char32_t> first = BookNameFirst(line)) {
            m_lineStarts.AlsoLookAt(*first);
            m_collector.ExpectPrefixFrom(*first);
            candidate = candidate ||
                        m_lineStarts.LookAt(m_line, FirstCharacter(), m_truncated).mayBeHeading;
        }
    }
    std::optional<HeadingMatch> match;
    if (candidate) {
        while (!line.empty() && (line.back() == '\r')) line.pop_back();
        if (!m_truncated) match = MatchAsked(line);
        if (m_truncated && !m_builtIn) m_collector.NoteNotMatched({m_nLine, NotedText(line)});
        if (!match && m_builtIn && m_collector.OfferToSequences(line, m_nLineStart, m_nLine))
            return;
        if (!match && m_builtIn && m_pattern.RejectedOnlyForLength(line, LineTextOf())) {
            m_collector.NoteTooLong({m_nLine, NotedText(line)});
        }
    }
    if (!match) {
        if (front) m_collector.AddFrontLine(NotedText(line));
        if (collecting) {
            const std::string trimmed = mayBeTitle ? TrimWhite(line) : std::string();
            m_collector.OfferToCollection(
                mayBeTitle ? std::optional<std::string_view>(trimmed) : std::nullopt, m_nLineStart,
                m_nLine);
        }
        if (afterHeading && !m_truncated && IsSiteAd(TrimWhite(line))) {
            m_collector.NoteAd();
        } else {
            m_collector.NoteText();
        }
        return;
    }
    // The heading written twice, as downloaders do, is one heading.
    if (m_collector.RepeatsLastHeading(line, *match)) return;
    m_collector.AddHeading(*match, line, m_nLineStart, m_nLine);
}

// A given heading is titled as given; the pattern, where it takes the line,
// tells only its kind and number, so that a volume keeps its first chapter
// with it as it does without the table.
void ChapterFinder::Reader::LookAsGiven(const LineLook& look) {
    const bool heading = m_nGiven < m_given->size() && (*m_given)[m_nGiven].line == m_nLine;
    if (!heading && look.blank) return;
    const bool front = m_collector.ReadsFrontLines();
    std::string line;
    if (heading || front) line = LineInUtf8();
    if (!heading) {
        if (front) m_collector.AddFrontLine(NotedText(line));
        m_collector.NoteText();
        return;
    }
    while (!line.empty() && (line.back() == '\r')) line.pop_back();
    HeadingMatch match{HeadingKind::Chapter, std::nullopt};
    if ((look.mayBeHeading || !m_builtIn) && !m_truncated) {
        const std::optional<HeadingMatch> matched = MatchAsked(line);
        if (matched) match = *matched;
    }
    m_collector.AddHeading(match, (*m_given)[m_nGiven].title, m_nLineStart, m_nLine);
    ++m_nGiven;
}

}  // namespace quillan
