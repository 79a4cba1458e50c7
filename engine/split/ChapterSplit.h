// The chapters of a split by them: read in a first pass of their own, or by
// a scan that reads ahead of the pieces and writes them in the same pass.
#pragma once

#include <cstdint>
#include <variant>

#include "Chapters.h"
#include "SourceForm.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// The first pass of a split by chapters: the book's headings, or the notice
// that ends the command.
std::variant<BookChapters, SplitResult> ReadChapters(TextReadStream& source, bool translate,
                                                     TextEncoding encoding,
                                                     const SplitRequest& request,
                                                     Progress& progress);

// How a split by chapters reads them.
struct ChapterReading {
    TextEncoding encoding;
    std::uint64_t limit = 0;  // the size of a piece cut before chapters, if any
    bool scannable = false;   // a scan ahead may settle the pieces as they are written
};

// The book's chapters for a split that cuts by them, in one pass when a scan
// can settle the pieces as they are written (the split's result is then
// given instead), else in a first pass of their own.
std::variant<BookChapters, SplitResult> ChaptersOfBook(TextReadStream& source,
                                                       const SourceForm& form,
                                                       const ChapterReading& reading,
                                                       const PieceJob& job);

// Tells the observer which heading styles the built-in rules chose (not for
// a custom pattern: `builtIn` false), and of headings whose numbers run
// backwards, repeat or skip.
void WarnOfHeadings(const BookChapters& book, bool builtIn, SplitObserver* observer);

}  // namespace quillan
