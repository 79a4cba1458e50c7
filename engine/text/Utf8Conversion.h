// Conversions into UTF-8 that ask the system nothing for most of the text.
// Through the system's converter, a UTF-8 book written as UTF-8 made a round
// trip through UCS-4 for bytes that come out as they went in, and a GB18030
// book cost a call into gconv for every character; the split spent most of
// a converted run there. These give the same bytes and the same count of
// replaced characters as the system's converter: UTF-8 is checked and
// copied, UTF-16 decoded, and each two-byte character of GB18030 or Big5
// converted once by the system, the first time it is met, and looked up
// after that.
#pragma once

#include <memory>

#include "TextConverter.h"

namespace quillan {

// A converter from `from` into `to`, which is Utf8 or Utf8WithMark (the
// mark is the writer's, not the converter's).
std::unique_ptr<TextConverter> OpenIntoUtf8(TextEncoding from, PieceEncoding to);

}  // namespace quillan
