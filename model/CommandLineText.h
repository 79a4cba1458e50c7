// The `quillan` command that does what the window's choices do, for a user
// to see, copy and run: as arguments, and as one line quoted for a Windows
// console (cmd.exe) or a POSIX shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BookSurvey.h"
#include "ReaderChoices.h"

namespace quillan::model {

// The arguments after the program's name for `source` by `choices`, which
// FindChoiceFault passes; with `--toc=FILE` for an edited table of contents
// written to `tocPath`.
std::vector<std::wstring> CommandArguments(const BookSource& source, const ReaderChoices& choices,
                                           const std::optional<std::wstring>& tocPath = {});

// One argument as cmd.exe passes it on and the C runtime reads it back
// (CommandLineToArgvW's rules): quoted where it needs to be, backslashes
// before a quote doubled, and where cmd.exe would expand or end something
// even within quotes (%, !, a quote inside), its special characters
// escaped with ^.
std::wstring QuotedForWindows(const std::wstring& argument);
// One argument as a POSIX shell reads it back: as it is when it holds only
// characters no shell treats specially, else in single quotes.
std::wstring QuotedForPosix(const std::wstring& argument);

// The program and its arguments, each quoted, separated by spaces.
std::wstring WindowsCommandLine(const std::wstring& program,
                                const std::vector<std::wstring>& arguments);
std::wstring PosixCommandLine(const std::wstring& program,
                              const std::vector<std::wstring>& arguments);

}  // namespace quillan::model
