// The size of the blocks in which a source's text is read and handed on.
#pragma once

#include <cstdint>

namespace quillan {

// Every block is read into a buffer of this size, whatever the piece size,
// so memory stays bounded.
inline constexpr std::uint32_t kSourceBlockSize = 256 * 1024;

}  // namespace quillan
