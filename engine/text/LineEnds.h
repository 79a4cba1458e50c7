// Scans of stored bytes for their line ends, 16 or 32 bytes at a time where
// the processor allows. A stretch of the source in which every LF follows a
// CR comes out of the read translation and the write translation unchanged,
// so the split can write such a stretch as it is stored; these scans tell
// which stretches qualify and where a given amount of text ends in them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kEndOfText = 0x1A;

// Drops the CR of every CR LF pair inside [bytes, bytes + count) and returns
// the count left; a CR in the last place stays, since its partner lies
// beyond the block.
std::uint32_t FoldLineEnds(std::uint8_t* bytes, std::uint32_t count);
// The same, copying the `count` bytes of `bytes` to `out` (room for
// `count`, not overlapping them) as it folds: 16 bytes at a time where no
// CR stands among them.
std::uint32_t CopyFoldingLineEnds(std::uint8_t* out, const std::uint8_t* bytes,
                                  std::uint32_t count);

// The write translation: copies bytes from `bytes` on to `out`, putting a
// CR before every LF, until `end` or until fewer than three bytes of `room`
// are left; moves `bytes` past those taken and returns the count written.
// With room for twice the bytes and two more, it takes them all.
std::uint32_t ExpandLineFeeds(std::uint8_t* out, std::uint32_t room, const std::uint8_t*& bytes,
                              const std::uint8_t* end);

struct LineFeedCount {
    // All the LFs, when none stands alone; otherwise some of them only.
    std::uint32_t lineFeeds = 0;
    // Whether some LF has no CR just before it; the first byte counts as
    // having none.
    bool anyWithoutCarriageReturn = false;
};
LineFeedCount CountLineFeeds(const std::uint8_t* stored, std::uint32_t count);

// The LFs of `count` bytes as bits, 64 bytes to a word: bit i % 64 of
// words[i / 64] for bytes[i]. Fills (count + 63) / 64 words; the bits past
// `count` are 0.
void LineFeedMasks(const std::uint8_t* bytes, std::size_t count, std::uint64_t* words);

struct LineEndTally {
    std::uint64_t lineFeeds = 0;
    std::uint64_t carriageReturns = 0;
};
// How many LFs and how many CRs [bytes, bytes + count) holds.
LineEndTally TallyLineEnds(const std::uint8_t* bytes, std::size_t count);

// The functions below take a stretch in which every LF follows a CR and which
// does not end between the two; its text is the stretch with each CR LF read
// as one LF.

// How many stored bytes hold the first `text` bytes of the stretch's text.
std::uint32_t StoredLengthOfText(const std::uint8_t* stored, std::uint32_t count,
                                 std::uint32_t text);
// How many stored bytes, at the stretch's end, hold its last `text` bytes.
std::uint32_t StoredLengthOfLastText(const std::uint8_t* stored, std::uint32_t count,
                                     std::uint32_t text);

// StoredLengthOfText for a stretch holding `total` bytes of text, scanned
// from whichever end of the stretch lies nearer to where the text ends.
std::uint32_t StoredLengthOfTextFromNearerEnd(const std::uint8_t* stored, std::uint32_t count,
                                              std::uint32_t total, std::uint32_t text);

// The ways the scans above can run, from the plainest up. Every way gives
// the same results; the process uses the highest one that both the build and
// the processor have: byte loops anywhere, SSE2 on x86, AVX2 where the
// processor has it.
enum class ScanLevel : std::uint8_t { kPlain, kSse2, kAvx2 };

// The highest level this build can run on this processor.
ScanLevel HighestScanLevel();
// The level the scans run at now.
ScanLevel ScanLevelInUse();
// Makes the scans of the whole process run at `level`, or at the highest
// level there is if that is lower, and returns the level now in use. The
// tests use it to check each level on its own.
ScanLevel UseScanLevel(ScanLevel level);

}  // namespace quillan
