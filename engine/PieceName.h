// How piece files are named: the output text, the source's stem, the index
// with at least three digits, and ".txt".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The source's file name without folder and extension.
std::wstring SourceStem(std::wstring_view sourcePath);

// The output text is a prefix: nothing is added between it and the stem.
std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index);
// The same with a title after the number and a space: "Story003 第三章 风起.txt".
std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title);

// The folder part of a path with its trailing separator, or "" for a bare name.
std::wstring FolderOf(std::wstring_view path);

}  // namespace quillan
