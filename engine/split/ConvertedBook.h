// A book converted between simplified and traditional Chinese before it is
// cut (ConvertedSource.h): its source delivers the converted text, and the
// split goes by the request and form of that text, as if the file held it.
#pragma once

#include <cstdint>
#include <optional>

#include "SourceForm.h"
#include "SplitEvents.h"
#include "SplitPlan.h"
#include "TextStream.h"

namespace quillan {

struct ConvertedBook {
    // The request with the converted text's encoding, and an EPUB book's
    // language that of the conversion's target unless one was asked for.
    SplitRequest request;
    SourceForm form;              // converted text has no mark and is read in text mode
    TextEncoding sourceEncoding;  // the source's own
};

// Sets `source`, whose mark `form` was read, to deliver the text converted
// as `request.m_conversion` says; nothing when the source's encoding
// cannot be told.
std::optional<ConvertedBook> ConvertBook(TextReadStream& source, const SourceForm& form,
                                         const SplitRequest& request);

// Tells, before any piece, that .txt pieces that would keep the source's
// encoding are written in the converted text's instead.
void TellPieceEncoding(const ConvertedBook& book, SplitObserver* observer);

// The bytes of the source that were replaced as it was read, if it is read
// through a transform.
inline std::uint64_t ReplacedInSource(const TextReadStream& source) {
    const SourceTransform* transform = source.Transform();
    return transform ? transform->Replaced() : 0;
}

}  // namespace quillan
