// Where the pieces of a split go. The split decides where each piece starts
// and ends; a piece writer makes the pieces out of that and the source's
// text: numbered .txt files (TxtPieceWriter.h), or the parts of one book of
// another format. It is told, in order, that a piece begins, the text of
// the piece as the source's read rules deliver it, and that the piece ends.
#pragma once

#include <cstdint>
#include <optional>

#include "PieceLabels.h"
#include "TextStretch.h"

namespace quillan {

// The piece that begins, in offsets of the source's text.
struct PieceStart {
    std::uint32_t index = 0;  // 0 for the first piece
    std::uint64_t start = 0;
    std::optional<std::uint64_t> end;  // nothing: to the end of the text, or not known yet
    // A split by chapters: the heading the piece is named after, if any.
    std::optional<PieceLabel> label;
    // Whether `end` is known: false for a piece begun before its end.
    bool endKnown = true;
};

class PieceWriter {
public:
    virtual ~PieceWriter() = default;

    // Begins the next piece; false when it cannot be had (the writer has
    // told the observer why), which ends the split.
    virtual bool Begin(const PieceStart& piece) = 0;
    // The next text of the piece begun last.
    virtual void Write(const TextStretch& text) = 0;
    // The piece's last text, possibly none, and its end.
    virtual void End(const TextStretch& last) = 0;
};

}  // namespace quillan
