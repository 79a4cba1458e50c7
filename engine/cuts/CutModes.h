// What a split measures its pieces by and where a piece may end: the words
// of a split's plan that the cut rules act on.
#pragma once

namespace quillan {

// In the order in which the modes are tested.
enum class SplitMode {
    FixedSize,   // the number is the piece size in KB
    EqualParts,  // the number is the count of pieces
    CharCount,   // the number is the Chinese characters per piece, two bytes each
    Chapters,    // the number is the chapters per piece (the command-line tool only)
};

// Where a piece may end.
enum class CutAt {
    Byte,       // at a count of bytes, as the dialog cuts
    Character,  // between two characters of the source's encoding
    Line,       // just after a line feed; between characters in a line too long for a piece
    Chapter,    // before a chapter heading; as Line in a chapter too long for a piece
};

}  // namespace quillan
