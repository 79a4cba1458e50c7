// The face of the split engine. RunSplit carries out one split command: it
// opens the source, plans, reads the source's mark (SourceForm.h) and
// follows the route that SplitChoice.h chooses for the request: the byte
// split (ByteSplit.h) or the text split (TextSplit.h, with the chapters from
// ChapterSplit.h). Every piece goes through a piece writer (PieceWriter.h):
// the .txt pieces are written by TxtPieceWriter.h alone, which opens them
// through a PieceSeries (PieceSeries.h) and holds the source's own bytes or
// converted text. ListChapters lists a book's chapters and writes nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Chapters.h"
#include "SplitEvents.h"
#include "SplitPlan.h"
#include "UserNotice.h"

namespace quillan {

// Raised out of RunSplit when the observer asks it to stop. The piece being
// written is closed with what it holds so far, and the source is closed.
struct SplitStopped {};

// How a split command ended, for a face that decides by it: the notice's
// text is for the user. The cover outcomes, which the dialog never meets,
// have no notice (its text is empty): a face says them in its own words.
enum class SplitOutcome {
    Completed,
    SourceNotOpened,
    SourceEmpty,      // no bytes, or no text before its first 0x1A
    Refused,          // the plan refused the value, or found nothing to cut
    PieceNotCreated,  // a piece could not be had; the pieces before it stay
    EncodingUnknown,  // the source's encoding was needed and could not be told
    NoHeadings,       // a split into chapters found no chapter heading
    CoverNotRead,     // the EPUB cover image cannot be read
    CoverNotImage,    // the EPUB cover image is neither a JPEG nor a PNG file
    CoverCutShort,    // the EPUB cover image is cut short: its size cannot be read
    StyleNotRead,     // the style sheet asked for the EPUB books cannot be read
};

struct SplitResult {
    SplitOutcome m_nOutcome;
    UserNotice m_notice;  // the one notice that ends the command
};

// Returns how the command ended and its notice. A failed read, write or
// close raises FileError; a failed allocation raises std::bad_alloc; a
// conversion the system cannot make raises ConversionUnavailable. Either
// way the source is closed and earlier pieces stay complete. No piece's file
// is touched before that piece's turn.
SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request,
                     SplitObserver* observer = nullptr);

// The chapters of the request's source by its heading pattern, for a
// listing, or the notice that ends the command. Nothing is written.
std::variant<BookChapters, SplitResult> ListChapters(const SplitRequest& request,
                                                     SplitObserver* observer = nullptr);

}  // namespace quillan
