// Pieces that hold the source's own bytes, copied from the source cursor to
// the ends a cut rule settles.
#pragma once

#include <cstdint>
#include <optional>

#include "CutRule.h"
#include "PieceLabels.h"
#include "SourceCursor.h"
#include "SourceForm.h"
#include "SplitJob.h"

namespace quillan {

// Writes the pieces that `rule` cuts, in order, until the text ends. A piece
// is created when its first text is due, or its end is known; every piece
// after the first repeats the source's mark. Returns how many were written,
// or nothing when a piece cannot be created.
std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule,
                                         const SourceForm& form, const PieceJob& job,
                                         PieceLabels* labels = nullptr);

}  // namespace quillan
