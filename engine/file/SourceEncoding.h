// The encoding of a source file when the user does not say: its byte-order
// mark, or what samples read from it tell (EncodingDetection.h).
#pragma once

#include <optional>

#include "ByteOrderMark.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// The encoding of `source`, from its byte-order mark `mark` (read once, by
// the caller, before the first read) or from samples of its start, middle
// and end; its position stays at the start.
std::optional<TextEncoding> DetectEncoding(TextReadStream& source, ByteOrderMark mark);

}  // namespace quillan
