// A few KB of a book's text around a place in it, for the window to show
// beside the chapters: decoded to UTF-8, with line feeds for line ends,
// never cut inside a character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ChineseConverter.h"
#include "TextCount.h"
#include "TextEncoding.h"

namespace quillan::model {

struct PreviewSize {
    std::uint32_t before = 1024;  // bytes of text at most before the place
    std::uint32_t after = 4096;   // and from it on
};

struct Preview {
    std::string text;         // UTF-8
    std::size_t placeAt = 0;  // where the place falls in `text`
    std::uint64_t from = 0;   // the text's offsets that it spans
    std::uint64_t to = 0;
};

// The text around `offset`, the start of a line (as a chapter's is), of the
// book at `path` read as `encoding`, whose counts are `counts`: from the
// first line start no more than `size.before` before it, or from the place
// itself, to the last character that ends within `size.after` after it.
// Nothing when the source cannot be opened. A failed read raises FileError;
// a system without a converter for the encoding, std::runtime_error.
std::optional<Preview> PreviewAt(const std::wstring& path, TextEncoding encoding,
                                 const TextCounts& counts, std::uint64_t offset,
                                 PreviewSize size = {});

// `preview` as `converter` makes it: the text before the place, which ends
// at a line end, and the text from it, each converted whole.
Preview ConvertedPreview(const Preview& preview, const ChineseConverter& converter);

}  // namespace quillan::model
