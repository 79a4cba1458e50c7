// The chapters of a split by them: read in a first pass of their own, or
// found with the cuts as the driver reads the text and writes the pieces.
#pragma once

#include <cstdint>
#include <variant>

#include "Chapters.h"
#include "PieceWriter.h"
#include "SourceForm.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextCuts.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// The first pass of a split by chapters: the book's headings, or the notice
// that ends the command.
std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress);

// A split into pieces of whole chapters, K a piece (the request's last
// mode) or of at most `rule`'s size cut before chapters, written by
// `pieces` in one pass over the source (two past the driver's budget): how
// it ended, and the book's chapters, for the notices that follow the pieces.
struct ChapterPieces {
    SplitResult result;
    BookChapters book;
};
ChapterPieces WriteChapterPieces(TextReadStream& source, const SourceForm& form, TextCutRule rule,
                                 PieceWriter& pieces, const PieceJob& job);

// The chapters and cuts of a split of EPUB books of whole chapters of at
// most `rule`'s size, found in one first pass; no cut when the book has no
// chapter.
struct SizedChapters {
    BookChapters book;
    std::vector<std::uint64_t> cuts;
};
SizedChapters FindSizedChapters(TextReadStream& source, bool translate, TextCutRule rule,
                                const PieceJob& job);

// Whether the pieces of a split by chapters are labelled with their
// headings: for their names, or for the observer. A labelled piece is begun
// only once its end is known.
bool WantsLabels(const PieceJob& job);

// Tells the observer which heading styles the built-in rules chose (not for
// a custom pattern), and of headings whose numbers run backwards, repeat or
// skip; nothing for headings given, which are as the user chose them.
void WarnOfHeadings(const BookChapters& book, const SplitRequest& request, SplitObserver* observer);

// Tells the observer that the book has no chapter, why when every line was
// taken for a heading, and that the pieces were cut at line ends instead
// when `cutAtLines`.
void TellNoChapters(const BookChapters& book, bool cutAtLines, SplitObserver* observer);

}  // namespace quillan
