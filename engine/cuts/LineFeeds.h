// Where the lines of a stretch of text end, found for the chapter reader a
// block at a time: the LFs of a byte encoding marked 64 to a word, the LF
// of UTF-16 (the unit 000A at an even offset), and what the bytes between
// them hold.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "LineEnds.h"
#include "TextEncoding.h"

namespace quillan {

// The LFs of a block of a byte encoding, marked 64 bytes to a word before
// its lines are read.
class LineFeedScanner {
public:
    void Mark(const std::uint8_t* bytes, std::size_t count) {
        m_words.resize((count + 63) / 64);
        LineFeedMasks(bytes, count, m_words.data());
    }

    // The first LF at or after `from`.
    std::optional<std::size_t> Next(std::size_t from) const {
        std::size_t word = from / 64;
        if (word >= m_words.size()) return std::nullopt;
        std::uint64_t lineFeeds = m_words[word] & (~std::uint64_t{0} << (from % 64));
        while (lineFeeds == 0) {
            if (++word == m_words.size()) return std::nullopt;
            lineFeeds = m_words[word];
        }
        return word * 64 + static_cast<std::size_t>(std::countr_zero(lineFeeds));
    }

    // The last LF before `end`.
    std::optional<std::size_t> LastBefore(std::size_t end) const {
        if (end == 0 || m_words.empty()) return std::nullopt;
        std::size_t word = std::min((end - 1) / 64, m_words.size() - 1);
        std::uint64_t lineFeeds = m_words[word];
        const std::size_t kept = end - word * 64;  // bits of the word before `end`
        if (kept < 64) lineFeeds &= (std::uint64_t{1} << kept) - 1;
        while (lineFeeds == 0) {
            if (word == 0) return std::nullopt;
            lineFeeds = m_words[--word];
        }
        return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(lineFeeds));
    }

    // Calls `each(lineFeed)` for the LFs from `from` on, in order, while it
    // says yes.
    template <class Each>
    void ForEachFrom(std::size_t from, Each each) const {
        for (std::size_t word = from / 64; word < m_words.size(); ++word) {
            std::uint64_t lineFeeds = m_words[word];
            if (word == from / 64) lineFeeds &= ~std::uint64_t{0} << (from % 64);
            for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
                if (!each(word * 64 + static_cast<std::size_t>(std::countr_zero(lineFeeds)))) {
                    return;
                }
            }
        }
    }

private:
    std::vector<std::uint64_t> m_words;
};

// The first LF of UTF-16 text in `encoding` at or after `from` in [bytes,
// bytes + count), which begins at the offset `start` of the text: the unit
// 000A at an even offset.
inline std::optional<std::size_t> NextUtf16LineFeed(TextEncoding encoding, std::uint64_t start,
                                                    const std::uint8_t* bytes, std::size_t from,
                                                    std::size_t count) {
    for (std::size_t at = from; at < count;) {
        const void* found = std::memchr(bytes + at, kLineFeed, count - at);
        if (found == nullptr) return std::nullopt;
        const auto index =
            static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes);
        const bool little = encoding == TextEncoding::Utf16Le;
        const std::uint64_t offset = start + index;
        if (little && offset % 2 == 0 && index + 1 < count && bytes[index + 1] == 0) return index;
        if (!little && offset % 2 == 1 && index > 0 && bytes[index - 1] == 0) return index - 1;
        at = index + 1;
    }
    return std::nullopt;
}

// Whether [bytes, bytes + count) of UTF-8 holds anything but line ends and
// white space.
bool HoldsText(const std::uint8_t* bytes, std::size_t count);

// Whether no CR stands in [bytes, bytes + count) but in a CR LF, and with
// `crLf` before every LF.
bool OnlyLineEndCarriageReturns(const std::uint8_t* bytes, std::size_t count, bool crLf);

// The start of the line that holds `found`: just after the last LF before
// it, or `from`.
std::size_t LineStartOf(const std::uint8_t* bytes, std::size_t from, std::size_t found);

}  // namespace quillan
