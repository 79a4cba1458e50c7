// Entry point of the command-line tool: wide arguments in, UTF-8 (or, on a
// Windows console, wide text) out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Interruption.h"
#include "ProgramCatalogue.h"
#include "StandardStream.h"
#include "Translation.h"
#include "WideText.h"

namespace {

using quillan::cli::StandardStream;

// A failed write of standard output is a failure of the command, even where
// everything else went well; one of standard error can only be counted.
int Finish(int status, StandardStream& out, StandardStream& err) {
    if (const int error = out.Finish()) {
        err.Write(L"quillan: " + quillan::Format(quillan::Translate("write error: {1}\n"),
                                                 {quillan::WideFromUtf8(std::strerror(error))}));
        status = quillan::cli::kExitFailure;
    }
    if (err.Finish() != 0) status = quillan::cli::kExitFailure;
    return status;
}

int Run(const std::vector<std::wstring>& arguments) {
    quillan::cli::OpenMissingStandardDescriptors();
    quillan::UseUserLanguage();
    quillan::cli::CatchInterruptions();
    StandardStream out(stdout);
    StandardStream err(stderr);
    const int status = quillan::cli::RunCommand(arguments, out, err);
    quillan::cli::EndAsInterruptedIfAsked();
    return Finish(status, out, err);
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
