// The results that end a split command, with their notices, as the routes
// of the split give them.
#pragma once

#include "CutDriver.h"
#include "SplitRun.h"

namespace quillan {

inline SplitResult Failed(SplitOutcome outcome, const wchar_t* text) {
    return {outcome, {text, NoticeIcon::Error}};
}

inline SplitResult SourceEmpty() {
    return Failed(SplitOutcome::SourceEmpty, notices::kEmptySource);
}

inline SplitResult NoSplitNeeded() {
    return {SplitOutcome::Refused, {notices::kNoSplitNeeded, NoticeIcon::Information}};
}

inline SplitResult PieceNotCreated() {
    return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
}

inline SplitResult Completed() {
    return {SplitOutcome::Completed, {notices::kSplitComplete, NoticeIcon::Information}};
}

// How a split whose pieces the driver wrote ends.
inline SplitResult ResultOf(const DrivenPieces& driven) {
    switch (driven.outcome) {
        case DrivenPieces::Outcome::NoText:
            return SourceEmpty();
        case DrivenPieces::Outcome::NoCut:
            return NoSplitNeeded();
        case DrivenPieces::Outcome::PieceNotBegun:
            return PieceNotCreated();
        case DrivenPieces::Outcome::Written:
            break;
    }
    return Completed();
}

}  // namespace quillan
