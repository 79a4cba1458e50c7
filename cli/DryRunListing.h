// What a dry run lists: the pieces, or the EPUB books, that the same
// command would write.
#pragma once

#include "CommandLine.h"
#include "DryRunFileSystem.h"
#include "Report.h"

namespace quillan::cli {

// One line per piece on standard output, its name and its size on disk,
// and a summary on standard error unless --quiet.
void ListDryRun(const Options& options, const DryRunFileSystem& pieces, const CommandReport& report,
                TextSink& out, TextSink& err);

// Each EPUB book's name on a line of its own, and the entries of its table
// of contents below it, each after a tab; a summary on standard error
// unless `quiet`.
void ListEpubDryRun(const CommandReport& report, bool quiet, TextSink& out, TextSink& err);

}  // namespace quillan::cli
