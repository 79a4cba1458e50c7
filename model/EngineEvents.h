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
};

// Runs the split of `request`. A failed read, write or close raises
// FileError, as RunSplit does. Stopped, it removes the piece it had begun
// and not finished, so that every piece left is whole.
RunReport RunHearing(const SplitRequest& request, const WorkWatch& watch = {});

}  // namespace quillan::model
