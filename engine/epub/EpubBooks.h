// EPUB books of whole chapters: the text of each piece of a split by
// chapters, converted to UTF-8, written as one EPUB book with its own table
// of contents, from the cuts, headings and titles that the .txt pieces of
// the same split would have.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Chapters.h"
#include "CutFinder.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextConverter.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// A source whose text becomes EPUB books.
struct ConvertedSource {
    TextReadStream& stream;
    bool translate;            // read in text mode; else as stored (UTF-16)
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark
};

// The cuts of books of `perPiece` chapters each: as the .txt pieces have
// them, but that the text before the first chapter joins the first book, a
// book of a title page and a blurb alone being none a reader would want.
std::vector<std::uint64_t> EpubChapterCuts(const BookChapters& book, std::uint32_t perPiece);

// Writes one book per piece that `cuts` ends, found as the books are
// written or known before (PlannedCuts), or with the request's listOnly
// only tells the observer of each book and its chapters. A book without chapters (`book.starts`
// empty) is one chapter named after the book.
SplitResult WriteEpubBooks(const ConvertedSource& source, const BookChapters& book, CutFinder& cuts,
                           TextConverter& converter, const PieceJob& job);

}  // namespace quillan
