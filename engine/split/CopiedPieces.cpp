#include "CopiedPieces.h"

#include <algorithm>
#include <stdexcept>

namespace quillan {

std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule, PieceWriter& pieces,
                                         PieceLabels* labels) {
    std::uint32_t index = 0;
    for (; cursor.HasText(); ++index) {
        const std::uint64_t start = cursor.At();
        bool begun = false;
        auto open = [&](std::optional<std::uint64_t> end) {
            if (begun) return true;
            PieceStart piece{index, start, end, std::nullopt};
            if (labels) piece.label = labels->Label(index, start, end);
            begun = pieces.Begin(piece);
            return begun;
        };
        for (std::uint64_t reach = rule.SurelyReaches(start, start); reach > cursor.At();
             reach = rule.SurelyReaches(start, cursor.At())) {
            if (!open(std::nullopt)) return std::nullopt;
            cursor.CopyTo(reach, pieces, false);
        }
        const std::uint64_t aim = rule.Aim(start);
        // A rule that looks around its aim has the text before that written
        // first; for one that takes its aim as it is, the rest goes in one go
        // with the close, the piece's last bytes in the same call as the text
        // before them.
        if (rule.Reach() > 0) {
            const std::uint64_t before = aim - std::min<std::uint64_t>(aim - start, rule.Reach());
            if (before > cursor.At()) {
                if (!open(std::nullopt)) return std::nullopt;
                cursor.CopyTo(before, pieces, false);
            }
        }
        const std::uint64_t end = rule.Settle(start, aim, cursor);
        if (end <= start) throw std::logic_error("a cut rule ended a piece before it began");
        // A rule that looks around its aim sees whether text follows the end.
        const bool last = end == kRestOfText || (rule.Reach() > 0 && !cursor.ByteAt(end));
        if (!open(last ? std::nullopt : std::optional(end))) return std::nullopt;
        cursor.CopyTo(end, pieces, true);
    }
    return index;
}

}  // namespace quillan
