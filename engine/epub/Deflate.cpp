#include "Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace quillan {

namespace {

// As gzip's default, and as the books were always compressed.
constexpr int kDeflateLevel = 6;
constexpr int kRawDeflateBits = -15;  // a window of 32 KiB, no zlib header
// zlib's largest: the books' bytes have always been deflated with it, and a
// smaller one cuts the blocks elsewhere (other bytes) for 128 KiB less.
constexpr int kMemoryLevel = 9;

// zlib counts in uInt; larger inputs are fed in parts of this.
constexpr std::size_t kLargestFeed = std::size_t{1} << 30;

// zlib's state (384 KiB at these settings) taken from the system and given
// back to it as the deflater ends, so that the workers' deflaters, ended
// once a book's pages are deflated, take no memory while its zip is written.
voidpf MapState(voidpf, uInt items, uInt size) {
    const std::size_t bytes = std::size_t{items} * size + sizeof(std::size_t);
#ifdef _WIN32
    void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!block) return Z_NULL;
#else
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return Z_NULL;
#endif
    *static_cast<std::size_t*>(block) = bytes;
    return static_cast<std::size_t*>(block) + 1;
}

void UnmapState(voidpf, voidpf address) {
    std::size_t* block = static_cast<std::size_t*>(address) - 1;
#ifdef _WIN32
    VirtualFree(block, 0, MEM_RELEASE);
#else
    munmap(block, *block);
#endif
}

}  // namespace

Deflater::Deflater() : m_stream(new z_stream{}) {
    m_stream->zalloc = MapState;
    m_stream->zfree = UnmapState;
    if (deflateInit2(m_stream, kDeflateLevel, Z_DEFLATED, kRawDeflateBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        delete m_stream;
        throw std::bad_alloc();
    }
}

Deflater::~Deflater() {
    deflateEnd(m_stream);
    delete m_stream;
}

void Deflater::Reset() {
    deflateReset(m_stream);
}

void Deflater::Feed(const std::uint8_t* bytes, std::size_t count) {
    m_stream->next_in = const_cast<Bytef*>(bytes);
    m_stream->avail_in = static_cast<uInt>(count);
}

std::size_t Deflater::Step(bool last, bool& more) {
    m_stream->next_out = m_output;
    m_stream->avail_out = sizeof m_output;
    const int result = deflate(m_stream, last ? Z_FINISH : Z_NO_FLUSH);
    more = m_stream->avail_out == 0 || (last && result != Z_STREAM_END);
    return sizeof m_output - m_stream->avail_out;
}

PackedFacts Deflater::CompressWhole(const std::uint8_t* bytes, std::size_t count,
                                    std::string& out) {
    Reset();
    PackedFacts facts;
    facts.size = count;
    facts.crc = ZipCrc(0, bytes, count);
    const std::size_t start = out.size();
    const auto keep = [&out](const std::uint8_t* made, std::size_t n) {
        out.append(reinterpret_cast<const char*>(made), n);
    };
    if (count == 0) Compress(bytes, 0, true, keep);
    for (std::size_t at = 0; at < count; at += kLargestFeed) {
        const std::size_t part = std::min(kLargestFeed, count - at);
        Compress(bytes + at, part, at + part == count, keep);
    }
    facts.packed = out.size() - start;
    return facts;
}

std::string PackedFactsBytes(const PackedFacts& facts) {
    std::string bytes;
    for (const std::uint64_t value : {std::uint64_t{facts.crc}, facts.size, facts.packed}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
}

PackedFacts PackedFactsFrom(const std::uint8_t* bytes) {
    const auto at = [bytes](std::size_t index) {
        std::uint32_t value = 0;
        for (int part = 3; part >= 0; --part) value = (value << 8) | bytes[index + part];
        return value;
    };
    return {at(0), at(4), at(8)};
}

std::uint32_t ZipCrc(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
    uLong value = crc;
    for (std::size_t at = 0; at < count; at += kLargestFeed) {
        const std::size_t part = std::min(kLargestFeed, count - at);
        value = crc32(value, bytes + at, static_cast<uInt>(part));
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace quillan
