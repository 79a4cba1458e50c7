#include "CollectionTitles.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "Utf8Lines.h"

namespace quillan {

namespace {

// Marks that make a short line a sentence, a quotation or a list's entry:
// no title of a story or poem standing alone holds them.
constexpr std::array<std::string_view, 22> kProseMarks = {
    "。", "，", ",",  "；", ";",  "！", "!",  "？", "?",  "…",  "“",
    "”",  "\"", "「", "」", "『", "』", "：", ":",  "、", "——", "……"};

constexpr std::array<std::string_view, 15> kSeparatorMarks = {
    "-", "—", "=", "*", "＊", "※", "~", "～", "·", "☆", "★", "◆", "◇", "#", "－"};

// The headings of a table of contents itself, which no story is titled.
constexpr std::array<std::string_view, 4> kContentsWords = {"目录", "目錄", "目次", "总目"};

// Lines not blank within which a collection shows its layout.
constexpr std::uint32_t kLinesToShowLayout = 4000;

// Shorts kept at most: a book with more short lines is no collection. Each
// costs a hundred bytes or so, and the listing keeps to a few MiB.
constexpr std::size_t kMostShorts = 30'000;

bool IsTitleLike(std::string_view utf8) {
    if (utf8.empty() || CharacterCount(utf8) > kLongestCollectionTitle) return false;
    if (IsSeparatorLine(utf8)) return false;
    return std::none_of(kProseMarks.begin(), kProseMarks.end(), [&](std::string_view mark) {
        return utf8.find(mark) != std::string_view::npos;
    });
}

bool IsContentsWord(std::string_view text) {
    return std::find(kContentsWords.begin(), kContentsWords.end(), text) != kContentsWords.end();
}

}  // namespace

bool IsSeparatorLine(std::string_view utf8) {
    std::string_view mark;
    std::size_t marks = 0;
    while (!utf8.empty()) {
        if (utf8.front() == ' ' || utf8.starts_with("\xE3\x80\x80")) {
            utf8.remove_prefix(utf8.front() == ' ' ? 1 : 3);
            continue;
        }
        const auto* found =
            std::find_if(kSeparatorMarks.begin(), kSeparatorMarks.end(),
                         [&](std::string_view each) { return utf8.starts_with(each); });
        if (found == kSeparatorMarks.end() || (!mark.empty() && *found != mark)) return false;
        mark = *found;
        utf8.remove_prefix(mark.size());
        ++marks;
    }
    return marks >= 3;
}

void CollectionTitles::Line(std::optional<std::string_view> utf8, std::uint64_t offset,
                            std::uint32_t line) {
    if (!m_active) return;
    const bool blankBefore = m_blankBefore;
    const bool afterSeparator = m_afterSeparator;
    m_blankBefore = false;
    m_afterSeparator = false;
    if (utf8 && IsSeparatorLine(*utf8)) {
        // A separator under a title frames it: the text comes next.
        const bool framing = !m_shorts.empty() && m_shorts.back().afterSeparator &&
                             m_shorts.back().index + 1 == m_nLines;
        if (!framing) {
            ++m_nSeparators;
            m_afterSeparator = true;
        }
    } else if (utf8 && IsTitleLike(*utf8)) {
        if (m_shorts.size() >= kMostShorts) return GiveUp();
        m_shorts.push_back(
            {std::string(*utf8), offset, line, m_nLines, blankBefore, afterSeparator});
    }
    ++m_nLines;
    // A collection shows its layout early: a separator before its first
    // title, or its table of contents and the first title after it. A book
    // that shows neither is read on as any book without headings is.
    if (m_nLines == kLinesToShowLayout && m_nSeparators == 0 && !FindContents()) GiveUp();
}

void CollectionTitles::GiveUp() {
    m_active = false;
    m_shorts = {};
}

std::optional<std::uint64_t> CollectionTitles::WaitsFrom() const {
    if (!m_active || m_shorts.empty()) return std::nullopt;
    return m_shorts.front().offset;
}

std::vector<CollectionTitle> CollectionTitles::Titles() const {
    if (!m_active) return {};
    std::vector<CollectionTitle> titles = BySeparators();
    return titles.empty() ? ByContents() : titles;
}

CollectionTitle CollectionTitles::Taken(const Short& line) {
    return {line.offset, line.line, line.text, line.index};
}

// Every separator but a few before a title, no two titles alike, and each
// title's story at least a few lines long.
std::vector<CollectionTitle> CollectionTitles::BySeparators() const {
    std::vector<CollectionTitle> titles;
    std::unordered_set<std::string_view> seen;
    const Short* last = nullptr;
    for (const Short& line : m_shorts) {
        if (!line.afterSeparator) continue;
        if (!seen.insert(line.text).second) return {};
        if (last && line.index - last->index < 4) return {};
        titles.push_back(Taken(line));
        last = &line;
    }
    if (titles.size() < 3 || titles.size() * 10 < std::size_t{m_nSeparators} * 9) return {};
    return titles;
}

// The table of contents is the run of short lines, one after another, that
// holds the first line the book writes again; its entries are then looked
// for in order after it, each set apart by a blank line or a separator.
std::optional<CollectionTitles::Contents> CollectionTitles::FindContents() const {
    std::unordered_map<std::string_view, std::size_t> first;
    std::size_t repeat = 0;
    for (; repeat < m_shorts.size(); ++repeat) {
        if (!first.try_emplace(m_shorts[repeat].text, repeat).second) break;
    }
    if (repeat == m_shorts.size()) return std::nullopt;
    Contents contents{first[m_shorts[repeat].text], 0, repeat, {}};
    std::size_t& begin = contents.begin;
    std::size_t end = begin + 1;
    while (begin > 0 && m_shorts[begin - 1].index + 1 == m_shorts[begin].index) --begin;
    while (end < repeat && m_shorts[end - 1].index + 1 == m_shorts[end].index) ++end;
    contents.end = end;
    for (std::size_t at = begin; at < end; ++at) {
        if (!IsContentsWord(m_shorts[at].text)) contents.entries.try_emplace(m_shorts[at].text, at);
    }
    if (contents.entries.size() < 3) return std::nullopt;
    return contents;
}

std::vector<CollectionTitle> CollectionTitles::ByContents() const {
    const std::optional<Contents> contents = FindContents();
    if (!contents) return {};
    const auto& entries = contents->entries;
    std::vector<CollectionTitle> titles;
    std::size_t next = contents->begin;  // the first entry still to be found
    const Short* last = nullptr;
    for (std::size_t at = contents->repeat; at < m_shorts.size(); ++at) {
        const Short& line = m_shorts[at];
        if (!line.blankBefore && !line.afterSeparator) continue;
        const auto entry = entries.find(line.text);
        if (entry == entries.end() || entry->second < next) continue;
        if (last && line.index - last->index < 2) continue;
        titles.push_back(Taken(line));
        next = entry->second + 1;
        last = &line;
    }
    if (titles.size() < 3 || titles.size() * 5 < entries.size() * 3) return {};
    return titles;
}

}  // namespace quillan
