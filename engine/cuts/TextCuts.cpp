#include "TextCuts.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "LineEnds.h"
#include "Utf8Characters.h"
#include "Utf8Validation.h"

namespace quillan {

namespace {

// Bytes past a place that must be there to tell the character there.
constexpr std::uint32_t kLookahead = kLongestCharacter - 1;
// Room kept before a new stretch for the end of the one before it.
constexpr std::uint32_t kKeepRoom = 16;

// The last LF of [bytes, bytes + count), or nothing; eight bytes a step, as
// a line of a book is some tens of bytes and a block may have none.
const std::uint8_t* LastLineFeedIn(const std::uint8_t* bytes, std::size_t count) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kFeeds = kOnes * kLineFeed;
    std::size_t end = count;
    while (end >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + end - 8, sizeof word);
        const std::uint64_t x = word ^ kFeeds;
        if (((x - kOnes) & ~x & (kOnes << 7)) != 0) break;
        end -= 8;
    }
    while (end > 0) {
        if (bytes[--end] == kLineFeed) return bytes + end;
    }
    return nullptr;
}

// How the weights of a counted text's characters are remembered: a byte
// below 0x80 by itself, and a character of two bytes, or of three in UTF-8,
// or a UTF-16 unit, by 0x100 + its two bytes, its code point or its unit.
// The same key is the same character, of the same weight.
enum class WeightKeys : std::uint8_t { kNone, kPairs, kUtf8, kUtf16Le, kUtf16Be };
constexpr std::size_t kWeightKeys = 0x100 + 0x10000;

WeightKeys KeysOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return WeightKeys::kUtf8;
        case TextEncoding::Utf16Le:
            return WeightKeys::kUtf16Le;
        case TextEncoding::Utf16Be:
            return WeightKeys::kUtf16Be;
        case TextEncoding::Gb18030:
        case TextEncoding::Big5:
            break;
    }
    return WeightKeys::kPairs;
}

struct KeyedCharacter {
    std::uint32_t key;
    std::uint32_t length;  // 0: a character with no key, or not all there
    bool lineFeed;
};

// The key of the character at `at`, of which `left` bytes are there. For
// pairs of GB18030 or Big5 the key may be of bytes that are no character
// of two: no weight is remembered for those.
template <WeightKeys kKeys>
[[gnu::always_inline]] inline KeyedCharacter KeyAt(const std::uint8_t* at, std::uint64_t left) {
    if constexpr (kKeys == WeightKeys::kUtf16Le || kKeys == WeightKeys::kUtf16Be) {
        if (left < 2) return {0, 0, false};
        const std::uint32_t unit =
            kKeys == WeightKeys::kUtf16Le ? (at[1] << 8 | at[0]) : (at[0] << 8 | at[1]);
        if ((unit & 0xF800) == 0xD800) return {0, 0, false};
        return {0x100 + unit, 2, unit == kLineFeed};
    } else {
        if (at[0] < 0x80) return {at[0], 1, at[0] == kLineFeed};
        if constexpr (kKeys == WeightKeys::kPairs) {
            if (left < 2) return {0, 0, false};
            return {0x100u + (at[0] << 8 | at[1]), 2, false};
        } else {
            // Most of a Chinese book: three bytes of lead E1-EC, EE or EF,
            // which no rule but the continuation bytes' limits.
            const std::uint8_t lead = at[0];
            if (left >= 3 && lead >= 0xE1 && lead != 0xED && (at[1] & 0xC0) == 0x80 &&
                (at[2] & 0xC0) == 0x80 && lead <= 0xEF) {
                return {0x100u + ((lead & 0x0Fu) << 12 | (at[1] & 0x3Fu) << 6 | (at[2] & 0x3Fu)), 3,
                        false};
            }
            const Character character = Utf8CharacterAt(at, left);
            if (!character.valid || character.length == 4) return {0, 0, false};
            return {0x100u + CodePointOfUtf8(at, character.length), character.length, false};
        }
    }
}

KeyedCharacter KeyAt(WeightKeys keys, const std::uint8_t* at, std::uint64_t left) {
    switch (keys) {
        case WeightKeys::kPairs:
            return KeyAt<WeightKeys::kPairs>(at, left);
        case WeightKeys::kUtf8:
            return KeyAt<WeightKeys::kUtf8>(at, left);
        case WeightKeys::kUtf16Le:
            return KeyAt<WeightKeys::kUtf16Le>(at, left);
        case WeightKeys::kUtf16Be:
            return KeyAt<WeightKeys::kUtf16Be>(at, left);
        case WeightKeys::kNone:
            break;
    }
    return {0, 0, false};
}

// What a count has reached: the place and the counts there.
struct Count {
    std::uint64_t known;
    std::uint64_t counted;
    std::uint64_t inLine;
    std::uint64_t inAll;
};

// Counts on from `count.known` (`text` is the place `base` of the text)
// while the characters' weights are remembered, until `stop` or until the
// next would pass `limit`.
template <WeightKeys kKeys>
void CountRemembered(const std::uint8_t* text, std::uint64_t base, std::uint64_t end,
                     std::uint64_t stop, std::uint64_t limit, const std::uint8_t* weights,
                     Count& count) {
    Count c = count;
    if constexpr (kKeys == WeightKeys::kPairs) {
        // The loop of most books, kept to a load and two tests a character.
        while (c.known < stop) {
            const std::uint8_t* const at = text + (c.known - base);
            const bool single = at[0] < 0x80;
            if (!single && c.known + 1 >= end) break;
            const std::uint32_t weight = weights[single ? at[0] : 0x100u + (at[0] << 8 | at[1])];
            if (weight == 0 || c.counted + weight > limit) break;
            c.known += single ? 1 : 2;
            c.counted += weight;
            c.inAll += weight;
            c.inLine = at[0] == kLineFeed ? 0 : c.inLine + weight;
        }
        count = c;
        return;
    }
    while (c.known < stop) {
        const KeyedCharacter character = KeyAt<kKeys>(text + (c.known - base), end - c.known);
        if (character.length == 0) break;
        const std::uint32_t weight = weights[character.key];
        if (weight == 0 || c.counted + weight > limit) break;
        c.known += character.length;
        c.counted += weight;
        c.inAll += weight;
        c.inLine = character.lineFeed ? 0 : c.inLine + weight;
    }
    count = c;
}

// CountRemembered for UTF-8 whose well-formed characters weigh their own
// bytes: a run of them is counted at once, looked at 32 bytes at a time.
void CountOwnBytes(const std::uint8_t* text, std::uint64_t base, std::uint64_t stop,
                   std::uint64_t limit, Count& count) {
    while (count.known < stop && count.counted < limit) {
        const std::uint8_t* const at = text + (count.known - base);
        const auto room =
            static_cast<std::size_t>(std::min(stop - count.known, limit - count.counted));
        const std::size_t run = WellFormedUtf8Length(at, room);
        if (run == 0) break;
        const std::uint8_t* const feed = LastLineFeedIn(at, run);
        count.inLine =
            feed ? static_cast<std::uint64_t>(at + run - (feed + 1)) : count.inLine + run;
        count.known += run;
        count.counted += run;
        count.inAll += run;
    }
}

}  // namespace

TextCutFinder::TextCutFinder(TextCutRule rule)
    : m_chapterStarts(std::move(rule.chapterStarts)),
      m_rule(std::move(rule)),
      m_buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + kKeepRoom)) {
    if (m_rule.limit == 0 || (m_rule.mode == SplitMode::EqualParts && m_rule.parts < 2)) {
        m_done = true;
    }
    if (m_rule.Counts() && m_rule.encoding) {
        m_nKeys = static_cast<std::uint8_t>(KeysOf(*m_rule.encoding));
        m_pairWeights.assign(kWeightKeys, 0);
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

void TextCutFinder::TookWhole(std::uint32_t count) {
    m_nCount += count;
    m_anyText = m_anyText || count != 0;
    FindCuts(false, true);
    KeepTail();
}

// UTF-8 that weighs its own bytes: the stretch's first line is counted as
// it comes, so that the count then stands at a line's start; the lines after
// it, up to the last, are counted at once when they are well-formed and
// reach no limit and no chapter start, as a count of each character would;
// the last line is counted as it comes. Only the first and the last are
// folded into text.
bool TextCutFinder::TakeOwnBytes(const TextStretch& stretch) {
    const std::uint8_t* const bytes = stretch.bytes;
    const auto* const firstFeed =
        static_cast<const std::uint8_t*>(std::memchr(bytes, kLineFeed, stretch.count));
    const std::uint8_t* const lastFeed = LastLineFeedIn(bytes, stretch.count);
    // The last line holds the lookahead, so that the count stands after
    // it where a count of each character would.
    if (!firstFeed || firstFeed == lastFeed || bytes + stretch.count - lastFeed <= kLookahead) {
        return false;
    }
    const auto head = static_cast<std::uint32_t>(firstFeed + 1 - bytes);
    const auto middle = static_cast<std::uint32_t>(lastFeed - firstFeed);
    const std::uint32_t headText = CopyFoldingLineEnds(Room(), bytes, head);
    TookWhole(headText);
    const std::uint64_t from = m_nBase + m_nCount;
    // Every LF of a stored stretch follows a CR: the middle's pairs are the
    // stretch's less those of its first line (its last has none).
    const std::uint32_t middleText = middle - ((stretch.count - stretch.text) - (head - headText));
    const std::vector<std::uint64_t>& starts = m_chapterStarts;
    const bool chapterWithin = m_countedAtChapter.size() < starts.size() &&
                               starts[m_countedAtChapter.size()] < from + middleText;
    const bool counts = !m_done && m_nKnown == from && !chapterWithin &&
                        m_nCounted + middleText <= m_rule.limit &&
                        WellFormedUtf8Length(firstFeed + 1, middle) == middle;
    const std::uint8_t* rest = firstFeed + 1;
    if (counts) {
        m_nCounted += middleText;
        m_nCountedInAll += middleText;
        m_nCountedInLine = 0;
        m_nBase = m_nKnown = from + middleText;
        m_nCount = 0;
        if (m_rule.at == CutAt::Line || m_rule.at == CutAt::Chapter) m_lineEnd = m_nKnown;
        rest = lastFeed + 1;
    }
    const auto left = static_cast<std::uint32_t>(bytes + stretch.count - rest);
    if (left != 0) Took(CopyFoldingLineEnds(Room(), rest, left));
    return true;
}

void TextCutFinder::Take(const TextStretch& stretch) {
    if (stretch.crLf && stretch.count != 0 && m_rule.weighsOwnBytes && m_rule.Counts() &&
        m_rule.encoding == TextEncoding::Utf8 && !m_done && TakeOwnBytes(stretch)) {
        return;
    }
    if (!stretch.crLf || m_rule.Counts() || stretch.count == 0) return CutFinder::Take(stretch);
    // A stretch that a limit falls in is taken in two: up to the first line
    // end past the limit and the lookahead, and the rest, so that each is
    // folded only after its last line end before what it must look at.
    TextStretch rest = stretch;
    while (!m_done) {
        const std::uint64_t textAt = m_nBase + m_nCount;
        const std::uint64_t limit = NextLimit();
        if (limit < textAt || limit + kLookahead >= textAt + rest.text) break;
        const auto textTo = static_cast<std::uint32_t>(limit + kLookahead - textAt);
        const std::uint32_t storedTo =
            StoredLengthOfTextFromNearerEnd(rest.bytes, rest.count, rest.text, textTo);
        const void* const feed =
            std::memchr(rest.bytes + storedTo, kLineFeed, rest.count - storedTo);
        if (!feed) break;
        const auto split =
            static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(feed) + 1 - rest.bytes);
        if (split >= rest.count) break;
        const std::uint32_t splitText = split - CountLineFeeds(rest.bytes, split).lineFeeds;
        TakeStored(TextStretch::OfStored(rest.bytes, split, splitText));
        rest.Skip(split, splitText);
    }
    TakeStored(rest);
}

void TextCutFinder::TakeStored(const TextStretch& stretch) {
    // Text before the next limit and the frontier is looked at again only
    // back to the last line end before it, which surely starts a character:
    // the finder's state there is what it would be had it been given all.
    const std::uint64_t textAt = m_nBase + m_nCount;
    const std::uint64_t end = textAt + stretch.text;
    const std::uint64_t bound =
        std::min(m_done ? end : NextLimit(), end - std::min<std::uint64_t>(end, kLookahead));
    const std::uint8_t* const from = stretch.bytes;
    const std::uint32_t count = stretch.count;
    if (bound > textAt) {
        // A stored byte holds at most one of text: the line end found is
        // at or before the bound.
        const auto within =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, bound - textAt));
        if (const std::uint8_t* const lastFeed = LastLineFeedIn(from, within)) {
            const auto skipped = static_cast<std::uint32_t>(lastFeed + 1 - from);
            const std::uint32_t kept =
                CopyFoldingLineEnds(m_buffer.get(), lastFeed + 1, count - skipped);
            m_nBase = end - kept;
            m_nCount = 0;
            m_nKnown = m_nBase;
            if (m_rule.at == CutAt::Line || m_rule.at == CutAt::Chapter) m_lineEnd = m_nBase;
            return Took(kept);
        }
    }
    Took(CopyFoldingLineEnds(Room(), from, count));
}

std::uint64_t TextCutFinder::NextLimit() const {
    const std::uint64_t limit =
        m_rule.mode == SplitMode::FixedSize ? m_nStart + m_rule.limit : m_nPart * m_rule.limit;
    return std::max(limit, m_nStart + 1);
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

void TextCutFinder::FindCuts(bool ended, bool wholeCharacters) {
    const std::uint64_t end = m_nBase + m_nCount;
    const std::uint64_t frontier =
        ended || wholeCharacters
            ? end
            : std::max(m_nBase, end - std::min<std::uint64_t>(end, kLookahead));
    while (!m_done) {
        std::uint64_t limit = 0;
        if (m_rule.Counts()) {
            if (!CountCharacters(frontier)) {
                m_done = ended;
                return;
            }
            limit = m_nKnown;
        } else {
            // A share that the cut before it already passed still gets a
            // piece of its own.
            limit = NextLimit();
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

// A counted text keeps the weights of the characters met so far that have
// a key (KeyAt): the same key is the same character, of the same weight,
// which need not be worked out again.
TextCutFinder::Weighed TextCutFinder::WeighCharacter(const std::uint8_t* bytes,
                                                     std::size_t available) {
    const auto keys = static_cast<WeightKeys>(m_nKeys);
    const KeyedCharacter keyed = KeyAt(keys, bytes, available);
    if (keyed.length != 0) {
        if (const std::uint8_t weight = m_pairWeights[keyed.key]) return {keyed.length, weight};
    }
    const Character character = CharacterAt(m_rule.encoding, bytes, available);
    const std::uint32_t weight = m_rule.weigh ? m_rule.weigh(bytes, character) : 1;
    if (keyed.length == character.length && character.valid && weight > 0 && weight < 0x100) {
        m_pairWeights[keyed.key] = static_cast<std::uint8_t>(weight);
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
    Count count{m_nKnown, m_nCounted, m_nCountedInLine, m_nCountedInAll};
    const std::uint8_t* const text = m_buffer.get();
    const std::uint8_t* const weights = m_pairWeights.data();
    const std::uint64_t end = m_nBase + m_nCount;
    const std::uint64_t limit = m_rule.limit;
    switch (static_cast<WeightKeys>(m_nKeys)) {
        case WeightKeys::kPairs:
            CountRemembered<WeightKeys::kPairs>(text, m_nBase, end, stop, limit, weights, count);
            break;
        case WeightKeys::kUtf8:
            if (m_rule.weighsOwnBytes) {
                CountOwnBytes(text, m_nBase, stop, limit, count);
            } else {
                CountRemembered<WeightKeys::kUtf8>(text, m_nBase, end, stop, limit, weights, count);
            }
            break;
        case WeightKeys::kUtf16Le:
            CountRemembered<WeightKeys::kUtf16Le>(text, m_nBase, end, stop, limit, weights, count);
            break;
        case WeightKeys::kUtf16Be:
            CountRemembered<WeightKeys::kUtf16Be>(text, m_nBase, end, stop, limit, weights, count);
            break;
        case WeightKeys::kNone:
            break;
    }
    m_nKnown = count.known;
    m_nCounted = count.counted;
    m_nCountedInLine = count.inLine;
    m_nCountedInAll = count.inAll;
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
        const bool lineFeed = IsLineFeedAt(m_nKnown);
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
