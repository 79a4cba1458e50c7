// Pieces written in another encoding than the source's: the text is read
// in stretches of whole characters, converted, and written either to ends
// found before (offsets of the source's text) or to sizes counted in the
// converted text as it is made.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "PieceLabels.h"
#include "PieceWriter.h"
#include "SourceBlock.h"
#include "SplitJob.h"
#include "SplitPlan.h"
#include "TextConverter.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// The source of converted pieces, as the conversion reads it.
struct ConvertedSource {
    TextReadStream& stream;
    bool translate;            // read in text mode; else as stored (UTF-16)
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark, left out
};

// Writes the source's text to `pieces` in stretches of whole characters,
// ending the pieces at `cuts` (offsets of the source's text). Returns how
// many were begun, or nothing when a piece cannot be had.
std::optional<std::uint32_t> WriteConvertedPieces(const ConvertedSource& source,
                                                  const std::vector<std::uint64_t>& cuts,
                                                  PieceWriter& pieces, PieceLabels* labels,
                                                  const BlockListener& listener);

// How a split of converted pieces of a size ended.
struct SizedOutcome {
    std::optional<std::uint32_t> written;  // nothing: a piece could not be created
    bool anyText = false;                  // when none was written
};

// Writes converted pieces of at most `size` bytes each, cut at `at`, in one
// pass, the converted text handed to `pieces` as it is. Returns how many
// were written (0: the text fits one piece, and nothing was written), or
// nothing when a piece cannot be created.
SizedOutcome WriteSizedConvertedPieces(const ConvertedSource& source, CutAt at, std::uint64_t size,
                                       TextConverter& converter, PieceWriter& pieces,
                                       const PieceJob& job);

}  // namespace quillan
