#include "TextCuts.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "LineEnds.h"

namespace quillan {

namespace {

// Bytes past a place that must be there to tell the character there.
constexpr std::uint32_t kLookahead = kLongestCharacter - 1;
// Room kept before a new stretch for the end of the one before it.
constexpr std::uint32_t kKeepRoom = 16;

}  // namespace

TextCutFinder::TextCutFinder(TextCutRule rule)
    : m_chapterStarts(std::move(rule.chapterStarts)),
      m_rule(std::move(rule)),
      m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + kKeepRoom)) {
    if (m_rule.limit == 0 || (m_rule.mode == SplitMode::EqualParts && m_rule.parts < 2)) {
        m_done = true;
    }
    if (m_rule.Counts() && m_rule.encoding && !IsUtf16(*m_rule.encoding)) {
        m_pairWeights.assign(0x100 + 0x10000, 0);
    }
}

TextCutFinder::~TextCutFinder() = default;

void TextCutFinder::AddChapterStart(std::uint64_t offset) {
    if (!m_chapterStarts.empty() && offset <= m_chapterStarts.back()) {
        throw std::logic_error("chapter starts were added out of order");
    }
    m_chapterStarts.push_back(offset);
}

std::uint8_t* TextCutFinder::Room() {
    return m_buffer.get() + m_nCount;
}

void TextCutFinder::Took(std::uint32_t count) {
    m_nCount += count;
    m_anyText = m_anyText || count != 0;
    FindCuts(count == 0);
    if (count != 0) return KeepTail();
    // A piece that ends with the text is the last: no cut follows it.
    while (!m_cuts.empty() && m_cuts.back() >= m_nBase + m_nCount) m_cuts.pop_back();
}

bool TextCutFinder::Done() const {
    return m_done && (m_cuts.empty() || m_cuts.back() < m_nBase + m_nCount);
}

bool TextCutFinder::SurelyCuts() const {
    if (!m_cuts.empty()) return true;
    // Each share is at most half the text, so the first part ends before the
    // text does once a character follows the first.
    const bool shared =
        m_rule.mode == SplitMode::EqualParts && m_rule.parts >= 2 && m_rule.limit > 0;
    return shared && m_nBase + m_nCount > std::uint64_t{m_rule.markLength} + kLongestCharacter;
}

// A piece ends at the last chapter start within its limit, else at the last
// line end, else at the last character end; each of those seen so far is a
// place the end cannot come before, as the limit lies beyond all the text
// seen while the end is not found.
std::uint64_t TextCutFinder::SettledTo() const {
    if (m_rule.at == CutAt::Chapter) {
        if (const std::uint64_t chapter = LastChapterStartIn(m_nStart, m_nKnown)) return chapter;
    }
    if (m_rule.at == CutAt::Line || m_rule.at == CutAt::Chapter) {
        if (m_lineEnd && *m_lineEnd > m_nStart) return std::min(*m_lineEnd, m_nKnown);
    }
    return m_nKnown > FirstCharacterStart() ? m_nKnown : m_nStart;
}

bool TextCutFinder::IsLineFeedAt(std::uint64_t at) const {
    const std::uint8_t* const bytes = m_buffer.get() + (at - m_nBase);
    const std::uint64_t left = m_nBase + m_nCount - at;
    if (!m_rule.encoding || !IsUtf16(*m_rule.encoding)) return bytes[0] == kLineFeed;
    if (left < 2) return false;
    return m_rule.encoding == TextEncoding::Utf16Le ? bytes[0] == kLineFeed && bytes[1] == 0
                                                    : bytes[0] == 0 && bytes[1] == kLineFeed;
}

std::uint32_t TextCutFinder::Step() const {
    return m_rule.encoding && IsUtf16(*m_rule.encoding) ? 2 : 1;
}

void TextCutFinder::FindCuts(bool ended) {
    const std::uint64_t end = m_nBase + m_nCount;
    const std::uint64_t frontier =
        ended ? end : std::max(m_nBase, end - std::min<std::uint64_t>(end, kLookahead));
    while (!m_done) {
        std::uint64_t limit = 0;
        if (m_rule.Counts()) {
            if (!CountCharacters(frontier)) {
                m_done = ended;
                return;
            }
            limit = m_nKnown;
        } else {
            limit = m_rule.mode == SplitMode::FixedSize ? m_nStart + m_rule.limit
                                                        : m_nPart * m_rule.limit;
            // A share that the cut before it already passed still gets a
            // piece of its own.
            limit = std::max(limit, m_nStart + 1);
            if (!ended && limit >= frontier) return;
        }
        // A limit at the end of the text or beyond: the piece takes the rest.
        if (ended && limit >= end) {
            m_done = true;
            return;
        }
        Cut(CutBefore(limit));
    }
}

// A text of one or two bytes a character but UTF-16 keeps the weights of
// the characters of one byte and of two met so far: the same bytes make the
// same character of the same weight, which need not be worked out again.
TextCutFinder::Weighed TextCutFinder::WeighCharacter(const std::uint8_t* bytes,
                                                     std::size_t available) {
    const bool cached = !m_pairWeights.empty();
    std::size_t key = 0;
    if (cached) {
        key = bytes[0] < 0x80 || available < 2 ? bytes[0] : 0x100u + (bytes[0] << 8 | bytes[1]);
        if (const std::uint8_t weight = m_pairWeights[key]) return {key < 0x100 ? 1u : 2u, weight};
    }
    const Character character = CharacterAt(m_rule.encoding, bytes, available);
    const std::uint32_t weight = m_rule.weigh ? m_rule.weigh(bytes, character) : 1;
    const bool keyed = key < 0x100 ? character.length == 1 : character.length == 2;
    if (cached && character.valid && keyed && weight > 0 && weight < 0x100) {
        m_pairWeights[key] = static_cast<std::uint8_t>(weight);
    }
    return {character.length, weight};
}

void TextCutFinder::CountKnownCharacters(std::uint64_t frontier) {
    const std::vector<std::uint64_t>& starts = m_chapterStarts;
    if (m_pairWeights.empty() || m_nKnown < m_rule.markLength) return;
    // A chapter start is passed in the loop of every character.
    const std::uint64_t stop = m_countedAtChapter.size() < starts.size()
                                   ? std::min(frontier, starts[m_countedAtChapter.size()])
                                   : frontier;
    const std::uint8_t* const weights = m_pairWeights.data();
    const std::uint64_t end = m_nBase + m_nCount;
    std::uint64_t known = m_nKnown;
    std::uint64_t counted = m_nCounted;
    std::uint64_t inLine = m_nCountedInLine;
    std::uint64_t inAll = m_nCountedInAll;
    while (known < stop) {
        const std::uint8_t* const at = m_buffer.get() + (known - m_nBase);
        const bool single = at[0] < 0x80;
        if (!single && known + 1 >= end) break;
        const std::uint32_t weight = weights[single ? at[0] : 0x100u + (at[0] << 8 | at[1])];
        if (weight == 0 || counted + weight > m_rule.limit) break;
        known += single ? 1 : 2;
        counted += weight;
        inAll += weight;
        inLine = at[0] == kLineFeed ? 0 : inLine + weight;
    }
    m_nKnown = known;
    m_nCounted = counted;
    m_nCountedInLine = inLine;
    m_nCountedInAll = inAll;
}

bool TextCutFinder::CountCharacters(std::uint64_t frontier) {
    const std::uint8_t* const bytes = m_buffer.get();
    while (m_nKnown < frontier) {
        CountKnownCharacters(frontier);
        if (m_nKnown >= frontier) break;
        if (m_nKnown < m_rule.markLength) {
            m_nKnown = m_rule.markLength;
            continue;
        }
        const std::uint64_t at = m_nKnown - m_nBase;
        const Weighed character = WeighCharacter(bytes + at, m_nCount - at);
        const std::uint32_t weight = character.weight;
        if (m_nCounted + weight > m_rule.limit) return true;
        const bool lineFeed =
            m_pairWeights.empty() ? IsLineFeedAt(m_nKnown) : bytes[at] == kLineFeed;
        const std::vector<std::uint64_t>& starts = m_chapterStarts;
        while (m_countedAtChapter.size() < starts.size() &&
               starts[m_countedAtChapter.size()] <= m_nKnown) {
            m_countedAtChapter.push_back(m_nCountedInAll);
        }
        m_nKnown += character.length;
        m_nCounted += weight;
        m_nCountedInAll += weight;
        m_nCountedInLine = lineFeed ? 0 : m_nCountedInLine + weight;
    }
    return false;
}

std::uint64_t TextCutFinder::CutBefore(std::uint64_t limit) const {
    if (m_rule.at == CutAt::Chapter) {
        if (const std::uint64_t chapter = LastChapterStartIn(m_nStart, limit)) return chapter;
    }
    if (m_rule.at == CutAt::Line || m_rule.at == CutAt::Chapter) {
        if (const std::uint64_t lineEnd = LastLineEndIn(m_nStart, limit)) return lineEnd;
    }
    if (!m_rule.Counts()) return LastCharacterEndIn(limit);
    // A count of whole characters ends between two of them, unless a
    // single character weighs more than a whole piece: the piece holds it.
    if (limit > FirstCharacterStart()) return limit;
    return FirstCharacterEnd();
}

std::uint64_t TextCutFinder::FirstCharacterStart() const {
    return std::max<std::uint64_t>(m_nStart, m_rule.markLength);
}

std::uint64_t TextCutFinder::FirstCharacterEnd() const {
    const std::uint64_t first = FirstCharacterStart();
    if (first >= m_nBase + m_nCount) return first;
    const std::uint64_t at = first - m_nBase;
    return first + CharacterAt(m_rule.encoding, m_buffer.get() + at, m_nCount - at).length;
}

std::uint64_t TextCutFinder::LastLineEndIn(std::uint64_t from, std::uint64_t end) const {
    const std::uint32_t step = Step();
    const std::uint64_t low = std::max(from, m_nBase);
    if (end >= low + step) {
        // Units of UTF-16 lie at even offsets of the text.
        std::uint64_t at = (end - step) & ~std::uint64_t{step - 1};
        for (;; at -= step) {
            if (IsLineFeedAt(at)) return at + step;
            if (at < low + step) break;
        }
    }
    if (m_lineEnd && *m_lineEnd > from) return *m_lineEnd;
    return 0;
}

std::uint64_t TextCutFinder::LastChapterStartIn(std::uint64_t from, std::uint64_t end) const {
    const std::vector<std::uint64_t>& starts = m_chapterStarts;
    const auto after = std::upper_bound(starts.begin(), starts.end(), end);
    if (after == starts.begin() || *(after - 1) <= from) return 0;
    return *(after - 1);
}

std::optional<std::uint64_t> TextCutFinder::CountedSinceChapterStart(std::uint64_t at) const {
    const std::vector<std::uint64_t>& starts = m_chapterStarts;
    const auto found = std::lower_bound(starts.begin(), starts.end(), at);
    if (found == starts.end() || *found != at) return std::nullopt;
    const auto index = static_cast<std::size_t>(found - starts.begin());
    if (index >= m_countedAtChapter.size()) return std::nullopt;
    return m_nCountedInAll - m_countedAtChapter[index];
}

std::uint64_t TextCutFinder::LastCharacterEndIn(std::uint64_t end) const {
    const std::uint8_t* const bytes = m_buffer.get();
    if (m_nKnown > end || m_nKnown < m_nBase) {
        throw std::logic_error("a character cut lost its place in the text");
    }
    const std::uint64_t last = m_nBase + LastCharacterStart(m_rule.encoding, bytes, m_nCount,
                                                            m_nKnown - m_nBase, end - m_nBase);
    if (last > FirstCharacterStart()) return last;
    // A single character longer than the whole piece: the piece holds it.
    return FirstCharacterEnd();
}

void TextCutFinder::Cut(std::uint64_t at) {
    m_cuts.push_back(at);
    if (m_rule.Counts()) {
        // What was counted past a cut at an earlier line end belongs to the
        // next piece: the characters after that line end.
        m_nCounted = at >= m_nKnown ? 0 : CountedSinceChapterStart(at).value_or(m_nCountedInLine);
    }
    m_nStart = at;
    m_nKnown = std::max(m_nKnown, at);
    if (m_rule.mode == SplitMode::EqualParts && ++m_nPart >= m_rule.parts) m_done = true;
}

void TextCutFinder::KeepTail() {
    const std::uint64_t end = m_nBase + m_nCount;
    const std::uint64_t frontier =
        std::max(m_nBase, end - std::min<std::uint64_t>(end, kLookahead));
    const std::uint8_t* const bytes = m_buffer.get();
    if (!m_rule.Counts() && m_nKnown < frontier) {
        m_nKnown = m_nBase + LastCharacterStart(m_rule.encoding, bytes, m_nCount,
                                                m_nKnown - m_nBase, frontier - m_nBase);
    }
    // A piece cut at a line end may find its last one in this stretch.
    if (m_rule.at == CutAt::Line || m_rule.at == CutAt::Chapter) {
        if (const std::uint64_t lineEnd = LastLineEndIn(m_nBase, m_nKnown)) {
            m_lineEnd = lineEnd;
        }
    }
    const auto kept = static_cast<std::uint32_t>(end - m_nKnown);
    std::memmove(m_buffer.get(), bytes + (m_nKnown - m_nBase), kept);
    m_nBase = m_nKnown;
    m_nCount = kept;
}

}  // namespace quillan
