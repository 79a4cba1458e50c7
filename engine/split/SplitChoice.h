// What a split runs for a request, decided once, before any text is read,
// from the request and what is known of the source then: whether it is read
// as stored. The whole plan: the route and its finder, the first pass and
// what it records, what writes the pieces and what they are named after.
// A plain value, so that the decision can be tested by itself and the split
// only follows it; nothing after it asks the request again what to do.
#pragma once

#include <cstdint>

#include "SplitPlan.h"

namespace quillan {

// Which finder cuts the pieces, and so which route the split takes.
enum class SplitRoute {
    Bytes,  // the dialog's cut: counts of bytes, the source's bytes copied
    // Whole characters or lines, or converted text: the cuts found as the
    // text is read (CutDriver.h), in a first pass of their own when the
    // text held until one is known passes the budget.
    TextCuts,
    // Whole chapters, K a piece or of a size: the chapters and the cuts found
    // as the text is read, as for TextCuts.
    ChapterCuts,
    // A first pass finds the chapters, the next the cuts and pieces: equal
    // parts, which need the text's length, and EPUB books, which need every
    // chapter before the first book.
    ChaptersFirst,
};

// What the first pass over the source records, before the pass that writes.
enum class FirstPass {
    None,
    Length,           // equal parts: the text's length
    Chapters,         // the chapters, and the text's length
    ChaptersAndCuts,  // EPUB books of a size: the chapters and the books' cuts
};

// What writes the pieces.
enum class PieceOutput { TextFiles, EpubBooks };

// Where EPUB books end.
enum class BookCuts {
    None,          // no EPUB books
    WholeBook,     // one book of all the text
    ChapterCount,  // K chapters a book, counted on the chapters found first
    FoundFirst,    // of a size: found with the chapters
    AsWritten,     // equal parts: found as the books are written
};

// What is known of the source before its text is read.
struct SourceFacts {
    bool stored = false;  // UTF-16, read and copied as stored
};

struct SplitChoice {
    SplitRoute route = SplitRoute::Bytes;
    FirstPass firstPass = FirstPass::None;
    // Equal parts: the text is shared among them, measured first unless its
    // length is its raw size (a UTF-16 source cut at bytes).
    bool sharesText = false;
    bool measuresText = false;
    bool findsChapters = false;  // the cuts fall before chapter headings
    // K chapters a piece: a book without any has none to split into, but
    // as EPUB, where it is one book.
    bool intoChapters = false;
    bool refusesWithoutChapters = false;
    bool converts = false;  // the pieces are written in another encoding
    PieceEncoding pieceEncoding = PieceEncoding::Keep;  // theirs: UTF-8 for EPUB books
    // The text is read by its characters, which need its encoding; line
    // feeds alone are found without it.
    bool needsEncoding = false;
    PieceOutput output = PieceOutput::TextFiles;
    BookCuts bookCuts = BookCuts::None;
    bool listsBooks = false;  // EPUB books named with their chapters, none written
    bool titled = false;      // the pieces are named after their headings
    // Passes over the source that are certain: the text and chapter cuts
    // take one more when they are found first.
    std::uint32_t passes = 1;

    friend bool operator==(const SplitChoice&, const SplitChoice&) = default;
};

// Whether the request cuts the text as text (whole characters, lines or
// chapters, converted or cleaned), rather than at counts of bytes as the dialog does.
bool CutsTextAsText(const SplitRequest& request);

SplitChoice ChooseSplit(const SplitRequest& request, const SourceFacts& source);

}  // namespace quillan
