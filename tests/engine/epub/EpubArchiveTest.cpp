// The zip of an EPUB book: a stop asked while a large entry is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EpubArchive.h"
#include "SplitRun.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using namespace quillan::testing;

TEST(EpubArchive, AStopAskedWhileAnEntryIsWrittenEndsIt) {
    TempFolder folder;
    const std::wstring pages = folder.Child(L"book.epub.pages");
    const std::wstring book = folder.Child(L"book.epub");
    constexpr std::size_t kPageBytes = 4 << 20;
    // Text that deflate makes short work of, so that the entry's few bytes
    // of output give libzip few occasions to ask.
    Bytes text;
    while (text.size() < kPageBytes) text += "<p>天色暗了下来，雨落在老城的石板路上。</p>\n";
    text.resize(kPageBytes);
    WriteBytes(pages, text);
    EpubArchive archive;
    archive.AddText("mimetype", "application/epub+zip", false);
    archive.AddFilePart("OEBPS/c00001.xhtml", pages, 0, kPageBytes);
    // The entry is read in some hundreds of reads: the stop comes within it.
    int asked = 0;
    EXPECT_THROW(archive.Write(book, [&asked] { return ++asked == 50; }), SplitStopped);
    EXPECT_EQ(asked, 50);
    EXPECT_FALSE(std::filesystem::exists(book));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename(), "book.epub.pages");
        ++files;
    }
    EXPECT_EQ(files, 1u);
    // Not asked to stop, the same archive is written whole.
    archive.Write(book, [] { return false; });
    EXPECT_TRUE(std::filesystem::exists(book));
}

}  // namespace
}  // namespace quillan
