// The pieces that a cut rule settles, their text copied from the source
// cursor to a piece writer.
#pragma once

#include <cstdint>
#include <optional>

#include "CutRule.h"
#include "PieceLabels.h"
#include "PieceWriter.h"
#include "SourceCursor.h"

namespace quillan {

// Writes the pieces that `rule` cuts, in order, until the text ends. A piece
// is begun when its first text is due, or its end is known, with its label
// from `labels` if given. Returns how many were begun, or nothing when a
// piece cannot be had.
std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule, PieceWriter& pieces,
                                         PieceLabels* labels = nullptr);

}  // namespace quillan
