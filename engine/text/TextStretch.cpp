/*
 * Turns counts of text bytes into counts of the bytes holding them, which differ where each LF is
 * stored as CR LF.
 */
#include "TextStretch.h"

#include "LineEnds.h"

namespace quillan {

std::uint32_t TextStretch::BytesOfFirst(std::uint32_t first) const {
    if (first == text) return count;
    return crLf ? StoredLengthOfText(bytes, count, first) : first;
}

std::uint32_t TextStretch::BytesOfAllBut(std::uint32_t last) const {
    if (!crLf) return text - last;
    return count - StoredLengthOfLastText(bytes, count, last);
}

}  // namespace quillan
