#include "LineEnds.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLAN_HAVE_SSE2 1
#endif

// The AVX2 scans are built into every x86 program, for their functions only,
// and run only where the processor has AVX2.
#if defined(QUILLAN_HAVE_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QUILLAN_HAVE_AVX2 1
#define QUILLAN_AVX2 __attribute__((target("avx2,bmi")))
// Helpers that take or give 32-byte vectors are always inlined: no such
// vector then passes through the stack, which MinGW does not align to 32.
#define QUILLAN_AVX2_INLINE __attribute__((target("avx2,bmi"), always_inline)) inline
#endif

namespace quillan {

namespace {

bool IsPairedCarriageReturn(const std::uint8_t* stored, std::uint32_t count, std::uint32_t at) {
    return stored[at] == kCarriageReturn && at + 1 < count && stored[at + 1] == kLineFeed;
}

// Where a walk over a stretch stands: at the byte `at` and with `found`
// bytes of text behind it. A backward walk has the bytes from `at` on
// behind it.
struct WalkPoint {
    std::uint32_t at = 0;
    std::uint32_t found = 0;
};

// The byte loops, which also finish what the vector loops leave.

LineFeedCount CountLineFeedsFrom(const std::uint8_t* stored, std::uint32_t count, std::uint32_t at,
                                 LineFeedCount result) {
    for (; at < count; ++at) {
        if (stored[at] != kLineFeed) continue;
        ++result.lineFeeds;
        if (at == 0 || stored[at - 1] != kCarriageReturn) result.anyWithoutCarriageReturn = true;
    }
    return result;
}

std::uint64_t LineFeedMaskFrom(const std::uint8_t* bytes, std::uint32_t count, std::uint32_t at,
                               std::uint64_t mask) {
    for (; at < count; ++at) {
        if (bytes[at] == kLineFeed) mask |= std::uint64_t{1} << at;
    }
    return mask;
}

LineEndTally TallyLineEndsFrom(const std::uint8_t* bytes, std::size_t count, std::size_t at,
                               LineEndTally tally) {
    for (; at < count; ++at) {
        tally.lineFeeds += bytes[at] == kLineFeed;
        tally.carriageReturns += bytes[at] == kCarriageReturn;
    }
    return tally;
}

// Every byte but an LF is one byte of text (an LF's CR stands for the pair),
// so the text ends after the text-th byte that is not an LF, or after the LF
// that completes a pair there.
std::uint32_t StoredLengthOfTextFrom(const std::uint8_t* stored, std::uint32_t count,
                                     std::uint32_t text, WalkPoint point) {
    std::uint32_t at = point.at;
    for (std::uint32_t found = point.found; at < count; ++at) {
        if (stored[at] != kLineFeed && ++found == text) break;
    }
    if (at >= count) return count;
    return IsPairedCarriageReturn(stored, count, at) ? at + 2 : at + 1;
}

// From the end, every byte but the CR of a pair is one byte of text.
std::uint32_t StoredLengthOfLastTextFrom(const std::uint8_t* stored, std::uint32_t count,
                                         std::uint32_t text, WalkPoint point) {
    std::uint32_t found = point.found;
    for (std::uint32_t at = point.at; at-- > 0;) {
        if (IsPairedCarriageReturn(stored, count, at) || ++found < text) continue;
        const bool endsPair =
            stored[at] == kLineFeed && at > 0 && stored[at - 1] == kCarriageReturn;
        return count - (endsPair ? at - 1 : at);
    }
    return count;
}

// Copies bytes on to `out`, putting a CR before every LF, until `end` or
// until fewer than three bytes of `room` are left, with memchr and memcpy
// from one LF to the next.
std::uint32_t ExpandLineFeedsFrom(std::uint8_t* out, std::uint32_t room, const std::uint8_t*& bytes,
                                  const std::uint8_t* end) {
    std::uint32_t filled = 0;
    while (bytes < end && filled + 2 < room) {
        // Copy up to the next LF, as much as fits, keeping room for CR LF.
        const auto space = static_cast<std::size_t>(room - filled - 2);
        const std::size_t span = std::min(space, static_cast<std::size_t>(end - bytes));
        const auto* lineFeed =
            static_cast<const std::uint8_t*>(std::memchr(bytes, kLineFeed, span));
        const std::size_t plain = lineFeed ? static_cast<std::size_t>(lineFeed - bytes) : span;
        std::memcpy(out + filled, bytes, plain);
        filled += static_cast<std::uint32_t>(plain);
        bytes += plain;
        if (lineFeed) {
            out[filled++] = kCarriageReturn;
            out[filled++] = kLineFeed;
            ++bytes;
        }
    }
    return filled;
}

#ifdef QUILLAN_HAVE_SSE2

// A backward vector walk starts below the last byte, so that each step can
// read the byte above it; the last byte is text whatever it is, as a CR there
// has no partner. It starts only when the text does not end at that byte.
bool CanWalkBackBelowLastByte(std::uint32_t count, std::uint32_t text) {
    return count > 0 && text > 1;
}

// The walks take long steps while the text goes on past them, then short
// ones up to the step in which it ends.
constexpr std::uint32_t kLongStep = 256;
constexpr std::uint32_t kShortStep = 64;

namespace sse2 {

__m128i Load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The sum of the 16 byte lanes of `counts`.
std::uint32_t SumOfLanes(__m128i counts) {
    const __m128i halves = _mm_sad_epu8(counts, _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves) +
                                      _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
}

// Counts line feeds 16 bytes at a time: each comparison gives -1 per LF,
// subtracted into per-lane counters that are summed before they can wrap.
// `before` is the vector of the bytes one place earlier, for the CR test.
class LineFeedCounter {
public:
    void Add(__m128i bytes, __m128i before) {
        const __m128i isLineFeed = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(kLineFeed));
        const __m128i afterReturn = _mm_cmpeq_epi8(before, _mm_set1_epi8(kCarriageReturn));
        m_withoutReturn = _mm_or_si128(m_withoutReturn, _mm_andnot_si128(afterReturn, isLineFeed));
        m_laneCounts = _mm_sub_epi8(m_laneCounts, isLineFeed);
        if (++m_steps == 255) Gather();
    }
    LineFeedCount Result() {
        Gather();
        return {m_total, _mm_movemask_epi8(m_withoutReturn) != 0};
    }

private:
    void Gather() {
        m_total += SumOfLanes(m_laneCounts);
        m_laneCounts = _mm_setzero_si128();
        m_steps = 0;
    }

    __m128i m_laneCounts = _mm_setzero_si128();
    __m128i m_withoutReturn = _mm_setzero_si128();
    int m_steps = 0;
    std::uint32_t m_total = 0;
};

LineFeedCount CountLineFeeds(const std::uint8_t* stored, std::uint32_t count) {
    if (count < 16) return CountLineFeedsFrom(stored, count, 0, {});
    LineFeedCounter counter;
    // The first byte has nothing before it: a zero takes that place.
    const __m128i first = Load(stored);
    counter.Add(first, _mm_slli_si128(first, 1));
    std::uint32_t at = 16;
    for (; at + 16 <= count; at += 16) counter.Add(Load(stored + at), Load(stored + at - 1));
    return CountLineFeedsFrom(stored, count, at, counter.Result());
}

// The LFs of the 16 bytes at `at`, as bits.
std::uint32_t LineFeedBits(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(Load(at), _mm_set1_epi8(kLineFeed))));
}

void LineFeedMasks(const std::uint8_t* bytes, std::size_t count, std::uint64_t* words) {
    std::size_t word = 0;
    for (; (word + 1) * 64 <= count; ++word) {
        const std::uint8_t* const at = bytes + word * 64;
        words[word] = static_cast<std::uint64_t>(LineFeedBits(at)) |
                      static_cast<std::uint64_t>(LineFeedBits(at + 16)) << 16 |
                      static_cast<std::uint64_t>(LineFeedBits(at + 32)) << 32 |
                      static_cast<std::uint64_t>(LineFeedBits(at + 48)) << 48;
    }
    if (word * 64 < count) {
        words[word] = LineFeedMaskFrom(bytes + word * 64,
                                       static_cast<std::uint32_t>(count - word * 64), 0, 0);
    }
}

LineEndTally TallyLineEnds(const std::uint8_t* bytes, std::size_t count) {
    const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
    const __m128i carriageReturn = _mm_set1_epi8(kCarriageReturn);
    LineEndTally tally;
    std::size_t at = 0;
    while (at + 16 <= count) {
        // Lane counters take one per 16 bytes and are summed before they wrap.
        __m128i feeds = _mm_setzero_si128();
        __m128i returns = _mm_setzero_si128();
        for (int steps = 0; steps < 255 && at + 16 <= count; ++steps, at += 16) {
            const __m128i chunk = Load(bytes + at);
            feeds = _mm_sub_epi8(feeds, _mm_cmpeq_epi8(chunk, lineFeed));
            returns = _mm_sub_epi8(returns, _mm_cmpeq_epi8(chunk, carriageReturn));
        }
        tally.lineFeeds += SumOfLanes(feeds);
        tally.carriageReturns += SumOfLanes(returns);
    }
    return TallyLineEndsFrom(bytes, count, at, tally);
}

// The LFs in [at, at + kSize); a lane counter takes one per 16 bytes.
template <std::uint32_t kSize>
std::uint32_t LineFeedsIn(const std::uint8_t* at) {
    static_assert(kSize % 16 == 0 && kSize / 16 <= 255);
    const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
    __m128i counts = _mm_setzero_si128();
    for (std::uint32_t offset = 0; offset < kSize; offset += 16) {
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(Load(at + offset), lineFeed));
    }
    return SumOfLanes(counts);
}

// The CRs in [at, at + kSize) with an LF just after them; reads at[kSize] too.
template <std::uint32_t kSize>
std::uint32_t PairsIn(const std::uint8_t* at) {
    static_assert(kSize % 16 == 0 && kSize / 16 <= 255);
    const __m128i carriageReturn = _mm_set1_epi8(kCarriageReturn);
    const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
    __m128i counts = _mm_setzero_si128();
    for (std::uint32_t offset = 0; offset < kSize; offset += 16) {
        const __m128i isPair = _mm_and_si128(_mm_cmpeq_epi8(Load(at + offset), carriageReturn),
                                             _mm_cmpeq_epi8(Load(at + offset + 1), lineFeed));
        counts = _mm_sub_epi8(counts, isPair);
    }
    return SumOfLanes(counts);
}

// Moves `point` over the steps of kStep bytes that end before the text does.
template <std::uint32_t kStep>
void StepOverText(const std::uint8_t* stored, std::uint32_t count, std::uint32_t text,
                  WalkPoint& point) {
    for (; point.at + kStep <= count; point.at += kStep) {
        const std::uint32_t others = kStep - LineFeedsIn<kStep>(stored + point.at);
        if (point.found + others >= text) return;
        point.found += others;
    }
}

// The same backward, over the steps that begin after the text does.
template <std::uint32_t kStep>
void StepBackOverText(const std::uint8_t* stored, std::uint32_t text, WalkPoint& point) {
    for (; point.at >= kStep; point.at -= kStep) {
        const std::uint32_t others = kStep - PairsIn<kStep>(stored + point.at - kStep);
        if (point.found + others >= text) return;
        point.found += others;
    }
}

WalkPoint WalkText(const std::uint8_t* stored, std::uint32_t count, std::uint32_t text) {
    WalkPoint point;
    StepOverText<kLongStep>(stored, count, text, point);
    StepOverText<kShortStep>(stored, count, text, point);
    return point;
}

WalkPoint WalkLastText(const std::uint8_t* stored, std::uint32_t count, std::uint32_t text) {
    if (!CanWalkBackBelowLastByte(count, text)) return {count, 0};
    WalkPoint point{count - 1, 1};
    StepBackOverText<kLongStep>(stored, text, point);
    StepBackOverText<kShortStep>(stored, text, point);
    return point;
}

}  // namespace sse2

#endif

#ifdef QUILLAN_HAVE_AVX2

// The same as in sse2, 32 bytes at a time.
namespace avx2 {

QUILLAN_AVX2_INLINE __m256i Load(const std::uint8_t* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The sum of the 32 byte lanes of `counts`.
QUILLAN_AVX2_INLINE std::uint32_t SumOfLanes(__m256i counts) {
    const __m256i quarters = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(quarters), _mm256_extracti128_si256(quarters, 1));
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves) +
                                      _mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
}

// Adds one to the lane of each LF among the 32 bytes at `at` and marks the
// lane of each that has no CR before it; reads at[-1] too.
QUILLAN_AVX2_INLINE void AddLineFeeds(const std::uint8_t* at, __m256i& laneCounts,
                                      __m256i& withoutReturn) {
    const __m256i isLineFeed = _mm256_cmpeq_epi8(Load(at), _mm256_set1_epi8(kLineFeed));
    const __m256i afterReturn = _mm256_cmpeq_epi8(Load(at - 1), _mm256_set1_epi8(kCarriageReturn));
    withoutReturn = _mm256_or_si256(withoutReturn, _mm256_andnot_si256(afterReturn, isLineFeed));
    laneCounts = _mm256_sub_epi8(laneCounts, isLineFeed);
}

// The steps start after the first byte, so that each reads the byte before
// it. They go two at a time into two sets of counters, which keeps them
// apart, and the per-lane counters are summed every 255 such pairs of steps,
// before they can wrap.
QUILLAN_AVX2 LineFeedCount CountLineFeeds(const std::uint8_t* stored, std::uint32_t count) {
    if (count == 0) return {};
    LineFeedCount result = CountLineFeedsFrom(stored, 1, 0, {});
    __m256i evenWithoutReturn = _mm256_setzero_si256();
    __m256i oddWithoutReturn = _mm256_setzero_si256();
    std::uint32_t at = 1;
    while (count - at >= 64) {
        const std::uint32_t pairsOfSteps = std::min<std::uint32_t>((count - at) / 64, 255);
        __m256i evenCounts = _mm256_setzero_si256();
        __m256i oddCounts = _mm256_setzero_si256();
        for (std::uint32_t pair = 0; pair < pairsOfSteps; ++pair, at += 64) {
            AddLineFeeds(stored + at, evenCounts, evenWithoutReturn);
            AddLineFeeds(stored + at + 32, oddCounts, oddWithoutReturn);
        }
        result.lineFeeds += SumOfLanes(evenCounts) + SumOfLanes(oddCounts);
        // Once an LF stands alone, the count is of no use: the rest of an
        // LF-only block is not scanned.
        const __m256i withoutReturn = _mm256_or_si256(evenWithoutReturn, oddWithoutReturn);
        if (!_mm256_testz_si256(withoutReturn, withoutReturn)) {
            result.anyWithoutCarriageReturn = true;
            return result;
        }
    }
    return CountLineFeedsFrom(stored, count, at, result);
}

template <std::uint32_t kSize>
QUILLAN_AVX2_INLINE std::uint32_t LineFeedsIn(const std::uint8_t* at) {
    static_assert(kSize % 32 == 0 && kSize / 32 <= 255);
    const __m256i lineFeed = _mm256_set1_epi8(kLineFeed);
    __m256i counts = _mm256_setzero_si256();
    for (std::uint32_t offset = 0; offset < kSize; offset += 32) {
        counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(Load(at + offset), lineFeed));
    }
    return SumOfLanes(counts);
}

template <std::uint32_t kSize>
QUILLAN_AVX2_INLINE std::uint32_t PairsIn(const std::uint8_t* at) {
    static_assert(kSize % 32 == 0 && kSize / 32 <= 255);
    const __m256i carriageReturn = _mm256_set1_epi8(kCarriageReturn);
    const __m256i lineFeed = _mm256_set1_epi8(kLineFeed);
    __m256i counts = _mm256_setzero_si256();
    for (std::uint32_t offset = 0; offset < kSize; offset += 32) {
        const __m256i isPair =
            _mm256_and_si256(_mm256_cmpeq_epi8(Load(at + offset), carriageReturn),
                             _mm256_cmpeq_epi8(Load(at + offset + 1), lineFeed));
        counts = _mm256_sub_epi8(counts, isPair);
    }
    return SumOfLanes(counts);
}

template <std::uint32_t kStep>
QUILLAN_AVX2_INLINE void StepOverText(const std::uint8_t* stored, std::uint32_t count,
                                      std::uint32_t text, WalkPoint& point) {
    for (; point.at + kStep <= count; point.at += kStep) {
        const std::uint32_t others = kStep - LineFeedsIn<kStep>(stored + point.at);
        if (point.found + others >= text) return;
        point.found += others;
    }
}

template <std::uint32_t kStep>
QUILLAN_AVX2_INLINE void StepBackOverText(const std::uint8_t* stored, std::uint32_t text,
                                          WalkPoint& point) {
    for (; point.at >= kStep; point.at -= kStep) {
        const std::uint32_t others = kStep - PairsIn<kStep>(stored + point.at - kStep);
        if (point.found + others >= text) return;
        point.found += others;
    }
}

QUILLAN_AVX2 WalkPoint WalkText(const std::uint8_t* stored, std::uint32_t count,
                                std::uint32_t text) {
    WalkPoint point;
    StepOverText<kLongStep>(stored, count, text, point);
    StepOverText<kShortStep>(stored, count, text, point);
    return point;
}

QUILLAN_AVX2 WalkPoint WalkLastText(const std::uint8_t* stored, std::uint32_t count,
                                    std::uint32_t text) {
    if (!CanWalkBackBelowLastByte(count, text)) return {count, 0};
    WalkPoint point{count - 1, 1};
    StepBackOverText<kLongStep>(stored, text, point);
    StepBackOverText<kShortStep>(stored, text, point);
    return point;
}

// 32 bytes a step: the step is stored as it is, then for each LF in it a CR
// goes in its place and the bytes from the LF on are stored again one place
// further on. A step reads up to 63 bytes ahead and writes up to 96 bytes.
QUILLAN_AVX2 std::uint32_t ExpandLineFeeds(std::uint8_t* out, std::uint32_t room,
                                           const std::uint8_t*& bytes, const std::uint8_t* end) {
    const __m256i lineFeed = _mm256_set1_epi8(kLineFeed);
    const std::uint8_t* in = bytes;  // a local, which the stores cannot alias
    std::uint8_t* to = out;
    std::uint8_t* const stop = out + room;
    while (end - in >= 64 && stop - to >= 96) {
        const __m256i chunk = Load(in);
        auto lineFeeds =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, lineFeed)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), chunk);
        while (lineFeeds != 0) {
            const auto at = static_cast<std::uint32_t>(__builtin_ctz(lineFeeds));
            to[at] = kCarriageReturn;
            ++to;
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at), Load(in + at));
            lineFeeds &= lineFeeds - 1;
        }
        to += 32;
        in += 32;
    }
    bytes = in;
    const auto filled = static_cast<std::uint32_t>(to - out);
    return filled + ExpandLineFeedsFrom(to, room - filled, bytes, end);
}

}  // namespace avx2

#endif

ScanLevel DetectHighestScanLevel() {
#ifdef QUILLAN_HAVE_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi")) {
        return ScanLevel::kAvx2;
    }
#endif
#ifdef QUILLAN_HAVE_SSE2
    return ScanLevel::kSse2;
#else
    return ScanLevel::kPlain;
#endif
}

std::atomic<ScanLevel>& LevelInUse() {
    static std::atomic<ScanLevel> level{HighestScanLevel()};
    return level;
}

// Where the vector loops of the level in use leave the walks; the byte
// loops go from there. A build without vector loops leaves the walks where
// they start.

WalkPoint WalkText([[maybe_unused]] const std::uint8_t* stored,
                   [[maybe_unused]] std::uint32_t count, [[maybe_unused]] std::uint32_t text) {
    switch (ScanLevelInUse()) {
#ifdef QUILLAN_HAVE_AVX2
        case ScanLevel::kAvx2:
            return avx2::WalkText(stored, count, text);
#endif
#ifdef QUILLAN_HAVE_SSE2
        case ScanLevel::kSse2:
            return sse2::WalkText(stored, count, text);
#endif
        default:
            return {};
    }
}

WalkPoint WalkLastText([[maybe_unused]] const std::uint8_t* stored, std::uint32_t count,
                       [[maybe_unused]] std::uint32_t text) {
    switch (ScanLevelInUse()) {
#ifdef QUILLAN_HAVE_AVX2
        case ScanLevel::kAvx2:
            return avx2::WalkLastText(stored, count, text);
#endif
#ifdef QUILLAN_HAVE_SSE2
        case ScanLevel::kSse2:
            return sse2::WalkLastText(stored, count, text);
#endif
        default:
            return {count, 0};
    }
}

}  // namespace

ScanLevel HighestScanLevel() {
    static const ScanLevel highest = DetectHighestScanLevel();
    return highest;
}

ScanLevel ScanLevelInUse() {
    return LevelInUse().load(std::memory_order_relaxed);
}

ScanLevel UseScanLevel(ScanLevel level) {
    const ScanLevel inUse = std::min(level, HighestScanLevel());
    LevelInUse().store(inUse, std::memory_order_relaxed);
    return inUse;
}

std::uint32_t FoldLineEnds(std::uint8_t* bytes, std::uint32_t count) {
    std::uint8_t* out = bytes;
    const std::uint8_t* in = bytes;
    const std::uint8_t* const end = bytes + count;
    while (in < end) {
        const auto* cr = static_cast<const std::uint8_t*>(
            std::memchr(in, kCarriageReturn, static_cast<std::size_t>(end - in)));
        const std::uint8_t* const stop = cr ? cr : end;
        // Up to the first CR, folding in place moves nothing.
        if (out != in) std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        in = stop;
        if (cr == nullptr) break;
        // `in` is at a CR: it stands for the pair when an LF follows.
        if (in + 1 < end && in[1] == kLineFeed) ++in;
        *out++ = *in++;
    }
    return static_cast<std::uint32_t>(out - bytes);
}

std::uint32_t CopyFoldingLineEnds(std::uint8_t* out, const std::uint8_t* bytes,
                                  std::uint32_t count) {
    std::uint8_t* const start = out;
    const std::uint8_t* in = bytes;
    const std::uint8_t* const end = bytes + count;
#ifdef QUILLAN_HAVE_SSE2
    const __m128i carriageReturns = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
    const __m128i lineFeeds = _mm_set1_epi8(static_cast<char>(kLineFeed));
    // Each step reads the byte after its 16, which a CR among them may pair
    // with, and copies up to the first pair's CR; `out` stays behind `in`,
    // so a store of 16 fits the room.
    while (end - in > 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 1));
        const auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            _mm_cmpeq_epi8(chunk, carriageReturns), _mm_cmpeq_epi8(after, lineFeeds))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), chunk);
        if (pairs == 0) {
            out += 16;
            in += 16;
            continue;
        }
        const auto first = static_cast<std::size_t>(__builtin_ctz(pairs));
        out += first;
        in += first + 1;  // past the CR; its LF starts the next step
    }
#endif
    while (in < end) {
        if (in[0] == kCarriageReturn && in + 1 < end && in[1] == kLineFeed) ++in;
        *out++ = *in++;
    }
    return static_cast<std::uint32_t>(out - start);
}

LineFeedCount CountLineFeeds(const std::uint8_t* stored, std::uint32_t count) {
    switch (ScanLevelInUse()) {
#ifdef QUILLAN_HAVE_AVX2
        case ScanLevel::kAvx2:
            return avx2::CountLineFeeds(stored, count);
#endif
#ifdef QUILLAN_HAVE_SSE2
        case ScanLevel::kSse2:
            return sse2::CountLineFeeds(stored, count);
#endif
        default:
            return CountLineFeedsFrom(stored, count, 0, {});
    }
}

// These two run at the SSE2 level also where the processor has AVX2: the
// mask is of 64 bytes, and the tally is of short stretches.
void LineFeedMasks(const std::uint8_t* bytes, std::size_t count, std::uint64_t* words) {
#ifdef QUILLAN_HAVE_SSE2
    if (ScanLevelInUse() != ScanLevel::kPlain) return sse2::LineFeedMasks(bytes, count, words);
#endif
    for (std::size_t word = 0; word * 64 < count; ++word) {
        words[word] = LineFeedMaskFrom(
            bytes + word * 64,
            static_cast<std::uint32_t>(std::min<std::size_t>(64, count - word * 64)), 0, 0);
    }
}

LineEndTally TallyLineEnds(const std::uint8_t* bytes, std::size_t count) {
#ifdef QUILLAN_HAVE_SSE2
    if (ScanLevelInUse() != ScanLevel::kPlain) return sse2::TallyLineEnds(bytes, count);
#endif
    return TallyLineEndsFrom(bytes, count, 0, {});
}

std::uint32_t ExpandLineFeeds(std::uint8_t* out, std::uint32_t room, const std::uint8_t*& bytes,
                              const std::uint8_t* end) {
#ifdef QUILLAN_HAVE_AVX2
    if (ScanLevelInUse() == ScanLevel::kAvx2) return avx2::ExpandLineFeeds(out, room, bytes, end);
#endif
    return ExpandLineFeedsFrom(out, room, bytes, end);
}

std::uint32_t StoredLengthOfText(const std::uint8_t* stored, std::uint32_t count,
                                 std::uint32_t text) {
    if (text == 0) return 0;
    return StoredLengthOfTextFrom(stored, count, text, WalkText(stored, count, text));
}

std::uint32_t StoredLengthOfLastText(const std::uint8_t* stored, std::uint32_t count,
                                     std::uint32_t text) {
    if (text == 0) return 0;
    return StoredLengthOfLastTextFrom(stored, count, text, WalkLastText(stored, count, text));
}

std::uint32_t StoredLengthOfTextFromNearerEnd(const std::uint8_t* stored, std::uint32_t count,
                                              std::uint32_t total, std::uint32_t text) {
    if (text <= total / 2) return StoredLengthOfText(stored, count, text);
    return count - StoredLengthOfLastText(stored, count, total - text);
}

}  // namespace quillan
