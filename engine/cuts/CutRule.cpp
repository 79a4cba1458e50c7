#include "CutRule.h"

#include <algorithm>

namespace quillan {

namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > kRestOfText - a ? kRestOfText : a + b;
}

}  // namespace

std::uint64_t FixedSizeCut::Aim(std::uint64_t start) {
    return SaturatingAdd(start, m_nSize);
}

std::uint64_t EqualPartsCut::Aim(std::uint64_t start) {
    const std::uint32_t index = m_nIndex++;
    if (index + 1 >= m_nCount) return kRestOfText;
    // Each cut falls at its own multiple of the size, so a piece that had to
    // end a little early or late moves no later cut.
    return std::max((index + 1) * m_nSize, SaturatingAdd(start, m_nSize));
}

}  // namespace quillan
