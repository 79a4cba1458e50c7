/*
 * Matches the first bytes of a text against three fixed marks, and gives back the bytes of a mark
 * once it is known. Both directions use the same arrays, so they cannot disagree.
 */
#include "ByteOrderMark.h"

#include <algorithm>
#include <array>

namespace quillan {

namespace {
constexpr std::array<std::uint8_t, 3> kUtf8{0xEF, 0xBB, 0xBF};
constexpr std::array<std::uint8_t, 2> kUtf16Little{0xFF, 0xFE};
constexpr std::array<std::uint8_t, 2> kUtf16Big{0xFE, 0xFF};

// The size test comes first and keeps the comparison inside `bytes`; input shorter than a mark, or
// empty, does not match it.
bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> mark) {
    return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}
}  // namespace

ByteOrderMark DetectByteOrderMark(std::span<const std::uint8_t> start) {
    if (StartsWith(start, kUtf8)) return ByteOrderMark::Utf8;
    if (StartsWith(start, kUtf16Little)) return ByteOrderMark::Utf16LittleEndian;
    if (StartsWith(start, kUtf16Big)) return ByteOrderMark::Utf16BigEndian;
    return ByteOrderMark::None;
}

// The spans view static arrays, so they stay valid throughout the program; None gives an empty
// one.
std::span<const std::uint8_t> MarkBytes(ByteOrderMark mark) {
    switch (mark) {
        case ByteOrderMark::Utf8:
            return kUtf8;
        case ByteOrderMark::Utf16LittleEndian:
            return kUtf16Little;
        case ByteOrderMark::Utf16BigEndian:
            return kUtf16Big;
        case ByteOrderMark::None:
            break;
    }
    return {};
}

}  // namespace quillan
