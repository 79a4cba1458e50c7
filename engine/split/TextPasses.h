// First passes over a source that hand its text, block by block, to a cut
// finder or a chapter finder, and give what the finder found.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Chapters.h"
#include "CutFinder.h"
#include "SourceBlock.h"
#include "TextCuts.h"
#include "TextStream.h"

namespace quillan {

// What a first pass of a cut finder found.
struct FoundCuts {
    std::vector<std::uint64_t> cuts;
    bool anyText = false;
};

// A first pass over `source` (`translate` as for ReadSourceBlock) that
// feeds `finder` until it has every cut. The source is back at its start
// afterwards.
FoundCuts FindCuts(TextReadStream& source, bool translate, CutFinder& finder,
                   const BlockListener& listener);

// A source whose text is read in stretches of whole characters.
struct ConvertedSource {
    TextReadStream& stream;
    bool translate;            // read in text mode; else as stored (UTF-16)
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark
};

// Takes the text of a source in stretches of whole characters:
// (start, bytes, count), `start` the stretch's offset in the text.
using StretchTaker = std::function<void(std::uint64_t, const std::uint8_t*, std::uint32_t)>;

// Hands the text of `source` (`translate` as for ReadSourceBlock) to `take`
// in stretches of whole characters of `encoding`; text read in text mode
// has LF line ends.
void ForEachTextStretch(TextReadStream& source, bool translate, TextEncoding encoding,
                        const BlockListener& listener, const StretchTaker& take);

// A pass over the text of `source` (`translate` as for ReadSourceBlock),
// matching each line against the search's pattern. The source is back at
// its start afterwards.
BookChapters FindChapters(TextReadStream& source, bool translate, const HeadingSearch& search,
                          const BlockListener& listener);

}  // namespace quillan
