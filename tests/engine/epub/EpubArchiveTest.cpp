// The zip of an EPUB book: a stop asked while a large entry is written, and
// a part of a file that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Deflate.h"
#include "EpubArchive.h"
#include "FileError.h"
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
    // Text that deflate makes short work of: the stop is asked as the text
    // is read, not as the output grows.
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

TEST(EpubArchive, APartOfAFileThatIsMissingIsAFailureWithItsPath) {
    TempFolder folder;
    const std::wstring pages = folder.Child(L"gone.pages");
    const std::wstring book = folder.Child(L"book.epub");
    EpubArchive archive;
    archive.AddText("mimetype", "application/epub+zip", false);
    archive.AddFilePart("OEBPS/c00001.xhtml", pages, 0, 10);
    try {
        archive.Write(book, [] { return false; });
        ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_strPath, pages);
        EXPECT_EQ(error.m_errorCode, std::errc::no_such_file_or_directory);
    }
    // The archive begun is not left behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "book.epub"));
}

// An archive made with its path writes each entry as it is added.
TEST(EpubArchive, AnArchiveWrittenAsItsEntriesComeIsWholeOnceClosed) {
    TempFolder folder;
    const std::wstring pages = folder.Child(L"book.pages");
    const std::wstring book = folder.Child(L"book.epub");
    WriteBytes(pages, "<p>一</p><p>二</p>");
    {
        EpubArchive archive(book, [] { return false; });
        archive.AddText("mimetype", "application/epub+zip", false);
        archive.AddFilePart("OEBPS/c00001.xhtml", pages, 0, 10);
        archive.AddFilePart("OEBPS/c00002.xhtml", pages, 10, kToFileEnd);
        archive.Close();
    }
    EpubArchive gathered;
    gathered.AddText("mimetype", "application/epub+zip", false);
    gathered.AddFilePart("OEBPS/c00001.xhtml", pages, 0, 10);
    gathered.AddFilePart("OEBPS/c00002.xhtml", pages, 10, kToFileEnd);
    const std::wstring again = folder.Child(L"again.epub");
    gathered.Write(again, [] { return false; });
    EXPECT_EQ(ReadBytes(folder.Path() / "book.epub"), ReadBytes(folder.Path() / "again.epub"));
}

// Entries deflated ahead into a file, each after its facts, as a book's
// spill holds its pages: copied, they make the bytes of the same entries
// deflated as the archive is written; a file cut short is a failure.
TEST(EpubArchive, EntriesDeflatedAheadAreCopiedAsIfDeflatedThere) {
    TempFolder folder;
    const std::wstring spill = folder.Child(L"book.pages");
    const std::vector<std::string> pages = {"<p>一</p>", std::string(100000, 'x') + "天", ""};
    Bytes packedPages;
    Deflater deflater;
    for (const std::string& page : pages) {
        std::string packed;
        const PackedFacts facts = deflater.CompressWhole(
            reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), packed);
        packedPages += PackedFactsBytes(facts);
        packedPages += packed;
    }
    WriteBytes(spill, packedPages);
    const auto name = [](std::size_t index) {
        return "OEBPS/c" + std::to_string(index) + ".xhtml";
    };
    {
        EpubArchive archive(folder.Child(L"book.epub"), [] { return false; });
        archive.AddText("mimetype", "application/epub+zip", false);
        std::uint64_t offset = 0;
        for (std::size_t index = 0; index < pages.size(); ++index) {
            const PackedFacts facts = archive.ReadPackedFacts(spill, offset);
            EXPECT_EQ(facts.size, pages[index].size());
            offset += kPackedFactsBytes;
            archive.AddPackedPart(name(index), spill, offset, facts);
            offset += facts.packed;
        }
        archive.Close();
    }
    EpubArchive gathered;
    gathered.AddText("mimetype", "application/epub+zip", false);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        gathered.AddText(name(index), pages[index]);
    }
    gathered.Write(folder.Child(L"again.epub"), [] { return false; });
    EXPECT_EQ(ReadBytes(folder.Path() / "book.epub"), ReadBytes(folder.Path() / "again.epub"));

    WriteBytes(spill, packedPages.substr(0, kPackedFactsBytes - 1));
    try {
        EpubArchive archive(folder.Child(L"short.epub"), [] { return false; });
        archive.ReadPackedFacts(spill, 0);
        ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_strPath, spill);
        EXPECT_EQ(error.m_errorCode, std::errc::io_error);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "short.epub"));
}

// Stopped, failed or never closed, an archive written as its entries come
// leaves no file.
TEST(EpubArchive, AnArchiveWrittenAsItsEntriesComeLeavesNothingUnlessClosed) {
    enum class End { Stopped, Failed, NotClosed };
    for (const End end : {End::Stopped, End::Failed, End::NotClosed}) {
        TempFolder folder;
        const std::wstring pages = folder.Child(L"book.pages");
        const std::wstring book = folder.Child(L"book.epub");
        WriteBytes(pages, "<p>一</p>");
        int asked = 0;
        try {
            EpubArchive archive(book, [&] { return end == End::Stopped && ++asked == 2; });
            archive.AddText("mimetype", "application/epub+zip", false);
            archive.AddFilePart("OEBPS/c00001.xhtml",
                                end == End::Failed ? folder.Child(L"gone") : pages, 0, 8);
            EXPECT_EQ(end, End::NotClosed);
        } catch (const SplitStopped&) {
            EXPECT_EQ(end, End::Stopped);
        } catch (const FileError&) {
            EXPECT_EQ(end, End::Failed);
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "book.epub"));
    }
}

}  // namespace
}  // namespace quillan
