// First passes over a source that hand its text, block by block, to a cut
// finder or a chapter finder, and give what the finder found.
#pragma once

#include "Chapters.h"
#include "SourceBlock.h"
#include "TextCuts.h"
#include "TextStream.h"

namespace quillan {

// A pass over the text of `source` (`translate` as for ReadSourceBlock),
// matching each line against the search's pattern. The source is back at
// its start afterwards.
BookChapters FindChapters(TextReadStream& source, bool translate, const HeadingSearch& search,
                          const BlockListener& listener);

}  // namespace quillan
