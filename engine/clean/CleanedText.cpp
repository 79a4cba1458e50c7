/*
 * Passes a source's text through a LineCleaner while it is read, and keeps counts and notes of the
 * lines that went or changed. Read hands out m_cleaned and calls Fill when that is used up; Fill
 * has ReadOn append a block to m_carried, CleanCarried moves finished lines from there to
 * m_cleaned, and Tell files what was noted. Reading takes no lock for its own buffers, so it
 * belongs to one thread at a time, while TakeNotes and Counts share m_mutex with Tell.
 */
#include "CleanedText.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "LineEnds.h"
#include "SourceBlock.h"

namespace quillan {

namespace {

// What is read of the text for its wrap width before any line is cleaned.
constexpr std::size_t kWrapSample = 1024 * 1024;
// A width shorter than this is verse or dialogue, never a wrap.
constexpr std::size_t kNarrowestWrap = 16;

// The length is given because a UTF-16 line feed holds a NUL byte, at which a plain literal would
// be cut.
std::string_view LineFeedBytes(TextEncoding encoding) {
    if (encoding == TextEncoding::Utf16Le) return {"\x0A\x00", 2};
    if (encoding == TextEncoding::Utf16Be) return {"\x00\x0A", 2};
    return "\n";
}

}  // namespace

// Counts the non-blank lines of each width and takes the commonest width of 16 or more. If 8 of 24
// lines are 40 wide, the result is 40, as 8 * 3 >= 24; with 8 of 25, or only 7 such lines, it is
// 0.
std::size_t WrapWidth(std::string_view text, TextEncoding encoding) {
    const std::string_view feed = LineFeedBytes(encoding);
    std::map<std::size_t, std::size_t> linesOfWidth;
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(feed, start);
        // A match at an odd offset straddles two characters: in UTF-16LE, U+0A41 and U+4E00 are
        // the bytes 41 0A 00 4E, with a false 0A 00 in the middle.
        while (end != std::string_view::npos && feed.size() == 2 && (end - start) % 2 != 0) {
            end = text.find(feed, end + 1);
        }
        if (end == std::string_view::npos) break;  // the sample's last line may go on
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data() + start);
        std::size_t width = 0;
        bool blank = true;
        for (std::size_t at = 0; at < end - start; ++width) {
            const std::uint8_t byte = bytes[at];
            blank = blank && (byte == ' ' || byte == '\t' || byte == '\r');
            at += CharacterAt(encoding, bytes + at, end - start - at).length;
        }
        if (!blank) {
            ++lines;
            ++linesOfWidth[width];
        }
        start = end + feed.size();
    }
    // Narrower lines cannot win but still count in `lines`, which makes the third harder to reach.
    // On a tie the narrower width wins, as max_element gives the first.
    const auto most =
        std::max_element(linesOfWidth.lower_bound(kNarrowestWrap), linesOfWidth.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == linesOfWidth.end()) return 0;
    // Most lines of one width: a third of them at least, and a few.
    constexpr std::size_t kFewestWrapped = 8;
    return most->second * 3 >= lines && most->second >= kFewestWrapped ? most->first : 0;
}

CleanedText::CleanedText(CleaningRequest request, TextEncoding encoding, bool translated,
                         std::string_view mark)
    : m_request(std::move(request)),
      m_encoding(encoding),
      m_translated(translated),
      m_mark(mark),
      m_read(std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize)) {}

CleanedText::~CleanedText() = default;

// The counts, notes and m_nToldThrough stay, so that a new pass does not tell the same lines
// again. Dropping the cleaner makes the next Fill handle the mark and learn the width afresh.
void CleanedText::Restart() {
    m_cleaner.reset();
    m_carried.clear();
    m_cleaned.clear();
    m_nGiven = 0;
    m_sourceEnded = false;
    m_passingLine = false;
}

std::uint32_t CleanedText::Read(TextReadStream& source, std::uint8_t* buffer,
                                std::uint32_t capacity) {
    // A loop, since Fill can succeed and yet add nothing, as when its lines were all removed or
    // none is finished; 0 is kept for the end of the text.
    while (m_nGiven == m_cleaned.size()) {
        m_cleaned.clear();
        m_nGiven = 0;
        if (!Fill(source)) return 0;
    }
    const std::size_t count = std::min<std::size_t>(capacity, m_cleaned.size() - m_nGiven);
    std::memcpy(buffer, m_cleaned.data() + m_nGiven, count);
    m_nGiven += count;
    return static_cast<std::uint32_t>(count);
}

bool CleanedText::ReadOn(TextReadStream& source) {
    std::uint32_t count = source.ReadStored(m_read.get(), kSourceBlockSize);
    if (count == 0) return false;
    if (m_translated) count = FoldLineEnds(m_read.get(), count);
    m_carried.append(reinterpret_cast<const char*>(m_read.get()), count);
    return true;
}

void CleanedText::StartCleaning() {
    // The mark is no character of the first line: the pieces repeat it.
    if (!m_mark.empty() && m_carried.starts_with(m_mark)) {
        m_cleaned.append(m_mark);
        m_carried.erase(0, m_mark.size());
    }
    // Measured after the mark is cut off, so that it adds nothing to the first line's width.
    const std::size_t width = m_request.unwrap ? WrapWidth(m_carried, m_encoding) : 0;
    m_cleaner.emplace(m_request, m_encoding, width);
}

bool CleanedText::Fill(TextReadStream& source) {
    // The fill that meets the source's end still returns true, as it cleans the last line and
    // calls Finish; the one after it returns false.
    if (m_sourceEnded) return false;
    if (!m_cleaner) {
        // The wrap width is learnt from the text's start, before any line goes.
        while ((!m_request.unwrap || m_carried.size() < kWrapSample) && !m_sourceEnded) {
            m_sourceEnded = !ReadOn(source);
            if (!m_request.unwrap) break;
        }
        StartCleaning();
    } else {
        m_sourceEnded = !ReadOn(source);
    }
    CleanCarried(m_sourceEnded);
    if (m_sourceEnded) m_cleaner->Finish(m_cleaned);
    Tell(m_fresh);
    return true;
}

// `from` must be the first byte of a character, as the evenness of a UTF-16 match is reckoned from
// it.
std::size_t CleanedText::LineFeedAfter(std::size_t from) const {
    const std::string_view feed = LineFeedBytes(m_encoding);
    std::size_t at = m_carried.find(feed, from);
    while (at != std::string::npos && feed.size() == 2 && (at - from) % 2 != 0) {
        at = m_carried.find(feed, at + 1);
    }
    return at;
}

void CleanedText::CleanCarried(bool ended) {
    const std::size_t feed = LineFeedBytes(m_encoding).size();
    std::size_t start = 0;
    for (;;) {
        // Left out within an overlong line, where `start` is not the beginning of a line.
        if (!m_passingLine) {
            start += m_cleaner->TakePlainLines(
                reinterpret_cast<const std::uint8_t*>(m_carried.data() + start),
                m_carried.size() - start, m_cleaned);
        }
        const std::size_t end = LineFeedAfter(start);
        if (m_passingLine) {
            // The rest of a line too long to clean goes as it is, its end too.
            const std::size_t to = end == std::string::npos ? m_carried.size() : end + feed;
            m_cleaned.append(m_carried, start, to - start);
            start = to;
            if (end == std::string::npos) break;
            m_passingLine = false;
            continue;
        }
        if (end == std::string::npos) break;
        const auto* line = reinterpret_cast<const std::uint8_t*>(m_carried.data() + start);
        m_cleaner->Take(line, static_cast<std::uint32_t>(end - start), true, m_cleaned, m_fresh);
        start = end + feed;
    }
    // What is left has no line feed yet. It counts as a line only once the source has ended;
    // before that it stays carried for the next block to complete.
    const std::size_t left = m_carried.size() - start;
    if (ended && left > 0) {
        const auto* line = reinterpret_cast<const std::uint8_t*>(m_carried.data() + start);
        m_cleaner->Take(line, static_cast<std::uint32_t>(left), false, m_cleaned, m_fresh);
        start = m_carried.size();
    } else if (left >= LineCleaner::kLongestCleanedLine) {
        // Comes before the append, so that anything it writes to m_cleaned stands ahead of the
        // long line.
        m_cleaner->PassedOn(m_cleaned);
        // Whole units of UTF-16 only, so that its line feeds are found again.
        const std::size_t passed = left - left % feed;
        m_cleaned.append(m_carried, start, passed);
        start += passed;
        m_passingLine = true;
    }
    m_carried.erase(0, start);
}

// `fresh` must be in line order, as its last entry sets m_nToldThrough. That moves only after the
// loop, so two rules that noted one line are both counted.
void CleanedText::Tell(std::vector<CleanedLine>& fresh) {
    if (fresh.empty()) return;
    const std::lock_guard lock(m_mutex);
    for (CleanedLine& line : fresh) {
        if (line.line <= m_nToldThrough) continue;
        ++m_counts[static_cast<std::size_t>(line.rule)];
        // A line a pattern gave up on is a warning, told in every run.
        if (m_request.tellsLines || line.rule == CleanRule::RemoveGaveUp) {
            m_notes.push_back(std::move(line));
        }
    }
    m_nToldThrough = std::max(m_nToldThrough, fresh.back().line);
    fresh.clear();
}

std::vector<CleanedLine> CleanedText::TakeNotes() {
    const std::lock_guard lock(m_mutex);
    std::vector<CleanedLine> notes = std::move(m_notes);
    // A moved-from vector has no promised content, so it is emptied before Tell adds to it again.
    m_notes.clear();
    return notes;
}

CleanedCounts CleanedText::Counts() const {
    const std::lock_guard lock(m_mutex);
    return m_counts;
}

}  // namespace quillan
