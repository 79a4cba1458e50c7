#include "CutRule.h"

#include <algorithm>

namespace quillan {

namespace {

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > kRestOfText - a ? kRestOfText : a + b;
}

constexpr std::uint32_t kUnit = 2;  // bytes of a UTF-16 code unit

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

std::uint32_t WholeSurrogatePairs::Reach() const {
    return m_inner.Reach() + kUnit;
}

bool WholeSurrogatePairs::IsHighSurrogateAt(std::uint64_t offset, TextWindow& text) const {
    const std::optional<std::uint8_t> high = text.ByteAt(m_bigEndian ? offset : offset + 1);
    return high && (*high & 0xFC) == 0xD8;
}

std::uint64_t WholeSurrogatePairs::Settle(std::uint64_t start, std::uint64_t aim,
                                          TextWindow& text) {
    const std::uint64_t end = m_inner.Settle(start, aim, text);
    if (end == kRestOfText || end < start + kUnit) return end;
    // Where the text ends at the cut, nothing follows the pair to keep it from.
    if (!text.ByteAt(end)) return end;
    if (!IsHighSurrogateAt(end - kUnit, text)) return end;
    return end - kUnit > start ? end - kUnit : end + kUnit;
}

}  // namespace quillan
