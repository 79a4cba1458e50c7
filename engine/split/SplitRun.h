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
#include "FileSystem.h"
#include "SplitPlan.h"
#include "TextEncoding.h"
#include "UserNotice.h"

namespace quillan {

// Hears about a split while it runs; the default does nothing.
class SplitObserver {
public:
    virtual ~SplitObserver() = default;
    virtual void PieceCreated(const std::wstring& /*name*/) {}
    // The source, or a piece, cannot be had, and why; the split then ends
    // with its notice.
    virtual void SourceNotOpened(const OpenFailure& /*why*/) {}
    virtual void PieceNotCreated(const std::wstring& /*name*/, const OpenFailure& /*why*/) {}
    // A piece's name leads to the file that an earlier piece of the same
    // split was written to; the split stops there.
    virtual void PieceIsEarlierPiece(const std::wstring& /*name*/,
                                     const std::wstring& /*earlierName*/) {}
    // After each block taken from the source; `done` of `total` counts the
    // work, in bytes of the source read (twice over for a split that first
    // measures the text).
    virtual void SourceProgress(std::uint64_t /*done*/, std::uint64_t /*total*/,
                                std::uint32_t /*piecesCreated*/) {}
    // Asked after each block taken from the source, and every so often
    // while a heading search takes long over one: true stops the split.
    // Always asked on the thread that runs the split.
    virtual bool StopRequested() { return false; }
    // The source's encoding that the split goes by (nothing: not known, cut
    // at line feeds alone), before any piece: told by every split that cuts
    // text as text, and by a byte cut, which needs none, only when
    // WantsEncoding says so, since telling it takes a look at the text.
    virtual void EncodingInUse(std::optional<TextEncoding> /*encoding*/) {}
    virtual bool WantsEncoding() const { return false; }
    // After converted pieces: how many characters became U+FFFD.
    virtual void CharactersReplaced(std::uint64_t /*count*/) {}
    // A split by chapters: after PieceCreated, the heading (UTF-8) of the
    // chapter the piece starts in, or the book's first line before any.
    virtual void PieceHeading(const std::string& /*heading*/) {}
    // Whether PieceHeading is wanted: a piece is then begun only once its
    // end is known, which holds its text meanwhile.
    virtual bool WantsHeadings() const { return true; }
    // A listing of EPUB books: after PieceCreated, the entries of that
    // book's table of contents (UTF-8), in order.
    virtual void EpubContents(const std::vector<std::string>& /*entries*/) {}
    // A heading whose number runs backwards, repeats or skips, or a line
    // too long to be a heading that reads as one: "line N: ..." (UTF-8);
    // also, once, that pieces are named by number alone, as a name with
    // its title cannot fit the file system.
    virtual void ChapterWarning(const std::string& /*warning*/) {}
    // The heading styles the built-in rules chose for the book, as
    // "第N回 (100)" or "一 title (50), 后记" (UTF-8): told before the
    // warnings of a split or listing by chapters that found headings.
    virtual void HeadingStylesChosen(const std::string& /*styles*/) {}
    // A cut at chapters found no heading, and cuts at line ends instead.
    virtual void NoChaptersFound() {}
    // The heading pattern took every line that is not blank for a heading,
    // so the book has no chapter; told before the chapters are used.
    virtual void EveryLineIsAHeading() {}
};

// Raised out of RunSplit when the observer asks it to stop. The piece being
// written is closed with what it holds so far, and the source is closed.
struct SplitStopped {};

// How a split command ended, for a face that decides by it: the notice's
// text is for the user.
enum class SplitOutcome {
    Completed,
    SourceNotOpened,
    SourceEmpty,      // no bytes, or no text before its first 0x1A
    Refused,          // the plan refused the value, or found nothing to cut
    PieceNotCreated,  // a piece could not be had; the pieces before it stay
    EncodingUnknown,  // the source's encoding was needed and could not be told
    NoHeadings,       // a split into chapters found no chapter heading
};

struct SplitResult {
    SplitOutcome m_nOutcome;
    UserNotice m_notice;  // the one notice that ends the command
};

// Returns how the command ended and its notice. A failed read, write or
// close raises FileError; a failed allocation raises std::bad_alloc. Either
// way the source is closed and earlier pieces stay complete. No piece's file
// is touched before that piece's turn.
SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request,
                     SplitObserver* observer = nullptr);

// The chapters of the request's source by its heading pattern, for a
// listing, or the notice that ends the command. Nothing is written.
std::variant<BookChapters, SplitResult> ListChapters(const SplitRequest& request,
                                                     SplitObserver* observer = nullptr);

}  // namespace quillan
