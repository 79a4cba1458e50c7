// The texts that the choosers leave in the output box.
#include <gtest/gtest.h>

#include "PathText.h"

namespace {

// Runs FolderOfFile over full paths and one bare name. For D:\a.txt the last backslash is at index
// 2, so the first three characters, D:\, are kept; novel.txt has no backslash and gives an empty
// text.
TEST(PathText, TheFolderOfAFileKeepsItsLastBackslash) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"D:\\books\\novel.txt", L"D:\\books\\"},
        {L"D:\\a.txt", L"D:\\"},
        {L"D:\\books\\" + std::wstring(80, L'长') + L".txt",
         L"D:\\books\\"},  // beyond 64 characters
        {L"\\\\server\\share\\b.txt", L"\\\\server\\share\\"},
        {L"novel.txt", L""},
    };
    for (const auto& [path, folder] : cases) EXPECT_EQ(ui::FolderOfFile(path), folder);
}

// Only the first case gains a character; the other two already end with a backslash and must come
// back unchanged.
TEST(PathText, AChosenFolderEndsWithExactlyOneBackslash) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"D:\\books\\out", L"D:\\books\\out\\"},
        {L"E:\\", L"E:\\"},
        {L"D:\\books\\", L"D:\\books\\"},
    };
    for (const auto& [folder, text] : cases) EXPECT_EQ(ui::WithTrailingBackslash(folder), text);
}

}  // namespace
