// What the command line runs once its options are read: a split (or its
// dry run) and a listing of chapters. Each returns the exit status.
#pragma once

#include "CommandLine.h"

namespace quillan::cli {

int SplitCommand(const Options& options, TextSink& out, TextSink& err, const Clock& clock);
int ListChaptersCommand(const Options& options, TextSink& out, TextSink& err);

}  // namespace quillan::cli
