/*
 * Builds piece names and takes source paths apart purely as text, without touching the disk. Both
 * path functions first set aside a Windows prefix, so that a drive's colon never ends up in a
 * stem, and the titled name is the plain name with the title inserted.
 */
#include "PieceName.h"

namespace quillan {

namespace {

#ifdef _WIN32
constexpr std::wstring_view kSeparators = L"\\/";
#else
constexpr std::wstring_view kSeparators = L"/";
#endif

// What follows the drive or long-path prefix of a Windows path; on POSIX a
// colon or a backslash is an ordinary character of a name.
std::wstring_view WithoutPrefixes(std::wstring_view path) {
#ifdef _WIN32
    constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
    if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
        path.remove_prefix(kLongPathPrefix.size());
    }
    // Comes after the long-path prefix is gone, so both "C:" and "\\?\C:" are dropped.
    if (path.size() >= 2 && path[1] == L':') path.remove_prefix(2);
#endif
    return path;
}

}  // namespace

std::wstring SourceStem(std::wstring_view sourcePath) {
    std::wstring_view name = WithoutPrefixes(sourcePath);
    const std::size_t lastSeparator = name.find_last_of(kSeparators);
    if (lastSeparator != std::wstring_view::npos) name.remove_prefix(lastSeparator + 1);
    // Searched only after the folder is cut off, so a dot in a folder name does not count;
    // "a.b.txt" gives "a.b".
    const std::size_t lastDot = name.rfind(L'.');
    return std::wstring(lastDot == std::wstring_view::npos ? name : name.substr(0, lastDot));
}

std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index) {
    std::wstring digits = std::to_wstring(index);
    // 7 becomes "007" and 1234 stays as it is; a negative index is not padded, as zeros would land
    // before its minus sign.
    if (index >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), L'0');
    std::wstring name;
    name.reserve(outputText.size() + stem.size() + digits.size() + 4);
    name.append(outputText).append(stem).append(digits).append(L".txt");
    return name;
}

std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title) {
    std::wstring name = PieceName(outputText, stem, index);
    if (title.empty()) return name;
    // Four characters from the end is just before ".txt".
    name.insert(name.size() - 4, std::wstring(L" ").append(title));
    return name;
}

std::wstring FolderOf(std::wstring_view path) {
    const std::wstring_view rest = WithoutPrefixes(path);
    const std::size_t lastSeparator = rest.find_last_of(kSeparators);
    // The separator was found in the shortened path, so the prefix length is added back:
    // "C:\books\a.txt" has 2 + 6 + 1 = 9 characters of folder.
    const std::size_t prefixLength = path.size() - rest.size();
    if (lastSeparator == std::wstring_view::npos) return std::wstring(path.substr(0, prefixLength));
    return std::wstring(path.substr(0, prefixLength + lastSeparator + 1));
}

}  // namespace quillan
