/*
 * Checks how the name of a piece is put together from output text, source stem and index, and how
 * SourceStem and FolderOf take a source path apart. Both tests walk a table of literal paths and
 * touch no files.
 */
#include <gtest/gtest.h>

#include "PieceName.h"
#include "WideText.h"

namespace quillan {
namespace {

TEST(PieceName, AppendsStemIndexAndExtensionToTheOutputText) {
    struct Case {
        std::wstring output;
        std::wstring stem;
        std::int32_t index;
        std::wstring name;
    };
    // The index is padded to three digits and grows beyond them: 7 gives 007, 1000 stays 1000. The
    // output text is joined as it stands, so "D:\Out" without a separator runs into the stem, and
    // a % in it is not read as a format.
    const Case cases[] = {
        {L"D:\\Out\\", L"Story", 0, L"D:\\Out\\Story000.txt"},
        {L"D:\\Out\\", L"Story", 7, L"D:\\Out\\Story007.txt"},
        {L"out/", L"Story", 999, L"out/Story999.txt"},
        {L"out/", L"Story", 1000, L"out/Story1000.txt"},
        {L"out/", L"Story", 123456, L"out/Story123456.txt"},
        {L"D:\\Out", L"Story", 1, L"D:\\OutStory001.txt"},
        {L"", L"", 0, L"000.txt"},
        {L"100%/", L"%s%d", 2, L"100%/%s%d002.txt"},
        {L"书/", L"小说", 3, L"书/小说003.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(PieceName(c.output, c.stem, c.index), c.name);
}

struct StemCase {
    std::wstring path;
    std::wstring stem;
    std::wstring folder;
};

// The last dot counts only after the last separator: /My.Books/Story keeps the stem Story.
// FolderOf keeps the trailing separator.
TEST(SourceStem, TakesTheNameWithoutFolderAndExtension) {
    const StemCase cases[] = {
        {L"/books/My.Story.txt", L"My.Story", L"/books/"},
        {L"/books/Story", L"Story", L"/books/"},
        {L"/My.Books/Story", L"Story", L"/My.Books/"},
        {L"/books/.txt", L"", L"/books/"},
        {L"/books/Story.TXT", L"Story", L"/books/"},
        {L"/books/Story.log", L"Story", L"/books/"},
        {L"Story.txt", L"Story", L""},
        {L"/Story.txt", L"Story", L"/"},
        {L"/书/三国演义.txt", L"三国演义", L"/书/"},
#ifdef _WIN32
        {L"D:\\Books\\My.Story.txt", L"My.Story", L"D:\\Books\\"},
        {L"D:\\My.Books\\Story", L"Story", L"D:\\My.Books\\"},
        {L"D:Story.txt", L"Story", L"D:"},
        {L"D:\\Story.txt", L"Story", L"D:\\"},
        {L"\\\\?\\D:\\Books\\Story.txt", L"Story", L"\\\\?\\D:\\Books\\"},
        {L"D:\\Books/Story.txt", L"Story", L"D:\\Books/"},
#else
        // On POSIX a backslash and a colon are ordinary characters of a name.
        {L"/books/D:a\\b.txt", L"D:a\\b", L"/books/"},
#endif
    };
    for (const StemCase& c : cases) {
        EXPECT_EQ(SourceStem(c.path), c.stem) << Utf8FromWide(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder) << Utf8FromWide(c.path);
    }
}

}  // namespace
}  // namespace quillan
