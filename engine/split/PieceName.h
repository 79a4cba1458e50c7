// How piece files are named: the output text, the source's stem, the index
// with at least three digits, and ".txt".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillan {

// The source's file name without folder and extension.
std::wstring SourceStem(std::wstring_view sourcePath);

// The extension of .txt pieces, and of EPUB books.
inline constexpr std::wstring_view kTxtExtension = L".txt";
inline constexpr std::wstring_view kEpubExtension = L".epub";

// The output text is a prefix: nothing is added between it and the stem.
std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index);
// The same with a title after the number and a space: "Story003 第三章 风起.txt".
std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title);
// The same with `extension` in place of ".txt": "Story003 第三章 风起.epub".
std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title, std::wstring_view extension);

// How long the last name of a path may be: in bytes of UTF-8, in UTF-16
// units, or both (0: no limit of that kind).
struct NameLimit {
    std::size_t utf8Bytes = 0;
    std::size_t utf16Units = 0;
};

// This system's limit: 255 bytes of UTF-8 on Linux, 255 UTF-16 units on
// Windows; under Wine both, as its names are UTF-8 names on Linux.
NameLimit SystemNameLimit();

// Whether the last name of `path` fits `limit`.
bool NameFits(std::wstring_view path, NameLimit limit);

// The title part of a piece's name: a heading made fit for file names and,
// for one of several pieces of one chapter, its number.
struct NameTitle {
    std::wstring text;
    std::uint32_t part = 0;  // " (part)" follows the text when it is not 0
};

// The piece's name with `title`: "Story003 第四章 长夜 (2).txt", its title's
// text shortened at a whole character as far as the name needs to fit
// `limit` (the output text, stem, index, part and extension stay whole).
// Nothing when even the name without the text does not fit.
std::optional<std::wstring> FittedPieceName(std::wstring_view outputText, std::wstring_view stem,
                                            std::int32_t index, const NameTitle& title,
                                            NameLimit limit,
                                            std::wstring_view extension = kTxtExtension);

// A heading made into the title part of a file name: a run of white space
// becomes one space, the characters Windows forbids in names (\ / : * ? " <
// > |, U+0000-U+001F, and bytes that are no UTF-8) become '_', leading and
// trailing spaces (ASCII and U+3000) and dots go, and the rest is cut to at
// most 60 characters. It may be empty.
std::string TitleForFileName(std::string_view utf8Heading);

// The folder part of a path with its trailing separator, or "" for a bare name.
std::wstring FolderOf(std::wstring_view path);

// The separator the system puts between a folder and a name.
#ifdef _WIN32
inline constexpr wchar_t kFolderSeparator = L'\\';
#else
inline constexpr wchar_t kFolderSeparator = L'/';
#endif
// Whether `path` ends where a name may follow it at once: in a separator,
// or on Windows in a drive's colon ("D:" is that drive's current folder).
bool EndsAFolderName(std::wstring_view path);

}  // namespace quillan
