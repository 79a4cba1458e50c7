// Entry point of the command-line tool: wide arguments in, UTF-8 (or, on a
// Windows console, wide text) out.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Interruption.h"
#include "StandardStream.h"
#include "WideText.h"

namespace {

int Run(const std::vector<std::wstring>& arguments) {
    quillan::cli::CatchInterruptions();
    quillan::cli::StandardStream out(stdout);
    quillan::cli::StandardStream err(stderr);
    const int status = quillan::cli::RunCommand(arguments, out, err);
    quillan::cli::EndAsInterruptedIfAsked();
    return status;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(std::vector<std::wstring>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(quillan::WideFromUtf8(argv[i]));
    return Run(arguments);
}
#endif
