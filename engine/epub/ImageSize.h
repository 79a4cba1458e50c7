// The size in pixels that a JPEG or PNG image's header gives, read as far
// as the header goes: a file cut short before it ends has none.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace quillan {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads up to `count` bytes of the image from `offset` on into `buffer`;
// returns how many it read, fewer only at the file's end.
using ImageBytes =
    std::function<std::uint32_t(std::uint64_t offset, void* buffer, std::uint32_t count)>;

// The size that a PNG's IHDR chunk gives; nothing when it is missing or cut short.
std::optional<ImageSize> PngSize(const ImageBytes& read);
// The size that a JPEG's frame header (SOFn) gives, found past the segments
// before it; nothing when the file ends or goes wrong before one.
std::optional<ImageSize> JpegSize(const ImageBytes& read);

}  // namespace quillan
