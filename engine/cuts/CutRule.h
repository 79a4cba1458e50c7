// Where does a piece end? A cut rule answers that one question, in offsets
// of text (the bytes that the read rules deliver, counted from the start of
// the source), and nothing else: it never sees the text, a block of the
// source or a file. The rules here give the sizes of the byte cut, which
// its finder aims at (ByteCutFinder.h), asked once for each piece, in order. Every cut is found by
// a cut finder fed the text (CutFinder.h), which the driver (CutDriver.h) turns into a rule of this
// kind.
#pragma once

#include <cstdint>

namespace quillan {

// Means "the rest of the text" where a piece's end is asked for.
inline constexpr std::uint64_t kRestOfText = UINT64_MAX;

class CutRule {
public:
    virtual ~CutRule() = default;

    // Where the piece that starts at `start` should end: an offset past
    // `start`, or kRestOfText. Asked once for each piece, in order.
    virtual std::uint64_t Aim(std::uint64_t start) = 0;
};

// Pieces of `size` bytes of text, until the text ends.
class FixedSizeCut final : public CutRule {
public:
    explicit FixedSizeCut(std::uint64_t size) : m_nSize(size) {}
    std::uint64_t Aim(std::uint64_t start) override;

private:
    const std::uint64_t m_nSize;
};

// `count` pieces: the k-th ends at (k + 1) x size of the text (a size past
// its start when an earlier piece had to end beyond that), and the last
// takes the rest.
class EqualPartsCut final : public CutRule {
public:
    EqualPartsCut(std::uint64_t size, std::uint32_t count) : m_nSize(size), m_nCount(count) {}
    std::uint64_t Aim(std::uint64_t start) override;

private:
    const std::uint64_t m_nSize;
    const std::uint32_t m_nCount;
    std::uint32_t m_nIndex = 0;  // of the piece asked for next
};

}  // namespace quillan
