/*
 * Takes the encoding that the byte-order mark names, if any, and reads the source only without
 * one: whole when it is small, otherwise as three samples judged together.
 */
#include "SourceEncoding.h"

#include <cstdint>
#include <span>
#include <vector>

#include "ByteOrderMark.h"
#include "EncodingDetection.h"

namespace quillan {

namespace {

// Bytes read from each of the start, the middle and the end of a source.
constexpr std::uint32_t kSampleSize = 64 * 1024;

}  // namespace

std::optional<TextEncoding> DetectEncoding(TextReadStream& source, ByteOrderMark mark) {
    if (const auto marked = EncodingOfMark(mark)) return marked;
    const std::uint64_t length = source.GetLength();
    std::vector<std::uint8_t> bytes;
    std::vector<std::span<const std::uint8_t>> samples;
    if (length <= 3 * kSampleSize) {
        bytes.resize(length);
        // The second resize drops what a short read left unfilled, before the span fixes its size.
        bytes.resize(source.PeekAt(0, bytes.data(), static_cast<std::uint32_t>(length)));
        samples.emplace_back(bytes);
        return DetectEncoding(samples);
    }
    bytes.resize(3 * kSampleSize);
    // Above 196608 bytes the samples cannot overlap: for 196609 they start at 0, 65536 and 131073.
    const std::uint64_t offsets[] = {0, length / 2 - kSampleSize / 2, length - kSampleSize};
    std::size_t filled = 0;
    std::vector<std::size_t> sizes;
    for (const std::uint64_t offset : offsets) {
        const std::uint32_t read = source.PeekAt(offset, bytes.data() + filled, kSampleSize);
        sizes.push_back(read);
        // Steps by the full slot even after a short read, as the spans below start at multiples of
        // kSampleSize.
        filled += kSampleSize;
    }
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        samples.emplace_back(bytes.data() + index * kSampleSize, sizes[index]);
    }
    return DetectEncoding(samples);
}

}  // namespace quillan
