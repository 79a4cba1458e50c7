#include "Utf8Validation.h"

#include <cstring>

#include "LineEnds.h"
#include "TextEncoding.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define QUILLAN_HAVE_AVX2 1
#define QUILLAN_AVX2 __attribute__((target("avx2")))
#endif

namespace quillan {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Where the character holding byte `at` of a text begins, given that the
// text before it is whole characters up to a place at most three bytes
// back: `at` itself unless a lead byte there reaches over it.
std::size_t StartOfCharacterAt(const std::uint8_t* bytes, std::size_t at) {
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const std::uint8_t byte = bytes[at - back];
        if (byte < 0x80) break;
        if (byte >= 0xC0) {
            const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            return length > back ? at - back : at;
        }
    }
    return at;
}

#ifdef QUILLAN_HAVE_AVX2

// The check of Keiser and Lemire ("Validating UTF-8 in less than one
// instruction per byte", 2021): each byte with the one before it is looked
// up by its nibbles in three tables whose bits name the faults two bytes
// can make together (too short, too long, overlong, a surrogate, beyond
// U+10FFFF, two continuation bytes), and the bytes that the lead two or
// three bytes before wants as continuations are told apart. Everything in
// one function: no 32-byte vector passes through the stack, which MinGW
// does not align to 32. Returns how many bytes of whole 32-byte blocks are
// surely well-formed, but for a character that reaches over the last.
QUILLAN_AVX2 std::size_t WellFormedBlocks(const std::uint8_t* bytes, std::size_t count) {
    constexpr char kTooShort = 1 << 0;
    constexpr char kTooLong = 1 << 1;
    constexpr char kOverlong3 = 1 << 2;
    constexpr char kTooLarge = 1 << 3;
    constexpr char kSurrogate = 1 << 4;
    constexpr char kOverlong2 = 1 << 5;
    constexpr char kTooLarge1000 = 1 << 6;
    constexpr char kOverlong4 = 1 << 6;
    constexpr char kTwoContinuations = static_cast<char>(1 << 7);
    constexpr char kCarry = kTooShort | kTooLong | kTwoContinuations;
    // By the high nibble of the byte before.
    const __m256i firstHigh = _mm256_setr_epi8(
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
        kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4, kTooLong, kTooLong, kTooLong, kTooLong,
        kTooLong, kTooLong, kTooLong, kTooLong, kTwoContinuations, kTwoContinuations,
        kTwoContinuations, kTwoContinuations, kTooShort | kOverlong2, kTooShort,
        kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4);
    // By the low nibble of the byte before.
    constexpr char kLarge = kCarry | kTooLarge | kTooLarge1000;
    const __m256i firstLow = _mm256_setr_epi8(
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
        kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge, kLarge,
        kLarge | kSurrogate, kLarge, kLarge, kCarry | kOverlong3 | kOverlong2 | kOverlong4,
        kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge, kLarge, kLarge, kLarge, kLarge,
        kLarge, kLarge, kLarge, kLarge, kLarge | kSurrogate, kLarge, kLarge);
    // By the high nibble of the byte itself.
    constexpr char k80 =
        kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4;
    constexpr char k90 = kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge;
    constexpr char kA0 = kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge;
    const __m256i secondHigh = _mm256_setr_epi8(
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, k80,
        k90, kA0, kA0, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, k80, k90, kA0, kA0, kTooShort,
        kTooShort, kTooShort, kTooShort);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i thirdLeads = _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80));
    const __m256i fourthLeads = _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80));
    // A block ending in a lead byte whose character it cannot hold.
    const __m256i lastLeads =
        _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                         static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
    __m256i previous = _mm256_setzero_si256();
    __m256i incomplete = _mm256_setzero_si256();
    std::size_t at = 0;
    for (; at + 32 <= count; at += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        if (_mm256_movemask_epi8(input) == 0) {
            if (!_mm256_testz_si256(incomplete, incomplete)) break;
            previous = input;
            continue;
        }
        const __m256i joined = _mm256_permute2x128_si256(previous, input, 0x21);
        const __m256i before1 = _mm256_alignr_epi8(input, joined, 16 - 1);
        const __m256i before2 = _mm256_alignr_epi8(input, joined, 16 - 2);
        const __m256i before3 = _mm256_alignr_epi8(input, joined, 16 - 3);
        const __m256i byHigh1 =
            _mm256_shuffle_epi8(firstHigh, _mm256_and_si256(_mm256_srli_epi16(before1, 4), nibble));
        const __m256i byLow1 = _mm256_shuffle_epi8(firstLow, _mm256_and_si256(before1, nibble));
        const __m256i byHigh2 =
            _mm256_shuffle_epi8(secondHigh, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(byHigh1, byLow1), byHigh2);
        const __m256i wanted =
            _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(before2, thirdLeads),
                                             _mm256_subs_epu8(before3, fourthLeads)),
                             high);
        const __m256i faults = _mm256_xor_si256(wanted, special);
        if (!_mm256_testz_si256(faults, faults)) break;
        previous = input;
        incomplete = _mm256_subs_epu8(input, lastLeads);
    }
    return at;
}

#endif

}  // namespace

std::size_t WellFormedUtf8LengthPlainly(const std::uint8_t* bytes, std::size_t count) {
    std::size_t at = 0;
    while (at < count) {
        if (at + 8 <= count) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + at, sizeof word);
            if ((word & kHighBits) == 0) {
                at += 8;
                continue;
            }
        }
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const Character character = Utf8CharacterAt(bytes + at, count - at);
        if (!character.valid) break;
        at += character.length;
    }
    return at;
}

std::size_t WellFormedUtf8Length(const std::uint8_t* bytes, std::size_t count) {
    std::size_t from = 0;
#ifdef QUILLAN_HAVE_AVX2
    if (ScanLevelInUse() == ScanLevel::kAvx2 && count >= 32) {
        // The blocks found whole hold whole characters up to the one that
        // reaches over their end, if any; the rest is looked at plainly.
        from = StartOfCharacterAt(bytes, WellFormedBlocks(bytes, count));
    }
#endif
    return from + WellFormedUtf8LengthPlainly(bytes + from, count - from);
}

}  // namespace quillan
