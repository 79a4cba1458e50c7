#include "CopiedPieces.h"

#include <stdexcept>

namespace quillan {

std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule, PieceWriter& pieces,
                                         PieceLabels* labels) {
    std::uint32_t index = 0;
    for (; cursor.HasText(); ++index) {
        const std::uint64_t start = cursor.At();
        bool begun = false;
        auto open = [&](std::optional<std::uint64_t> end, bool known) {
            if (begun) return true;
            PieceStart piece{index, start, end, std::nullopt, known};
            if (labels) piece.label = labels->Label(index, start, end);
            begun = pieces.Begin(piece);
            return begun;
        };
        for (std::uint64_t reach = rule.SurelyReaches(start, start); reach > cursor.At();
             reach = rule.SurelyReaches(start, cursor.At())) {
            if (!open(std::nullopt, false)) return std::nullopt;
            cursor.CopyTo(reach, pieces, false);
        }
        const std::uint64_t end = rule.Aim(start);
        if (end <= start) throw std::logic_error("a cut rule ended a piece before it began");
        if (!open(end == kRestOfText ? std::nullopt : std::optional(end), true)) {
            return std::nullopt;
        }
        cursor.CopyTo(end, pieces, true);
    }
    return index;
}

}  // namespace quillan
