// A text of one-byte units (UTF-8, GB18030, Big5, read in text mode)
// counted in stretches of whole lines side by side, one thread each: a line
// feed is never part of another character in these encodings, so a stretch
// that begins after one begins with a character, and the stretches' counts
// add up to the count of the whole. Each stretch reads the file through a
// handle of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>

#include "TextCount.h"
#include "TextEncoding.h"
#include "WorkWatch.h"

namespace quillan::model {

// The counts of the text of `path`, `length` bytes stored, in `chunks`
// stretches of about equal size, the first on the calling thread, which is
// told the progress and asked whether to stop. `markLength` bytes of a mark
// open the text and count as no character. A failed read raises FileError.
std::variant<TextCounts, CountEnd> CountInChunks(const std::wstring& path, TextEncoding encoding,
                                                 std::uint64_t length, std::uint32_t markLength,
                                                 std::uint32_t chunks, const WorkWatch& watch);

// The place kept after `stored`, a line start that is one: the next one is
// the first line start at or after the next multiple of kTextPlaceSpacing.
inline std::uint64_t NextPlaceAfter(std::uint64_t stored) {
    return (stored / kTextPlaceSpacing + 1) * kTextPlaceSpacing;
}

}  // namespace quillan::model
