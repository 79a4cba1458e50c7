// A first look at a line's bytes, in its own encoding, that tells most
// lines of a book apart as needing no rule: no white space but ASCII's and
// the ideographic space, no zero-width character, no letters that a link
// or a domain is made of. Such a line the cleaner passes on by its ends
// alone, without reading its characters one by one.
#pragma once

#include <cstdint>

#include "TextEncoding.h"

namespace quillan {

struct LineGlance {
    // The line may hold a zero-width character or white space of another
    // kind (no-break, em, ...), or bytes that are no character.
    bool special = false;
    // The line holds an ASCII or a full-width letter.
    bool letters = false;
};

LineGlance GlanceAt(const std::uint8_t* bytes, std::uint32_t length, TextEncoding encoding);

}  // namespace quillan
