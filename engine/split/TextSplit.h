// A split that keeps characters, lines or chapters whole, or converts the
// text, by the route chosen for it: pieces near a size settled as they are
// written, converted pieces of a size, or cuts found first (chapters among
// them) and then written.
#pragma once

#include "SourceForm.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextStream.h"

namespace quillan {

SplitResult RunTextSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job);

}  // namespace quillan
