// The check of an EPUB cover image before any book is written: it must
// open, be a JPEG or PNG image, and tell its size in its header.
#pragma once

#include <optional>
#include <string>

#include "EpubFacts.h"
#include "SplitRun.h"

namespace quillan {

// The media type of an image that starts with `start`: JPEG or PNG, else empty.
std::string ImageMediaType(const std::string& start);

// Reads the style sheet asked for into `facts`; or the result that ends
// the split when it cannot be read.
std::optional<SplitResult> ReadStyleSheet(EpubBookFacts& facts, const std::wstring& path,
                                          SplitObserver* observer);

// Sets the cover's media type in `facts`; or the result that ends the split
// when the cover cannot be read, is no JPEG or PNG image, or is cut short.
std::optional<SplitResult> CheckCover(EpubBookFacts& facts, SplitObserver* observer);

}  // namespace quillan
