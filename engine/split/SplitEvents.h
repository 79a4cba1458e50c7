// What a split tells while it runs, as facts with their data: a face (the
// command line, a window, a test) decides what a person reads of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ChapterWarnings.h"
#include "Chapters.h"
#include "CleaningRequest.h"
#include "FileSystem.h"
#include "HeadingSequences.h"
#include "TextEncoding.h"

namespace quillan {

namespace events {

// The source's encoding that the split goes by (nothing: not known, cut at
// line feeds alone), before any piece.
struct EncodingInUse {
    std::optional<TextEncoding> encoding;
};

// A piece's file is open (for an EPUB book, its name is taken). A split by
// chapters that wants headings gives the heading (UTF-8) of the chapter the
// piece starts in, or the book's first line before any.
struct PieceBegun {
    std::uint32_t index = 0;  // 0 for the first piece
    std::wstring name;
    std::optional<std::string> heading;
};

// A piece's file is complete and closed, `bytes` long.
struct PieceWritten {
    std::uint32_t index = 0;
    std::wstring name;
    std::uint64_t bytes = 0;
};

// A listing of EPUB books, which writes none: a book's name and the
// entries of its table of contents (UTF-8), in order.
struct BookListed {
    std::uint32_t index = 0;
    std::wstring name;
    std::vector<std::string> contents;
};

// After each block taken from the source; `done` of `total` counts the
// work, in bytes of the source read (twice over for a split that first
// measures the text).
struct SourceRead {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
    std::uint32_t piecesBegun = 0;
};

// A line of the source that cleaning took or changed (where the request
// asks for them to be told): its number, the rule and its text (UTF-8).
struct LineCleaned {
    std::uint64_t line = 0;
    CleanRule rule = CleanRule::Urls;
    std::string text;
};

// After a split that cleaned its text: how many lines each rule took or
// changed.
struct TextCleaned {
    CleanedCounts lines{};
};

// After converted pieces: how many characters became U+FFFD.
struct CharactersReplaced {
    std::uint64_t count = 0;
};

// Converted text is written in UTF-8, not in the source's encoding, which
// may lack its characters (Big5) or is not one converted text is read in
// (UTF-16); told before any piece, when the pieces would keep the source's.
struct ConvertedInUtf8 {
    TextEncoding source = TextEncoding::Big5;
};

// The heading styles that the built-in rules chose for the book, before
// the warnings of a split or listing by chapters that found headings.
struct HeadingStylesChosen {
    std::vector<HeadingStyle> styles;
};

// Pieces are named by number alone, as a name with its title cannot fit the
// file system; told once, with the name (without its folder) of the first.
struct NamedByNumber {
    std::wstring example;
};

// The book has no chapter. `everyLineIsAHeading`: the heading pattern took
// every line that is not blank for a heading, so that they make one table
// of contents. `splitGoesOn`: the split goes on without chapters, cutting
// at line ends (an EPUB: the whole text one chapter); otherwise it ends
// with NoHeadings, or is a listing.
struct NoChapters {
    bool everyLineIsAHeading = false;
    bool splitGoesOn = false;
};

// A file the split needs cannot be opened or created, and why; the split
// then ends with its result.
struct OpenFailed {
    enum class File {
        Source,
        Piece,
        Cover,
        StyleSheet,  // the reader's own, for EPUB books
        Temporary,   // a file an EPUB book is made in before it takes its name
    };
    File file = File::Source;
    std::wstring path;
    OpenFailure why;
};

// A piece's name leads to the file that an earlier piece of the same split
// was written to; the split stops there.
struct PieceIsEarlierPiece {
    std::wstring name;
    std::wstring earlierName;
};

}  // namespace events

// A warning about a line of the book (ChapterWarning) is an event as it is.
using SplitEvent = std::variant<events::EncodingInUse, events::PieceBegun, events::PieceWritten,
                                events::BookListed, events::SourceRead, events::CharactersReplaced,
                                events::HeadingStylesChosen, ChapterWarning, events::NamedByNumber,
                                events::NoChapters, events::OpenFailed, events::PieceIsEarlierPiece,
                                events::ConvertedInUtf8, events::LineCleaned, events::TextCleaned>;

// What an observer asks a split to tell, since telling it costs.
struct SplitInterest {
    // EncodingInUse from a byte cut, which needs no encoding and must look
    // at the text to tell one. Every split that cuts text as text tells it.
    bool encoding = false;
    // PieceBegun's heading: a piece is then begun only once its end is
    // known, which holds its text meanwhile.
    bool headings = true;
};

// Hears about a split while it runs, on the thread that runs it; the
// default hears nothing and never stops it.
class SplitObserver {
public:
    virtual ~SplitObserver() = default;
    virtual void OnEvent(const SplitEvent& /*event*/) {}
    // Asked after each block taken from the source, and every so often
    // while a heading search takes long over one: true stops the split.
    virtual bool StopRequested() { return false; }
    virtual SplitInterest Interest() const { return {}; }
};

// Tells `observer`, if there is one.
inline void Tell(SplitObserver* observer, const SplitEvent& event) {
    if (observer != nullptr) observer->OnEvent(event);
}

}  // namespace quillan
