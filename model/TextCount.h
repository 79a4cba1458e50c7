// A book's characters and lines, counted in one pass over its text as the
// engine reads it (CR LF one line feed, the text ending at a 0x1A byte but
// in UTF-16), and places along it where the text's offsets, which the
// chapters are given in, meet the file's own: for a preview, which then
// need not read the book from its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "TextEncoding.h"
#include "WorkWatch.h"

namespace quillan::model {

// The start of a line: its offset in the text and in the file.
struct TextPlace {
    std::uint64_t text = 0;
    std::uint64_t stored = 0;
};

// A place is kept at the first line start at or after every multiple of
// this many bytes of the file: a few thousand for the largest book.
inline constexpr std::uint64_t kTextPlaceSpacing = 256 * 1024;

struct TextCounts {
    // A line feed counts one, a CR before it and a byte-order mark none; a
    // byte that starts no character of the encoding counts as one.
    std::uint64_t characters = 0;
    // Line feeds, and a last line without one.
    std::uint64_t lines = 0;
    std::uint64_t textLength = 0;  // in the offsets of the chapters
    std::uint64_t fileLength = 0;  // bytes, as stored
    // Read as stored, with no CR LF rule and no end-of-text byte: UTF-16,
    // by the encoding or by the source's mark, as the engine reads it.
    bool stored = false;
    std::vector<TextPlace> places;  // in order, the first at the start
};

// Why there are no counts.
enum class CountEnd { NotOpened, Stopped };

// The counts of the source at `path` read as `encoding`, the watch told
// after every block. A failed read raises FileError. A text of one-byte
// units is counted in stretches of whole lines side by side, as many as the
// processors and its size call for (LineChunks.h); UTF-16 by the character.
std::variant<TextCounts, CountEnd> CountText(const std::wstring& path, TextEncoding encoding,
                                             const WorkWatch& watch = {});
// The same in `chunks` stretches, or with 0 by the character on the calling
// thread, whatever the encoding: the counts are the same.
std::variant<TextCounts, CountEnd> CountText(const std::wstring& path, TextEncoding encoding,
                                             const WorkWatch& watch,
                                             std::optional<std::uint32_t> chunks);
// The stretches CountText counts a text of `length` bytes in.
std::uint32_t CountingChunks(std::uint64_t length);

}  // namespace quillan::model
