// A split that keeps characters, lines or chapters whole, or converts the
// text: its cuts found by a TextCutFinder as the driver reads the text
// (CutDriver.h), after the chapters where it cuts by them, or the chapters
// themselves, K a piece.
#pragma once

#include "SourceForm.h"
#include "SplitJob.h"
#include "SplitRun.h"
#include "TextStream.h"

namespace quillan {

SplitResult RunTextSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job);

}  // namespace quillan
