// The dialog's cut, at counts of bytes: the source's bytes copied into
// pieces of a size, or into equal parts of its text.
#pragma once

#include "SourceForm.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextStream.h"

namespace quillan {

SplitResult RunByteSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job);

}  // namespace quillan
