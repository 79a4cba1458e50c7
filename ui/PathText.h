// Texts that the choosers put into the output box.
#pragma once

#include <string>

namespace ui {

// The folder of a full file path: the path up to and including its last
// backslash; empty when it has none.
inline std::wstring FolderOfFile(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// A folder path ending with exactly the one backslash it needs.
inline std::wstring WithTrailingBackslash(std::wstring folder) {
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder;
}

}  // namespace ui
