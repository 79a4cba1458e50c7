// The one place where the model listens to the engine while it works: what
// a listing of chapters tells besides its result. Everything else of the
// model goes by the engine's results alone.
#pragma once

#include <optional>
#include <variant>

#include "FileSystem.h"
#include "SplitRun.h"
#include "TextEncoding.h"

namespace quillan::model {

// What ListChapters told on its way, for a survey of the book.
struct ListingEvents {
    std::optional<TextEncoding> encoding;    // the one the listing went by
    std::optional<OpenFailure> openFailure;  // why the source could not be opened
    bool everyLineIsAHeading = false;
};

// ListChapters of `request`, with what it told.
struct HeardListing {
    std::variant<BookChapters, SplitResult> listed;
    ListingEvents events;
};
HeardListing ListChaptersHearing(const SplitRequest& request);

}  // namespace quillan::model
