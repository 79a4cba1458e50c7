#include "ChapterCutFinder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace quillan {

namespace {

// `later` are the chapters found after `earlier`: the headings and starts of
// both, in order, and the rest as `later` has it.
BookChapters Joined(BookChapters earlier, BookChapters later) {
    earlier.headings.insert(earlier.headings.end(), std::make_move_iterator(later.headings.begin()),
                            std::make_move_iterator(later.headings.end()));
    earlier.starts.insert(earlier.starts.end(), later.starts.begin(), later.starts.end());
    later.headings = std::move(earlier.headings);
    later.starts = std::move(earlier.starts);
    return later;
}

}  // namespace

ChapterCutFinder::ChapterCutFinder(const HeadingSearch& search, ChapterCutRule rule)
    : m_finder(search),
      m_nPerPiece(rule.perPiece),
      m_room(std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + 2)),
      m_utf16(IsUtf16(search.encoding)),
      m_counter(std::max<std::uint32_t>(rule.perPiece, 1)) {
    if (m_nPerPiece == 0) m_sized.emplace(std::move(rule.sized));
}

ChapterCutFinder::~ChapterCutFinder() = default;

std::uint8_t* ChapterCutFinder::Room() {
    // With no text waiting, the sized cut's own room takes the stretch, so
    // that what the chapters settle at once goes on without a copy.
    m_direct = m_sized && !m_utf16 && m_waiting.empty();
    return m_direct ? m_sized->Room() : m_room.get() + m_nKept;
}

void ChapterCutFinder::Took(std::uint32_t count) {
    if (m_ended) return;
    if (count == 0) return EndText();
    std::uint32_t whole = m_nKept + count;
    // UTF-16 is looked at in whole units.
    m_nKept = m_utf16 ? whole % 2 : 0;
    whole -= m_nKept;
    const std::uint8_t* const text = m_direct ? m_sized->Room() : m_room.get();
    m_finder.Take(m_nText, text, whole, false);
    m_nText += whole;
    SettleStretch();
    if (m_direct) {
        TookDirectly(text, whole);
    } else if (m_sized) {
        FeedSized(text, whole);
    }
    if (m_nKept != 0) m_room[0] = m_room[whole];
}

void ChapterCutFinder::TookDirectly(const std::uint8_t* text, std::uint32_t count) {
    const std::uint64_t settled = std::max(m_nSettledTo, m_nFed);
    const auto taken = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, settled - m_nFed));
    // The rest waits, copied before the cut takes its room back.
    Wait(text + taken, count - taken);
    if (taken == 0) return;
    m_sized->Took(taken);
    m_nFed += taken;
}

void ChapterCutFinder::Take(const TextStretch& stretch) {
    if (m_sized || m_utf16 || m_ended || stretch.count == 0) return CutFinder::Take(stretch);
    m_finder.Take(m_nText, stretch.bytes, stretch.count, stretch.crLf);
    m_nText += stretch.text;
    SettleStretch();
}

void ChapterCutFinder::SettleStretch() {
    m_nSettledTo = m_finder.Settle();
    // The finder keeps only what it has yet to settle.
    m_finder.HandOver(m_book.headings, m_book.starts);
    const BookChapters& found = m_finder.Found();
    if (m_book.frontLines.size() != found.frontLines.size()) m_book.frontLines = found.frontLines;
    m_book.frontMatter = found.frontMatter;
    TakeSettledStarts();
}

void ChapterCutFinder::EndText() {
    m_ended = true;
    m_nText += m_nKept;
    m_book = Joined(std::move(m_book), m_finder.Finish(m_nText));
    m_nSettledTo = m_nText;
    TakeSettledStarts();
    if (m_sized) {
        FeedSized(m_room.get(), m_nKept);
        m_sized->Took(0);
    }
    m_nKept = 0;
}

void ChapterCutFinder::TakeSettledStarts() {
    if (!m_sized) return CountStarts();
    for (; m_nNextStart < m_book.starts.size(); ++m_nNextStart) {
        m_sized->AddChapterStart(m_book.starts[m_nNextStart].offset);
    }
}

void ChapterCutFinder::CountStarts() {
    for (; m_nNextStart < m_book.starts.size(); ++m_nNextStart) {
        const ChapterStart& start = m_book.starts[m_nNextStart];
        if (m_counter.CutsAt(start, m_book.frontMatter)) m_cuts.push_back(start.offset);
    }
}

void ChapterCutFinder::FeedSized(const std::uint8_t* stretch, std::size_t count) {
    while (!m_waiting.empty()) {
        const std::vector<std::uint8_t>& front = m_waiting.front();
        const std::size_t waited =
            FeedSettled(front.data() + m_nWaitingFrom, front.size() - m_nWaitingFrom);
        m_nWaitingFrom += waited;
        m_nWaiting -= waited;
        if (m_nWaitingFrom < front.size()) break;
        m_waiting.pop_front();
        m_nWaitingFrom = 0;
    }
    // Text settled as it comes goes on without waiting.
    const std::size_t fed = m_waiting.empty() ? FeedSettled(stretch, count) : 0;
    Wait(stretch + fed, count - fed);
}

void ChapterCutFinder::Wait(const std::uint8_t* text, std::size_t count) {
    if (count == 0) return;
    m_waiting.emplace_back(text, text + count);
    m_nWaiting += count;
}

std::size_t ChapterCutFinder::FeedSettled(const std::uint8_t* text, std::size_t count) {
    std::size_t fed = 0;
    while (fed < count && m_nFed < m_nSettledTo) {
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            {m_nSettledTo - m_nFed, std::uint64_t{count - fed}, std::uint64_t{kSourceBlockSize}}));
        std::memcpy(m_sized->Room(), text + fed, length);
        m_sized->Took(length);
        fed += length;
        m_nFed += length;
    }
    return fed;
}

const std::vector<std::uint64_t>& ChapterCutFinder::Cuts() const {
    return m_sized ? m_sized->Cuts() : m_cuts;
}

std::uint64_t ChapterCutFinder::SettledTo() const {
    if (m_sized) return m_sized->SettledTo();
    // Every start before the settled offset is counted: the next cut lies
    // at or beyond it.
    return std::min(m_nSettledTo, m_nText);
}

}  // namespace quillan
