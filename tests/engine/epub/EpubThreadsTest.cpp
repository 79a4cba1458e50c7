// EPUB books whose pages are deflated on worker threads: the same bytes
// whatever the threads, and the bytes of a zip whose every entry the zip
// writer deflates itself from the entry's text, one after the other, as
// every book was written before pages were deflated ahead.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "SplitRun.h"
#include "TempFolder.h"
#include "Transcoded.h"
#include "ZipWriter.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// A null value removes the variable; _putenv_s does the same when given an empty string.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

// A novel of random common characters: `chapters` chapters of about
// `lines` lines each, some paragraphs with markup characters.
Bytes Novel(int chapters, int lines, unsigned seed) {
    static const char* const kWords[] = {"天色", "暗了", "下来", "雨落在", "老城的",   "石板路上",
                                         "，",   "。",   "<&>",  "他说",   "\"走吧\"", "远处"};
    // The standard fixes the numbers mt19937 yields for a seed, and they are reduced with %
    // because the library's distributions may differ between implementations. The same arguments
    // thus give the same novel everywhere.
    std::mt19937 random(seed);
    Bytes book = "《线程之书》\n作者：李四\n\n　　简介。\n\n";
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 第" + std::to_string(chapter) + "回\n";
        // Between lines / 2 and lines / 2 + lines: 450 to 1350 for 900 lines, 1 to 3 for 2.
        const int count = lines / 2 + static_cast<int>(random() % static_cast<unsigned>(lines + 1));
        for (int line = 0; line < count; ++line) {
            book += "　　";
            const unsigned words = 3 + random() % 40;
            // The 12 is the length of kWords and has to change with it.
            for (unsigned word = 0; word < words; ++word) book += kWords[random() % 12];
            book += "\n";
        }
    }
    return book;
}

// An entry as read back, unpacked. `stored` keeps whether it lay uncompressed, so that it can be
// written again by the same method.
struct ZipEntry {
    std::string name;
    Bytes bytes;
    bool stored = false;
};

// Unpacks the entries in the archive's order. An archive that cannot be opened is recorded as a
// failure and gives an empty list.
std::vector<ZipEntry> ReadZip(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS has libzip check the archive's structure more strictly while opening it.
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << path;
    std::vector<ZipEntry> entries;
    if (!archive) return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        Bytes bytes(stat.size, '\0');
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        // The name belongs to the archive and is copied here, before the archive is discarded.
        entries.push_back({stat.name, bytes, stat.comp_method == ZIP_CM_STORE});
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// Hands out borrowed bytes in pieces of at most the buffer's capacity and returns 0 once they are
// used up. Rewind starts them over for a second reading.
class TextSource final : public ZipEntrySource {
public:
    explicit TextSource(const Bytes& bytes) : m_bytes(bytes) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, m_bytes.size() - m_at);
        std::copy_n(m_bytes.data() + m_at, count, buffer);
        m_at += count;
        return count;
    }
    void Rewind() override { m_at = 0; }

private:
    // A reference, so the entry has to outlive the source; in the loop below it does.
    const Bytes& m_bytes;
    std::size_t m_at = 0;
};

// The zip at `path` written again by ZipWriter::Add, entry by entry.
Bytes WrittenEntryByEntry(const std::filesystem::path& path, const std::wstring& again) {
    {
        // The inner block ends the writer's life before the file is read back, so no open file or
        // buffered data remains.
        ZipWriter writer(again);
        for (const ZipEntry& entry : ReadZip(path)) {
            TextSource source(entry.bytes);
            writer.Add(entry.name, entry.stored ? ZipMethod::Stored : ZipMethod::Deflated, source);
        }
        writer.Finish();
    }
    return ReadBytes(std::filesystem::path(again));
}

// Fixes the date for the books, since a modification time that varied between runs would change
// their bytes. The thread count is removed again afterwards, so later tests meet the default.
class EpubThreads : public ::testing::Test {
protected:
    EpubThreads() { SetVariable("SOURCE_DATE_EPOCH", "1700000000"); }
    ~EpubThreads() override { SetVariable("QUILLAN_DEFLATE_THREADS", nullptr); }

    // The books of `source` written with `threads` deflating, each file's
    // name and bytes, in order.
    std::vector<std::pair<std::wstring, Bytes>> Books(const Bytes& source, const char* threads,
                                                      std::int32_t chaptersPerBook,
                                                      const TempFolder& out) {
        // Set ahead of the split, so this run works with the number of threads asked for.
        SetVariable("QUILLAN_DEFLATE_THREADS", threads);
        const std::wstring path = m_in.Child(L"book.txt");
        WriteBytes(path, source);
        SplitRequest request{path, out.Prefix(), {{SplitMode::Chapters, chaptersPerBook}}};
        request.m_nCutAt = CutAt::Chapter;
        request.m_nFormat = PieceFormat::Epub;
        request.m_nPieceEncoding = PieceEncoding::Utf8;
        // INT32_MAX stands for one book of the whole text; any other number divides the chapters
        // among books.
        request.m_epub.wholeBook = chaptersPerBook == INT32_MAX;
        SplitPlan plan;
        EXPECT_EQ(RunSplit(plan, request, nullptr).m_nOutcome, SplitOutcome::Completed);
        std::vector<std::pair<std::wstring, Bytes>> books;
        for (const std::wstring& name : out.FileNames()) {
            books.emplace_back(name, ReadBytes(out.Path() / std::filesystem::path(name)));
        }
        return books;
    }

    TempFolder m_in;
};

TEST_F(EpubThreads, BooksAreTheSameWhateverTheThreadsAndAsEachEntryDeflatedAlone) {
    struct Case {
        const char* label;
        Bytes source;
        std::int32_t chaptersPerBook;
    };
    // The cases vary how pages fall to the workers: chapters of 450 to 1350 lines, 3000 chapters
    // of 1 to 3 lines, 300 chapters in books of 7, and a single page with next to nothing to share
    // out.
    const std::vector<Case> cases = {
        {"a book of chapters of some pages each, GB18030", InGb18030(Novel(40, 900, 1)), INT32_MAX},
        {"many short chapters, batched", Novel(3000, 2, 2), INT32_MAX},
        {"a book for every 7 chapters, through the same workers", Novel(300, 60, 3), 7},
        {"a book of one short page", "第1章 开始\n　　一行。\n", INT32_MAX},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.label);
        TempFolder one;
        // The books of one thread are the measure for the others. Their folder lives until the end
        // of the case, because the files are read again below.
        const auto alone = Books(test.source, "1", test.chaptersPerBook, one);
        // Without a book the loops below would compare nothing and pass.
        ASSERT_FALSE(alone.empty());
        for (const char* threads : {"2", "5", "8"}) {
            SCOPED_TRACE(threads);
            TempFolder many;
            const auto books = Books(test.source, threads, test.chaptersPerBook, many);
            ASSERT_EQ(books.size(), alone.size());
            for (std::size_t index = 0; index < books.size(); ++index) {
                EXPECT_EQ(books[index].first, alone[index].first);
                // Compared inside EXPECT_TRUE so that a failure prints the index and not two whole
                // archives.
                EXPECT_TRUE(books[index].second == alone[index].second) << index;
            }
        }
        for (const auto& [name, bytes] : alone) {
            // Checking the books of one thread is enough, as the others have just been compared
            // with them. The copy goes to the input folder, apart from the books.
            const Bytes again =
                WrittenEntryByEntry(one.Path() / std::filesystem::path(name), m_in.Child(L"again"));
            EXPECT_TRUE(again == bytes);
        }
    }
}

}  // namespace
}  // namespace quillan
