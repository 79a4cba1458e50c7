#include "HeadingCollector.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ContentsTables.h"
#include "HeadingStarts.h"
#include "HeadingWords.h"

namespace quillan {

namespace {

// A heading's index as a start keeps it: a source is less than 4 GiB long
// and a heading line at least three bytes, so 32 bits count them all.
std::uint32_t HeadingIndex(std::size_t index) {
    return static_cast<std::uint32_t>(index);
}

// A volume heading and the chapter heading right after it begin one piece.
// The headings looked at are those in [from, to), whole runs of them; the
// book's headings before `book.headings` are `before` more.
void FindStarts(BookChapters& book, std::size_t from, std::size_t to, std::size_t before) {
    const std::deque<Heading>& headings = book.headings;
    for (std::size_t index = from; index < to; ++index) {
        const Heading& heading = headings[index];
        if (heading.contents) continue;
        if (heading.kind != HeadingKind::Volume) {
            book.starts.push_back({heading.offset, HeadingIndex(before + index), true});
            continue;
        }
        // A volume whose line is its first chapter's heading as well begins
        // that chapter, and the heading after it begins the next.
        const bool chapterFollows = !heading.holdsChapter && index + 1 < headings.size() &&
                                    !headings[index + 1].contents &&
                                    headings[index + 1].kind != HeadingKind::Volume &&
                                    headings[index + 1].followsHeadingClosely;
        book.starts.push_back(
            {heading.offset, HeadingIndex(before + index), chapterFollows || heading.holdsChapter});
        if (chapterFollows) ++index;
    }
}

// Whether a heading's text ends in its number: 番外一, 番外12.
bool EndsInNumeral(std::string_view text) {
    if (!text.empty() && text.back() >= '0' && text.back() <= '9') return true;
    return std::any_of(std::begin(heading_words::kChineseNumerals),
                       std::end(heading_words::kChineseNumerals),
                       [&](std::string_view numeral) { return text.ends_with(numeral); });
}

}  // namespace

void HeadingCollector::CloseOpenLongRun(std::uint64_t at, bool oneMore) {
    const std::size_t first = OpenRunStart();
    const std::size_t count = m_book.headings.size();
    m_longRun = m_longRun || at - m_book.headings[first].offset > m_nLongestRun ||
                (oneMore && count - first >= kLongestTable);
    if (!m_longRun) return;
    SettleHeadings(first, true);
    AddStarts(first, count);
    m_nSettled = count;
}

std::size_t HeadingCollector::FirstHeadingFrom(std::uint64_t offset) const {
    const auto found = std::lower_bound(
        m_book.headings.begin(), m_book.headings.end(), offset,
        [](const Heading& heading, std::uint64_t at) { return heading.offset < at; });
    return static_cast<std::size_t>(found - m_book.headings.begin());
}

void HeadingCollector::AddHeading(const HeadingMatch& match, std::string_view line,
                                  std::uint64_t offset, std::uint64_t lineNumber) {
    const bool first = !AnyHeading();
    Heading heading;
    heading.offset = offset;
    heading.line = static_cast<std::uint32_t>(lineNumber);
    heading.kind = match.kind;
    heading.rank = match.rank;
    heading.holdsChapter = match.holdsChapter;
    heading.number = match.number;
    heading.text = TrimWhite(line);
    // A chapter's first verse on its heading's line is no part of its title.
    const std::optional<std::size_t> verse =
        m_builtIn && match.number ? VerseStart(heading.text) : std::nullopt;
    if (verse) {
        heading.text = TrimWhite(std::string_view(heading.text).substr(0, *verse));
        heading.titleEnd = TitleEnd(line, heading.text);
    }
    heading.followsHeadingClosely = !first && !m_textSinceHeading;
    if (first) m_book.frontMatter = m_textSinceHeading;
    if (first) m_collection.GiveUp();
    if (heading.followsHeadingClosely) {
        CloseLongRun(offset, true);
    } else {
        m_nRunStart = m_book.headings.size();
        m_longRun = false;
    }
    m_lastHeading = heading.text;
    m_lastMatch = match;
    m_nLastLine = heading.line;
    m_book.headings.push_back(std::move(heading));
    m_textSinceHeading = false;
    m_adOnly = false;
    if (m_builtIn) {
        if (auto confirmed = m_sequences.Took(m_book.headings.back())) {
            AddSequenceHeadings({*std::move(confirmed)});
        }
    }
}

bool HeadingCollector::OfferToSequences(std::string_view line, std::uint64_t offset,
                                        std::uint64_t lineNumber) {
    const SequencePlace place{offset, lineNumber, !m_book.headings.empty() && !m_textSinceHeading,
                              m_textSinceHeading, m_book.frontLines.size()};
    std::vector<SequenceHeading> taken = m_sequences.Offer(line, place);
    if (taken.empty()) return false;
    AddSequenceHeadings(std::move(taken));
    m_textSinceHeading = false;
    m_adOnly = false;
    return true;
}

// Puts headings of a sequence in their places among those found, all after
// the settled ones, as the lines of a sequence hold back the settling until
// it is known; the text before the first heading is what it was when its
// line was read.
void HeadingCollector::AddSequenceHeadings(std::vector<SequenceHeading> taken) {
    std::deque<Heading>& headings = m_book.headings;
    m_collection.GiveUp();
    for (SequenceHeading& each : taken) {
        const auto place = std::upper_bound(
            headings.begin() + static_cast<std::ptrdiff_t>(m_nSettled), headings.end(),
            each.heading.offset,
            [](std::uint64_t offset, const Heading& heading) { return offset < heading.offset; });
        if (place == headings.begin() && m_nHandedOver == 0) {
            m_book.frontMatter = each.textBefore;
            m_book.frontLines.resize(std::min(m_book.frontLines.size(), each.frontLines));
        }
        std::erase_if(m_book.tooLong,
                      [&](const NotedLine& noted) { return noted.line == each.heading.line; });
        headings.insert(place, std::move(each.heading));
    }
}

bool HeadingCollector::RepeatsLastHeading(std::string_view line, const HeadingMatch& match) {
    if (!AnyHeading() || (m_textSinceHeading && !m_adOnly)) return false;
    if (m_adOnly && !m_builtIn) return false;
    const std::string text = WithoutWhite(line);
    const std::string last = WithoutWhite(m_lastHeading);
    if (text == last) return true;
    if (!m_builtIn) return false;
    // 第五章 then 第伍章, or 第五章 then 第五章 风起: one heading, in other
    // numerals or with its title; so is 番外一 then 番外一 魂归故里.
    const bool sameNumber = match.number && match.number == m_lastMatch.number &&
                            match.kind == m_lastMatch.kind && match.rank == m_lastMatch.rank;
    const bool titledKeyword = match.kind == HeadingKind::Keyword &&
                               m_lastMatch.kind == HeadingKind::Keyword && text.starts_with(last) &&
                               EndsInNumeral(last);
    if (!sameNumber && !titledKeyword) return false;
    // The line that holds the title names the heading.
    if (text.size() > last.size() && m_nSettled < m_book.headings.size() &&
        m_book.headings.back().line == m_nLastLine) {
        m_book.headings.back().text = TrimWhite(line);
        m_lastHeading = m_book.headings.back().text;
    }
    return true;
}

std::uint64_t HeadingCollector::Settle(std::uint64_t lineStart, std::uint64_t lineSettled) {
    // The last run of headings may grow into a table of contents until text
    // follows it. A table waits for the headings after it.
    std::size_t open =
        m_given ? m_book.headings.size()
                : std::min(OpenRunStart(), FirstUndecidedTable(m_book.headings, m_nSettled));
    // So do the headings after a line that may begin a sequence.
    m_sequences.Expire(lineStart);
    const std::optional<std::uint64_t> waiting = m_sequences.WaitsFrom();
    if (waiting) open = std::min(open, FirstHeadingFrom(*waiting));
    SettleHeadings(open, true);
    std::uint64_t settled =
        open < m_book.headings.size() ? m_book.headings[open].offset : lineSettled;
    if (waiting) settled = std::min(settled, *waiting);
    // A book without headings waits from its first line that may be a
    // collection's title, for as long as it is not too long to hold.
    const std::optional<std::uint64_t> title =
        CollectsTitles() ? m_collection.WaitsFrom() : std::nullopt;
    if (title && lineStart - *title > CollectionTitles::kLongestHeld) {
        m_collection.GiveUp();
    } else if (title) {
        settled = std::min(settled, *title);
    }
    return settled;
}

BookChapters HeadingCollector::Finish(std::uint64_t textLength) {
    if (CollectsTitles()) AddCollectionTitles();
    SettleHeadings(m_book.headings.size(), m_textSinceHeading);
    m_outline.Level(m_book.headings, 0, m_book.headings.size());
    m_book.textLength = textLength;
    return std::move(m_book);
}

void HeadingCollector::SettleHeadings(std::size_t to, bool textAfterLast) {
    if (to <= m_nSettled) return;
    if (!m_given) MarkContents(m_book.headings, m_nSettled, to, textAfterLast);
    AddStarts(m_nSettled, to);
    m_nSettled = to;
}

void HeadingCollector::AddStarts(std::size_t from, std::size_t to) {
    FindStarts(m_book, from, to, m_nHandedOver);
    if (m_anyStart || m_book.starts.empty()) return;
    m_anyStart = true;
    // Lines of a table of contents before the first start are text.
    if (m_book.starts.front().heading > 0) m_book.frontMatter = true;
}

void HeadingCollector::HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts) {
    // What the headings after the settled ones say of them is known as far
    // as they are read.
    m_outline.Level(m_book.headings, 0, m_nSettled);
    const auto end = m_book.headings.begin() + static_cast<std::ptrdiff_t>(m_nSettled);
    headings.insert(headings.end(), std::make_move_iterator(m_book.headings.begin()),
                    std::make_move_iterator(end));
    m_book.headings.erase(m_book.headings.begin(), end);
    m_nHandedOver += m_nSettled;
    m_nRunStart -= std::min(m_nRunStart, m_nSettled);
    m_nSettled = 0;
    starts.insert(starts.end(), m_book.starts.begin(), m_book.starts.end());
    m_book.starts.clear();
}

void HeadingCollector::AddCollectionTitles() {
    std::vector<CollectionTitle> titles = m_collection.Titles();
    m_collection.GiveUp();
    if (titles.empty()) return;
    m_book.frontMatter = titles.front().linesBefore > 0;
    m_book.frontLines.resize(
        std::min<std::size_t>(m_book.frontLines.size(), titles.front().linesBefore));
    for (CollectionTitle& title : titles) {
        Heading heading;
        heading.offset = title.offset;
        heading.line = title.line;
        heading.text = std::move(title.text);
        m_book.headings.push_back(std::move(heading));
    }
    m_textSinceHeading = true;
}

}  // namespace quillan
