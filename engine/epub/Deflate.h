// The deflate of the books' entries: raw streams (no zlib header) at level
// 6 with zlib's largest memory level, as the books have always been
// compressed, so that the same entry always gives the same bytes, whether it
// is deflated whole or fed a block at a time, on whichever thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct z_stream_s;

namespace quillan {

// An entry once deflated: what the zip's headers say of it.
struct PackedFacts {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;    // its bytes
    std::uint64_t packed = 0;  // its bytes deflated
};

// An entry's facts as a file keeps them before its deflated bytes: CRC,
// size and deflated size, 32 bits each, least significant byte first; for
// entries of less than 4 GiB.
inline constexpr std::size_t kPackedFactsBytes = 12;
std::string PackedFactsBytes(const PackedFacts& facts);
// The facts that PackedFactsBytes wrote into `bytes` (kPackedFactsBytes).
PackedFacts PackedFactsFrom(const std::uint8_t* bytes);

// A raw deflate stream, ended with its owner and reset for each entry, so
// that a thread that deflates many entries allocates its state once.
class Deflater {
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Begins another entry.
    void Reset();
    // Deflates `count` bytes (the entry's last ones when `last`), handing
    // each block of output to `take(bytes, count)`.
    template <class Take>
    void Compress(const std::uint8_t* bytes, std::size_t count, bool last, Take take) {
        Feed(bytes, count);
        bool more = true;
        while (more) {
            const std::size_t made = Step(last, more);
            take(m_output, made);
        }
    }
    // `count` bytes as one whole entry, deflated onto the end of `out`;
    // returns its facts.
    PackedFacts CompressWhole(const std::uint8_t* bytes, std::size_t count, std::string& out);

private:
    void Feed(const std::uint8_t* bytes, std::size_t count);
    // One call of deflate into m_output: the bytes it made, and in `more`
    // whether another call is due.
    std::size_t Step(bool last, bool& more);

    z_stream_s* m_stream;
    std::uint8_t m_output[16 << 10];
};

// The CRC-32 of `count` bytes following `crc`, as the zip's headers hold it.
std::uint32_t ZipCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

}  // namespace quillan
