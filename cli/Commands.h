// What the command line runs once its options are read: a split (or its
// dry run) and a listing of chapters. Each returns the exit status.
#pragma once

#include "CommandLine.h"

namespace quillan::cli {

int SplitCommand(const Options& options, TextSink& out, TextSink& err, const Clock& clock);
int ListChaptersCommand(const Options& options, TextSink& out, TextSink& err);
// A split of several books into one folder, side by side.
int BooksCommand(const Options& options, TextSink& out, TextSink& err, const Clock& clock);

// Writes the usage error `error`, as GNU tools answer a wrong command line,
// and returns its status.
int RefuseUsage(TextSink& err, const std::wstring& error);

}  // namespace quillan::cli
