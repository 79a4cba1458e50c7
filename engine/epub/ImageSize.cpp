#include "ImageSize.h"

#include <array>
#include <cstring>

namespace quillan {

namespace {

std::uint32_t BigEndian(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t at = 0; at < count; ++at) value = value << 8 | bytes[at];
    return value;
}

bool ReadWhole(const ImageBytes& read, std::uint64_t offset, void* buffer, std::uint32_t count) {
    return read(offset, buffer, count) == count;
}

// The frame headers that carry the size: SOF0 to SOF15 but DHT (C4), JPG
// (C8) and DAC (CC).
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and RST0 to RST7.
bool StandsAlone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

std::optional<ImageSize> PngSize(const ImageBytes& read) {
    // The signature, then IHDR: its length (13), its type, width and height,
    // the rest of its data and its CRC.
    std::array<std::uint8_t, 8 + 8 + 13 + 4> header{};
    if (!ReadWhole(read, 0, header.data(), header.size())) return std::nullopt;
    if (BigEndian(header.data() + 8, 4) != 13 || std::memcmp(header.data() + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const ImageSize size{BigEndian(header.data() + 16, 4), BigEndian(header.data() + 20, 4)};
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

std::optional<ImageSize> JpegSize(const ImageBytes& read) {
    std::uint64_t at = 2;  // past SOI
    for (;;) {
        std::array<std::uint8_t, 4> marker{};
        if (!ReadWhole(read, at, marker.data(), 2) || marker[0] != 0xFF) return std::nullopt;
        if (marker[1] == 0xFF) {
            ++at;  // fill bytes before a marker
            continue;
        }
        if (StandsAlone(marker[1])) {
            at += 2;
            continue;
        }
        // The end of the image, or its data, before any frame header.
        if (marker[1] == 0xD9 || marker[1] == 0xDA || marker[1] == 0xD8) return std::nullopt;
        if (!ReadWhole(read, at + 2, marker.data() + 2, 2)) return std::nullopt;
        const std::uint32_t length = BigEndian(marker.data() + 2, 2);
        if (length < 2) return std::nullopt;
        if (IsFrameHeader(marker[1])) {
            // Precision, height, width, and the rest of the segment.
            std::array<std::uint8_t, 5> frame{};
            if (length < 2 + frame.size() || !ReadWhole(read, at + 4, frame.data(), frame.size()))
                return std::nullopt;
            // The whole segment is there: its last byte can be read.
            std::uint8_t last = 0;
            if (!ReadWhole(read, at + 2 + length - 1, &last, 1)) return std::nullopt;
            const ImageSize size{BigEndian(frame.data() + 3, 2), BigEndian(frame.data() + 1, 2)};
            if (size.width == 0 || size.height == 0) return std::nullopt;
            return size;
        }
        at += 2 + length;
    }
}

}  // namespace quillan
