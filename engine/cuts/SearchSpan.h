// How many bytes of lines one search of a custom pattern across lines
// takes.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "TextBlock.h"

namespace quillan {

// Twice as many after a quick search, and after a slow one half as many,
// and no more again until the next stretch of text (a pattern's cost may
// grow much faster than the text it spans). A cheap pattern searches a
// block in a few calls, and a costly one is asked whether to stop between
// searches that each take a fraction of a second.
class SearchSpan {
public:
    std::size_t Bytes() const { return m_nBytes; }
    void NextStretch() { m_nCeiling = kSourceBlockSize; }
    void Took(std::chrono::steady_clock::duration time) {
        if (time > kSlow) {
            m_nCeiling = std::max<std::size_t>(1, m_nBytes / 2);
            m_nBytes = m_nCeiling;
        } else if (time < kSlow / 4) {
            m_nBytes = std::min(m_nCeiling, m_nBytes * 2);
        }
    }

private:
    static constexpr std::chrono::steady_clock::duration kSlow = std::chrono::milliseconds(40);
    std::size_t m_nBytes = 256;  // until the pattern's cost is known
    std::size_t m_nCeiling = kSourceBlockSize;
};

}  // namespace quillan
