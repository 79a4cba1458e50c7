/*
 * Packs each text as its difference from the one before and rebuilds it by replaying entries from
 * the nearest whole one. The bytes, the whole entries' positions, the last text and the count must
 * stay in step, so adding and removing update all four.
 */
#include "TextList.h"

#include <algorithm>
#include <stdexcept>

namespace quillan {

void TextList::PutNumber(std::size_t number) {
    // Low seven bits go first, and a set high bit means more follow: 300 becomes 0xAC, 0x02.
    for (; number >= 0x80; number >>= 7)
        m_bytes.push_back(static_cast<char>(0x80 | (number & 0x7F)));
    m_bytes.push_back(static_cast<char>(number));
}

std::size_t TextList::ReadNumber(std::size_t& at) const {
    std::size_t number = 0;
    for (int shift = 0;; shift += 7) {
        // Unsigned, or bytes from 0x80 up could compare as negative and end the number early.
        const auto byte = static_cast<std::uint8_t>(m_bytes[at++]);
        number |= std::size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return number;
    }
}

void TextList::Add(std::string_view text) {
    std::size_t shared = 0;
    std::size_t sharedEnd = 0;
    // Whole entries keep both shared counts at 0, so they decode from an empty string.
    if (m_nTexts % kWholeEvery == 0) {
        m_wholeAt.push_back(m_bytes.size());
    } else {
        const std::size_t most = std::min(text.size(), m_last.size());
        while (shared < most && text[shared] == m_last[shared]) ++shared;
        // The end may share only what the start left: for "a" after "aa" the start takes 1, and
        // counting it again would make the added length wrap.
        while (sharedEnd < most - shared &&
               text[text.size() - 1 - sharedEnd] == m_last[m_last.size() - 1 - sharedEnd]) {
            ++sharedEnd;
        }
    }
    const std::string_view added = text.substr(shared, text.size() - shared - sharedEnd);
    PutNumber(shared);
    PutNumber(sharedEnd);
    PutNumber(added.size());
    m_bytes.insert(m_bytes.end(), added.begin(), added.end());
    m_last = text;
    ++m_nTexts;
}

std::size_t TextList::ReadEntry(std::size_t at, std::string& previous) const {
    const std::size_t shared = ReadNumber(at);
    const std::size_t sharedEnd = ReadNumber(at);
    const std::size_t added = ReadNumber(at);
    // Copied before the resize below cuts it off.
    const std::string end = previous.substr(previous.size() - sharedEnd);
    previous.resize(shared);
    const auto from = m_bytes.begin() + static_cast<std::ptrdiff_t>(at);
    previous.append(from, from + static_cast<std::ptrdiff_t>(added));
    previous += end;
    return at + added;
}

std::string TextList::At(std::size_t index) const {
    if (index >= m_nTexts) throw std::out_of_range("no text of that index was kept");
    std::string text;
    // Index 20 starts at entry 16 and replays five entries.
    std::size_t at = m_wholeAt[index / kWholeEvery];
    for (std::size_t entry = index / kWholeEvery * kWholeEvery; entry <= index; ++entry) {
        at = ReadEntry(at, text);
    }
    return text;
}

void TextList::RemoveLast() {
    if (m_nTexts == 0) return;
    const std::size_t last = m_nTexts - 1;
    std::size_t at = m_wholeAt[last / kWholeEvery];
    std::string text;
    // Stops short of the last entry, leaving `at` where that entry begins.
    for (std::size_t entry = last / kWholeEvery * kWholeEvery; entry < last; ++entry) {
        at = ReadEntry(at, text);
    }
    m_bytes.erase(m_bytes.begin() + static_cast<std::ptrdiff_t>(at), m_bytes.end());
    if (last % kWholeEvery == 0) m_wholeAt.pop_back();
    m_nTexts = last;
    // The next Add compares against this text, so it is rebuilt from the entries that remain.
    m_last = last > 0 ? At(last - 1) : std::string();
}

}  // namespace quillan
