// The byte-order mark at the start of a source decides how it is cut:
// UTF-16 must be copied without text translation and cut between whole
// characters, and every piece repeats the mark so that editors recognise it.
#pragma once

#include <cstdint>
#include <span>

namespace quillan {

enum class ByteOrderMark { None, Utf8, Utf16LittleEndian, Utf16BigEndian };

inline constexpr std::uint32_t kLongestMark = 3;

ByteOrderMark DetectByteOrderMark(std::span<const std::uint8_t> start);
std::span<const std::uint8_t> MarkBytes(ByteOrderMark mark);
inline bool IsUtf16(ByteOrderMark mark) {
    return mark == ByteOrderMark::Utf16LittleEndian || mark == ByteOrderMark::Utf16BigEndian;
}

}  // namespace quillan
