// The bash completion of quillan, made from the table of options, so that
// it offers exactly the options and words the parser takes.
#pragma once

#include <string>

namespace quillan::cli {

// The completion script, for bash-completion's completions/quillan.
std::string BashCompletion();

}  // namespace quillan::cli
