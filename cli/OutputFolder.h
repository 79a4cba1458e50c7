// What the command tells of the folders it is given, asking the system
// without writing anything: where OUTPUT puts the pieces, whether a path is
// a folder, and why a piece could not be created where it is to go.
#pragma once

#include <optional>
#include <string>

#include "FileSystem.h"

namespace quillan::cli {

bool IsFolder(const std::wstring& path);

// Whether OUTPUT names a folder: it ends in a separator, or names an existing
// folder (as PiecePrefix reads it).
bool NamesAFolder(const std::wstring& output);

// The text the piece names start with: OUTPUT unchanged, or, when it names
// an existing folder, that folder with a separator after it. On Windows
// "D:\out dir\" reaches the program as `D:\out dir"` (the C runtime's
// quoting rule), so a quote after an existing folder's name goes.
std::wstring PiecePrefix(const std::wstring& output);

// Why a piece named `path` could not be created, as far as can be told
// without writing: its folder is missing or cannot be written to, or the
// name is too long for the file system. Nothing when none of these holds.
std::optional<OpenFailure> WhyPieceCannotBeMade(const std::wstring& path);

}  // namespace quillan::cli
