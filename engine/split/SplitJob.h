// What the parts of a split go by besides the source: the request, the
// progress they report to and the observer, and for a route the choice and
// plan it follows.
#pragma once

#include <optional>

#include "Progress.h"
#include "SplitChoice.h"
#include "SplitPlan.h"
#include "SplitRun.h"

namespace quillan {

// What writing pieces takes besides the text and its cuts: the plan they
// follow, and the request for its values (sizes, names, metadata).
struct PieceJob {
    const SplitChoice& choice;
    const SplitRequest& request;
    Progress& progress;
    SplitObserver* observer;
};

// What a route of the split goes by besides its source.
struct SplitJob {
    const SplitChoice& choice;
    const SplitPlan& plan;
    const SplitRequest& request;
    Progress& progress;
    SplitObserver* observer;
    // A converted book's own encoding, which it is told to be in; nothing:
    // the source is read as it is.
    std::optional<TextEncoding> convertedFrom;

    PieceJob Pieces() const { return {choice, request, progress, observer}; }
};

}  // namespace quillan
