#include "LineEnds.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QUILLAN_HAVE_SSE2 1
#endif

namespace quillan {

namespace {

bool IsPairedCarriageReturn(const std::uint8_t* stored, std::uint32_t count, std::uint32_t at) {
    return stored[at] == kCarriageReturn && at + 1 < count && stored[at + 1] == kLineFeed;
}

#ifdef QUILLAN_HAVE_SSE2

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

std::uint32_t LineFeedsIn64(const std::uint8_t* at) {
    const __m128i lineFeed = _mm_set1_epi8(kLineFeed);
    __m128i counts = _mm_setzero_si128();
    for (int part = 0; part < 64; part += 16) {
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(Load(at + part), lineFeed));
    }
    return SumOfLanes(counts);
}

#endif

}  // namespace

std::uint32_t FoldLineEnds(std::uint8_t* bytes, std::uint32_t count) {
    return FoldLineEndsInto(bytes, bytes, count);
}

std::uint32_t FoldLineEndsInto(std::uint8_t* target, const std::uint8_t* bytes,
                               std::uint32_t count) {
    std::uint8_t* out = target;
    const std::uint8_t* in = bytes;
    const std::uint8_t* const end = bytes + count;
    while (in < end) {
        const auto* cr = static_cast<const std::uint8_t*>(
            std::memchr(in, kCarriageReturn, static_cast<std::size_t>(end - in)));
        const std::uint8_t* const stop = cr ? cr : end;
        std::memmove(out, in, static_cast<std::size_t>(stop - in));
        out += stop - in;
        in = stop;
        if (cr == nullptr) break;
        // `in` is at a CR: it stands for the pair when an LF follows.
        if (in + 1 < end && in[1] == kLineFeed) ++in;
        *out++ = *in++;
    }
    return static_cast<std::uint32_t>(out - target);
}

LineFeedCount CountLineFeeds(const std::uint8_t* stored, std::uint32_t count) {
    LineFeedCount result;
    std::uint32_t at = 0;
#ifdef QUILLAN_HAVE_SSE2
    if (count >= 16) {
        LineFeedCounter counter;
        // The first byte has nothing before it: a zero takes that place.
        const __m128i first = Load(stored);
        counter.Add(first, _mm_slli_si128(first, 1));
        for (at = 16; at + 16 <= count; at += 16)
            counter.Add(Load(stored + at), Load(stored + at - 1));
        result = counter.Result();
    }
#endif
    for (; at < count; ++at) {
        if (stored[at] != kLineFeed) continue;
        ++result.lineFeeds;
        if (at == 0 || stored[at - 1] != kCarriageReturn) result.anyWithoutCarriageReturn = true;
    }
    return result;
}

std::uint32_t StoredLengthOfText(const std::uint8_t* stored, std::uint32_t count,
                                 std::uint32_t text) {
    if (text == 0) return 0;
    // Every byte but an LF is one byte of text (an LF's CR stands for the
    // pair), so the text ends after the text-th byte that is not an LF, or
    // after the LF that completes a pair there.
    std::uint32_t at = 0;
    std::uint32_t found = 0;
#ifdef QUILLAN_HAVE_SSE2
    for (; at + 64 <= count; at += 64) {
        const std::uint32_t others = 64 - LineFeedsIn64(stored + at);
        if (found + others >= text) break;
        found += others;
    }
#endif
    for (; at < count; ++at) {
        if (stored[at] != kLineFeed && ++found == text) break;
    }
    if (at >= count) return count;
    return IsPairedCarriageReturn(stored, count, at) ? at + 2 : at + 1;
}

std::uint32_t StoredLengthOfLastText(const std::uint8_t* stored, std::uint32_t count,
                                     std::uint32_t text) {
    if (text == 0) return 0;
    // From the end, every byte but the CR of a pair is one byte of text.
    std::uint32_t found = 0;
    for (std::uint32_t at = count; at-- > 0;) {
        if (IsPairedCarriageReturn(stored, count, at) || ++found < text) continue;
        const bool endsPair =
            stored[at] == kLineFeed && at > 0 && stored[at - 1] == kCarriageReturn;
        return count - (endsPair ? at - 1 : at);
    }
    return count;
}

}  // namespace quillan
