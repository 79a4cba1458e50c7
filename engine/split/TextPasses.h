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

// A pass over the text of `source` (`translate` as for ReadSourceBlock),
// matching each line against the search's pattern. The source is back at
// its start afterwards.
BookChapters FindChapters(TextReadStream& source, bool translate, const HeadingSearch& search,
                          const BlockListener& listener);

}  // namespace quillan
