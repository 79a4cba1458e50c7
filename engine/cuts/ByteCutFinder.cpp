#include "ByteCutFinder.h"

#include <algorithm>
#include <utility>

#include "TextBlock.h"

namespace quillan {

namespace {

constexpr std::uint32_t kUnit = 2;  // bytes of a UTF-16 code unit

}  // namespace

ByteCutFinder::ByteCutFinder(std::unique_ptr<CutRule> sizes, std::optional<bool> bigEndian,
                             std::uint32_t keptMark)
    : m_sizes(std::move(sizes)), m_bigEndian(bigEndian), m_nKeptMark(keptMark) {
    m_nAim = m_sizes->Aim(0);
    if (m_nAim != kRestOfText) m_nAim = std::max(m_nAim, EarliestCut(0));
}

std::uint64_t ByteCutFinder::EarliestCut(std::uint64_t start) const {
    const std::uint64_t unit = m_bigEndian ? kUnit : 1;
    return (start == 0 ? m_nKeptMark : start) + unit;
}

ByteCutFinder::~ByteCutFinder() = default;

std::uint8_t* ByteCutFinder::Room() {
    // Stretches are taken where they lie: a room is made only for a caller
    // that copies the text in.
    if (!m_room) m_room = std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize);
    return m_room.get();
}

void ByteCutFinder::Took(std::uint32_t count) {
    if (count == 0) {
        m_ended = true;
        return;
    }
    Went(m_room.get(), count);
}

void ByteCutFinder::Take(const TextStretch& stretch) {
    if (stretch.count == 0) return Took(0);
    Went(stretch.crLf ? nullptr : stretch.bytes, stretch.text);
}

void ByteCutFinder::Went(const std::uint8_t* bytes, std::uint32_t count) {
    m_pStretch = bytes;
    m_nBase = m_nText;
    m_nText += count;
    FindCuts();
    if (m_bigEndian) KeepLastUnit();
    m_pStretch = nullptr;  // the stretch is the caller's again
}

void ByteCutFinder::KeepLastUnit() {
    std::uint8_t last[kUnit] = {0, 0};
    for (std::uint32_t n = 0; n < kUnit; ++n) {
        if (m_nText + n >= kUnit) last[n] = ByteAt(m_nText + n - kUnit);
    }
    std::copy(last, last + kUnit, m_before);
}

std::uint8_t ByteCutFinder::ByteAt(std::uint64_t offset) const {
    if (offset >= m_nBase) return m_pStretch[offset - m_nBase];
    return m_before[kUnit - (m_nBase - offset)];
}

std::uint64_t ByteCutFinder::CutAtAim() const {
    if (!m_bigEndian || m_nAim < m_nStart + kUnit) return m_nAim;
    // The text past the aim came in this stretch: the unit before the aim
    // lies in it or just before it.
    const std::uint8_t high = ByteAt(*m_bigEndian ? m_nAim - kUnit : m_nAim - 1);
    if ((high & 0xFC) != 0xD8) return m_nAim;
    if (m_nAim - kUnit >= EarliestCut(m_nStart)) return m_nAim - kUnit;
    // A piece of one unit, the first half of a pair: it takes the pair.
    return m_nAim + kUnit;
}

void ByteCutFinder::FindCuts() {
    while (m_nAim != kRestOfText) {
        // A piece ends at its aim only when text follows it.
        if (!m_pending) {
            if (m_nText <= m_nAim) return;
            m_pending = CutAtAim();
        }
        if (*m_pending >= m_nText) return;
        m_cuts.push_back(*m_pending);
        m_nStart = *m_pending;
        m_pending.reset();
        m_nAim = m_sizes->Aim(m_nStart);
    }
}

std::uint64_t ByteCutFinder::SettledTo() const {
    if (m_nAim == kRestOfText) return m_nText;
    // A cut may fall a unit before its aim.
    const std::uint64_t before =
        m_nAim - (m_bigEndian ? std::min<std::uint64_t>(m_nAim, kUnit) : 0);
    return std::max(m_nStart, std::min(m_nText, before));
}

}  // namespace quillan
