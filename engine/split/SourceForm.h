// How the split takes the source's bytes, and the encoding it goes by.
#pragma once

#include <cstdint>
#include <optional>

#include "ByteOrderMark.h"
#include "SplitPlan.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// UTF-16, told by its mark or by the encoding the user names, is read and
// copied as stored, since text mode would turn the bytes 0x0A and 0x1A
// inside its characters into line ends and the end of the text; anything
// else is read in text mode.
struct SourceForm {
    ByteOrderMark mark = ByteOrderMark::None;
    std::optional<TextEncoding> utf16;  // the byte order of a UTF-16 source

    bool Stored() const { return utf16.has_value(); }
    bool BigEndian() const { return utf16 == TextEncoding::Utf16Be; }
};

// Reads the source's mark and sets the stream to deliver a UTF-16 source as
// stored; before the first read.
SourceForm TakeSourceForm(TextReadStream& source, const SplitRequest& request);

// UTF-16 is cut at whole code units: an even size, at least one unit.
std::uint64_t CutSize(std::uint64_t pieceSize, const SourceForm& form);

// The encoding a split goes by: the one asked for, else the mark's, else
// the one its text reads in.
std::optional<TextEncoding> EncodingToUse(TextReadStream& source, const SourceForm& form,
                                          const SplitRequest& request);

}  // namespace quillan
