// The one place where the model listens to the engine while it works: what
// a listing of chapters or a split tells besides its result. Everything
// else of the model goes by the engine's results alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FileSystem.h"
#include "SplitRun.h"
#include "TextEncoding.h"
#include "WorkWatch.h"

namespace quillan::model {

// What ListChapters told on its way, for a survey of the book.
struct ListingEvents {
    std::optional<TextEncoding> encoding;    // the one the listing went by
    std::optional<OpenFailure> openFailure;  // why the source could not be opened
    bool everyLineIsAHeading = false;
};

// ListChapters of `request`, with what it told; nothing listed when it was
// stopped.
struct HeardListing {
    std::variant<BookChapters, SplitResult> listed;
    ListingEvents events;
    bool stopped = false;
};
// `encodingTold`, when given, is called as soon as the listing tells the
// encoding it goes by, before it reads the text, on the calling thread.
HeardListing ListChaptersHearing(const SplitRequest& request, const WorkWatch& watch = {},
                                 const std::function<void(TextEncoding)>& encodingTold = {});

// What a split did, for the window to show.
struct RunReport {
    SplitOutcome outcome = SplitOutcome::Completed;
    UserNotice notice;
    // At the user's asking: the complete pieces so far stay, and the one
    // being written goes.
    bool stopped = false;
    std::vector<std::wstring> pieces;        // as made, in order; when stopped, whole ones only
    std::optional<OpenFailure> openFailure;  // of the source, or of `failedPiece`
    std::wstring failedPiece;
    std::uint64_t charactersReplaced = 0;  // by U+FFFD in converted pieces
    std::vector<ChapterWarning> warnings;  // of headings, UTF-8
    CleanedCounts cleaned{};               // lines each cleaning rule took or changed
};

// Runs the split of `request`. A failed read, write or close raises
// FileError, as RunSplit does. Stopped, it removes the piece it had begun
// and not finished, so that every piece left is whole.
RunReport RunHearing(const SplitRequest& request, const WorkWatch& watch = {});

// A line of the book that cleaning would take or change: its number in the
// source, the rule, and its text (UTF-8).
struct CleanedLine {
    std::uint64_t line = 0;
    CleanRule rule = CleanRule::Urls;
    std::string text;

    bool operator==(const CleanedLine&) const = default;
};

// What the cleaning of a request would do, told before anything is written.
struct CleaningPreview {
    SplitOutcome outcome = SplitOutcome::Completed;
    std::optional<OpenFailure> openFailure;  // of the source
    bool stopped = false;
    // The first kPreviewedLines of them: an indent rule may change every
    // paragraph of a book, more than a reader reads in a window.
    std::vector<CleanedLine> lines;
    CleanedCounts counts{};  // of every line, as a run would count them
};
inline constexpr std::size_t kPreviewedLines = 2000;

// The cleaning `request` asks for, run over the whole book (converted, when
// it asks for that) as its split would clean it, writing nothing.
CleaningPreview PreviewCleaning(SplitRequest request, const WorkWatch& watch = {});

}  // namespace quillan::model
