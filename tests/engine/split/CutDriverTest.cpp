// The driver of the byte, text and chapter cuts: the same pieces whether it holds
// the text until it knows where a piece ends or finds every end in a first
// pass (before the first piece or midway), no more held than its budget and
// a block, and no more than two reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "ChapterCutFinder.h"
#include "CutDriver.h"
#include "FaultyFileSystem.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "TextCuts.h"
#include "Transcoded.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Prose of lines of any length, with CR LF and lone LF line ends, four-byte
// characters, and one line far longer than a block.
Bytes RandomProse(std::mt19937& random) {
    const char* const kWords[] = {"夜", "很长，", "雨落在老城的石板路上", "𠀀", "Chapter ", "a"};
    Bytes prose;
    while (prose.size() < 520 * 1024) {
        const std::size_t words =
            prose.size() > 200 * 1024 && prose.size() < 210 * 1024 ? 40000 : random() % 60;
        for (std::size_t word = 0; word < words; ++word)
            prose += kWords[random() % std::size(kWords)];
        prose += random() % 5 == 0 ? "\n" : "\r\n";
    }
    return prose;
}

// A novel: a title, a preface longer than some pieces, a table of
// contents, and chapters from a few lines to more than a block long, one of
// them followed by a long run of blank lines, with a volume heading halfway.
Bytes RandomNovel(std::mt19937& random) {
    constexpr int kChapters = 14;
    Bytes novel = "风云录\r\n\r\n";
    while (novel.size() < 180 * 1024)
        novel += "　　这是一个很长的序。" + std::to_string(random()) + "\r\n";
    novel += "\r\n目录\r\n";
    for (int n = 1; n <= kChapters; ++n) novel += "第" + std::to_string(n) + "章 夜雨\r\n";
    for (int n = 1; n <= kChapters; ++n) {
        if (n == kChapters / 2) novel += "\r\n第二卷 江湖\r\n\r\n";
        novel += "\r\n第" + std::to_string(n) + "章 夜雨\r\n\r\n";
        if (n == 3) novel += Bytes(200 * 1024, '\n');
        const std::size_t length = n == 5 ? 300 * 1024 : 1000 + random() % (60 * 1024);
        for (const std::size_t end = novel.size() + length; novel.size() < end;) {
            novel += "　　雨落在老城的石板路上，夜很长。" + std::to_string(random()) + "\r\n";
        }
    }
    return novel;
}

struct Book {
    const char* name;
    Bytes bytes;
    std::optional<TextEncoding> encoding;  // given with --encoding
};

// The text in the four forms a source takes.
std::vector<Book> Books(const Bytes& prose) {
    return {
        {"GB18030", InGb18030(prose), TextEncoding::Gb18030},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + prose, std::nullopt},
        {"UTF-16LE with its mark", "\xFF\xFE" + InUtf16(prose, TextEncoding::Utf16Le),
         std::nullopt},
        {"UTF-16BE without one", InUtf16(prose, TextEncoding::Utf16Be), TextEncoding::Utf16Be},
    };
}

struct Cut {
    const char* name;
    ModeValue mode;
    CutAt at;
    PieceEncoding to = PieceEncoding::Keep;
    PieceNaming naming = PieceNaming::Index;
    PieceFormat format = PieceFormat::Text;
    bool wholeBook = false;  // EPUB: one book of all chapters
    bool listOnly = false;   // EPUB: the books named, none written
};

const Cut kCuts[] = {
    {"bytes of 100 KB", {SplitMode::FixedSize, 100}, CutAt::Byte},
    {"bytes in 3 parts", {SplitMode::EqualParts, 3}, CutAt::Byte},
    {"characters of 100 KB", {SplitMode::FixedSize, 100}, CutAt::Character},
    {"lines of 300 KB", {SplitMode::FixedSize, 300}, CutAt::Line},
    {"lines of 90000 characters", {SplitMode::CharCount, 90000}, CutAt::Line},
    {"characters in 3 parts", {SplitMode::EqualParts, 3}, CutAt::Character},
    {"lines of 200 KB in UTF-8", {SplitMode::FixedSize, 200}, CutAt::Line, PieceEncoding::Utf8},
    {"characters of 150 KB in GB18030",
     {SplitMode::FixedSize, 150},
     CutAt::Character,
     PieceEncoding::Gb18030},
    {"lines in 4 parts in UTF-8 with its mark",
     {SplitMode::EqualParts, 4},
     CutAt::Line,
     PieceEncoding::Utf8WithMark},
};

const Cut kChapterCuts[] = {
    {"one chapter a piece", {SplitMode::Chapters, 1}, CutAt::Chapter},
    {"three chapters a piece, titled",
     {SplitMode::Chapters, 3},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Title},
    {"whole chapters of 100 KB", {SplitMode::FixedSize, 100}, CutAt::Chapter},
    {"whole chapters of 150 KB, titled",
     {SplitMode::FixedSize, 150},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Title},
    {"whole chapters in 3 parts", {SplitMode::EqualParts, 3}, CutAt::Chapter},
    {"two chapters a piece in UTF-8",
     {SplitMode::Chapters, 2},
     CutAt::Chapter,
     PieceEncoding::Utf8},
    {"whole chapters of 120 KB in GB18030, titled",
     {SplitMode::FixedSize, 120},
     CutAt::Chapter,
     PieceEncoding::Gb18030,
     PieceNaming::Title},
};

// EPUB books are whole chapters: the chapters are found first where the
// cuts need them all (equal parts, K a piece) or with the cuts (of a size),
// and the books written in the pass after.
const Cut kEpubCuts[] = {
    {"books in 3 parts",
     {SplitMode::EqualParts, 3},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Index,
     PieceFormat::Epub},
    {"books in 4 parts, titled",
     {SplitMode::EqualParts, 4},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Title,
     PieceFormat::Epub},
    {"books of 200 KB",
     {SplitMode::FixedSize, 200},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Index,
     PieceFormat::Epub},
    {"books of three chapters",
     {SplitMode::Chapters, 3},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Index,
     PieceFormat::Epub},
    {"one book",
     {SplitMode::FixedSize, 200},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Index,
     PieceFormat::Epub,
     true},
    {"books in 3 parts, listed",
     {SplitMode::EqualParts, 3},
     CutAt::Chapter,
     PieceEncoding::Keep,
     PieceNaming::Index,
     PieceFormat::Epub,
     false,
     true},
};

// Whether the split ever said it had read more than the whole.
class ProgressTold final : public SplitObserver {
public:
    // With `headings`, each piece's heading is asked for, which has a piece
    // begun only once its label is settled.
    explicit ProgressTold(bool headings) : m_headings(headings) {}
    void OnEvent(const SplitEvent& event) override {
        if (const auto* read = std::get_if<events::SourceRead>(&event)) {
            if (read->done > read->total) beyondTheWhole = true;
        }
    }
    SplitInterest Interest() const override { return {false, m_headings}; }

    bool beyondTheWhole = false;

private:
    const bool m_headings;
};

class CutDriverTest : public ::testing::Test {
protected:
    struct Outcome {
        SplitOutcome outcome;
        std::vector<std::filesystem::path> names;
        std::vector<Bytes> pieces;
        std::uint64_t bytesRead;
        bool toldBeyondTheWhole = false;  // progress passed 100%
    };

    // The pieces' files, in the order of their numbers; their names may hold
    // any characters, so they are kept as the system has them.
    std::vector<std::filesystem::path> PieceFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_out.Path())) {
            files.push_back(entry.path().filename());
        }
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
            return a.native().size() != b.native().size() ? a.native().size() < b.native().size()
                                                          : a.native() < b.native();
        });
        return files;
    }

    Outcome Split(const Book& book, const Cut& cut, std::uint64_t budget, bool headings = false) {
        for (const std::filesystem::path& name : PieceFiles()) {
            std::filesystem::remove(m_out.Path() / name);
        }
        SplitRequest request{m_source, m_out.Prefix(), {cut.mode}};
        request.m_nCutAt = cut.at;
        request.m_nPieceEncoding = cut.to;
        request.m_encoding = book.encoding;
        request.m_nHeldTextBudget = budget;
        request.m_nNaming = cut.naming;
        request.m_nFormat = cut.format;
        request.m_epub.wholeBook = cut.wholeBook;
        request.m_epub.listOnly = cut.listOnly;
        FaultyFileSystem system;
        system.CountReadsOf(m_source);
        ScopedFileSystem seam(system);
        SplitPlan plan;
        ProgressTold told(headings);
        Outcome outcome{RunSplit(plan, request, &told).m_nOutcome, PieceFiles(), {}, 0};
        outcome.bytesRead = system.BytesReadOfCounted();
        outcome.toldBeyondTheWhole = told.beyondTheWhole;
        for (const std::filesystem::path& name : outcome.names) {
            outcome.pieces.push_back(ReadBytes(m_out.Path() / name));
        }
        return outcome;
    }

    // Each cut of each book gives the same pieces, with the same names, at
    // every budget.
    void ExpectTheSamePiecesWhateverItMayHold(const std::vector<Book>& books,
                                              const std::vector<Cut>& cuts) {
        for (const Book& book : books) {
            WriteBytes(m_source, book.bytes);
            for (const Cut& cut : cuts) {
                const Outcome whole = Split(book, cut, UINT64_MAX);
                ASSERT_EQ(whole.outcome, SplitOutcome::Completed) << book.name << ", " << cut.name;
                ASSERT_GT(whole.pieces.size(), 1u) << book.name << ", " << cut.name;
                for (const std::uint64_t budget : kBudgets) {
                    const Outcome held = Split(book, cut, budget);
                    const std::string what = std::string(book.name) + ", " + cut.name +
                                             ", budget " + std::to_string(budget);
                    EXPECT_EQ(held.outcome, whole.outcome) << what;
                    EXPECT_EQ(held.names, whole.names) << what;
                    EXPECT_TRUE(held.pieces == whole.pieces) << what;
                }
            }
        }
    }

    // Holding nothing (every cut found first), half a block (a chapter's
    // piece is found first midway), a few blocks, or all it wants.
    static constexpr std::uint64_t kBudgets[] = {0, kSourceBlockSize / 2, 3 * kSourceBlockSize / 2,
                                                 UINT64_MAX};

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
};

TEST_F(CutDriverTest, MakesTheSamePiecesWhateverItMayHold) {
    std::mt19937 random(1912);
    ExpectTheSamePiecesWhateverItMayHold(Books(RandomProse(random)),
                                         {std::begin(kCuts), std::end(kCuts)});
}

TEST_F(CutDriverTest, MakesTheSamePiecesOfWholeChaptersWhateverItMayHold) {
    std::mt19937 random(1913);
    ExpectTheSamePiecesWhateverItMayHold(Books(RandomNovel(random)),
                                         {std::begin(kChapterCuts), std::end(kChapterCuts)});
}

// Every byte, text and chapter cut reads the source at most twice (equal parts
// measure the text once, with the chapters if they cut at them), besides the
// samples that tell its encoding and a look at its mark; and so when every
// piece's heading is asked for, though then a piece is begun only once its
// label is settled. The progress told never passes the whole.
TEST_F(CutDriverTest, ReadsTheSourceAtMostTwice) {
    std::mt19937 random(1912);
    const std::pair<std::vector<Book>, std::vector<Cut>> splits[] = {
        {Books(RandomProse(random)), {std::begin(kCuts), std::end(kCuts)}},
        {Books(RandomNovel(random)), {std::begin(kChapterCuts), std::end(kChapterCuts)}},
    };
    for (const auto& [books, cuts] : splits) {
        for (const Book& book : books) {
            WriteBytes(m_source, book.bytes);
            for (const Cut& cut : cuts) {
                for (const std::uint64_t budget :
                     {kHeldTextBudget, std::uint64_t{3 * kSourceBlockSize / 2}}) {
                    for (const bool headings : {false, true}) {
                        const bool measures = cut.mode.m_nMode == SplitMode::EqualParts;
                        const std::uint64_t reads = measures || budget < kHeldTextBudget ? 2 : 1;
                        const Outcome split = Split(book, cut, budget, headings);
                        const std::string what = std::string(book.name) + ", " + cut.name +
                                                 ", budget " + std::to_string(budget) +
                                                 (headings ? ", headings asked" : "");
                        EXPECT_LE(split.bytesRead, reads * book.bytes.size() + 192 * 1024 + 16)
                            << what;
                        EXPECT_FALSE(split.toldBeyondTheWhole) << what;
                    }
                }
            }
        }
    }
}

// EPUB books, listed or written, whole or by parts, read the source at most
// twice: once for the chapters (and the cuts of books of a size), once for
// the books; and the progress told never passes the whole. Only the bytes
// of the source count: the books' pages read back from their spill do not.
TEST_F(CutDriverTest, ReadsTheSourceAtMostTwiceForEpubBooks) {
    std::mt19937 random(1914);
    for (const Book& book : Books(RandomNovel(random))) {
        WriteBytes(m_source, book.bytes);
        for (const Cut& cut : kEpubCuts) {
            for (const std::uint64_t budget :
                 {kHeldTextBudget, std::uint64_t{3 * kSourceBlockSize / 2}}) {
                const Outcome split = Split(book, cut, budget);
                const std::string what =
                    std::string(book.name) + ", " + cut.name + ", budget " + std::to_string(budget);
                EXPECT_EQ(split.outcome, SplitOutcome::Completed) << what;
                EXPECT_LE(split.bytesRead, 2 * book.bytes.size() + 192 * 1024 + 16) << what;
                // Not a single pass: the chapters come before the first book.
                EXPECT_GT(split.bytesRead, book.bytes.size()) << what;
                EXPECT_FALSE(split.toldBeyondTheWhole) << what;
            }
        }
    }
}

// Counts the pieces begun and the text given to them.
class CountingPieces final : public PieceWriter {
public:
    bool Begin(const PieceStart& piece) override {
        starts.push_back(piece.start);
        return true;
    }
    void Write(const TextStretch& text) override { written += text.text; }
    void End(const TextStretch& last) override { written += last.text; }

    std::vector<std::uint64_t> starts;
    std::uint64_t written = 0;
};

class HeldTextTest : public ::testing::Test {
protected:
    struct Driven {
        DrivenPieces driven;
        std::vector<std::uint64_t> starts;
    };
    Driven Drive(const Bytes& text, const TextCutRule& rule, std::uint64_t budget) {
        TextCutFinder finder(rule);
        return Drive(text, finder, budget);
    }
    Driven Drive(const Bytes& text, CutFinder& finder, std::uint64_t budget) {
        WriteBytes(m_source, text);
        TextReadStream stream;
        EXPECT_TRUE(stream.Open(m_source));
        Progress progress(nullptr, text.size());
        CountingPieces pieces;
        const DrivenPieces driven = DrivePieces({stream, true, budget, progress}, finder, pieces);
        EXPECT_EQ(pieces.written, ModelReadTranslation(text).size());
        return {driven, pieces.starts};
    }

    TempFolder m_books;
    std::wstring m_source = m_books.Child(L"Story.txt");
};

// A piece larger than the budget is found first and the source read again;
// smaller pieces, and a line longer than the budget cut in small pieces, are
// written as they are read, with the text that surely belongs to a piece
// written before its end is known.
TEST_F(HeldTextTest, HoldsNoMoreThanTheBudgetAndOneBlock) {
    struct Case {
        const char* name;
        Bytes text;
        CutAt at;
        std::uint64_t limit;
        std::uint32_t reads;
    };
    const Bytes lines = RepeatLines("夜很长，很长，很长。", "\n", 200000);
    const Case cases[] = {
        {"pieces larger than the budget", lines, CutAt::Line, 3 * kSourceBlockSize, 2},
        {"pieces of 100 KB", lines, CutAt::Line, 100 * 1024, 1},
        {"a line of 3 MB in pieces of 400 bytes", Bytes(3 * 1024 * 1024, 'a'), CutAt::Line, 400, 1},
        {"a line of 3 MB in pieces of 2 MB", Bytes(3 * 1024 * 1024, 'a'), CutAt::Character,
         2 * 1024 * 1024, 2},
    };
    const std::uint64_t budget = kSourceBlockSize;
    for (const Case& c : cases) {
        TextCutRule rule;
        rule.at = c.at;
        rule.encoding = TextEncoding::Utf8;
        rule.limit = c.limit;
        const Driven held = Drive(c.text, rule, budget);
        const Driven free = Drive(c.text, rule, UINT64_MAX);
        EXPECT_EQ(held.driven.outcome, DrivenPieces::Outcome::Written) << c.name;
        EXPECT_EQ(held.starts, free.starts) << c.name;
        EXPECT_GT(held.starts.size(), 1u) << c.name;
        EXPECT_EQ(held.driven.reads, c.reads) << c.name;
        EXPECT_LE(held.driven.mostHeld, budget + kMostHeldOfABlock) << c.name;
    }
}

// Whole chapters where a heading is followed by 3 MB of blank lines, which
// keep the chapter finder from settling it until text follows or the run
// it may begin passes the longest a run may span: the blank lines the sized
// cut waits for count in what is held, so neither cut holds more than the
// budget, a block and that run, and both cut as they would holding all.
TEST_F(HeldTextTest, HoldsNoMoreThanTheBudgetWhileChaptersWaitToSettle) {
    const Bytes text = RepeatLines("　　夜很长，很长，很长。", "\n", 2000);
    const Bytes book = "第1章 夜\n" + text + "第2章 雨\n" + Bytes(3 * 1024 * 1024, '\n') + text +
                       "第3章 风\n" + text + "第4章 云\n" + text;
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    const std::uint64_t longestRun = 512 * 1024;
    const HeadingSearch search{TextEncoding::Utf8, pattern, true, {}, longestRun};
    TextCutRule sized;
    sized.encoding = TextEncoding::Utf8;
    sized.at = CutAt::Chapter;
    sized.limit = 20 * 1024;
    const std::pair<const char*, ChapterCutRule> rules[] = {
        {"one chapter a piece", {1, {}}},
        {"whole chapters of 20 KB", {0, sized}},
    };
    const std::uint64_t budget = kSourceBlockSize;
    for (const auto& [name, rule] : rules) {
        ChapterCutFinder held(search, rule);
        ChapterCutFinder free(search, rule);
        const Driven within = Drive(book, held, budget);
        const Driven all = Drive(book, free, UINT64_MAX);
        EXPECT_EQ(within.driven.outcome, DrivenPieces::Outcome::Written) << name;
        EXPECT_EQ(within.starts, all.starts) << name;
        EXPECT_GT(within.starts.size(), 3u) << name;
        EXPECT_EQ(within.driven.reads, 2u) << name;
        EXPECT_LE(within.driven.mostHeld, budget + kMostHeldOfABlock + longestRun) << name;
        EXPECT_GT(all.driven.mostHeld, budget + kMostHeldOfABlock) << name;
    }
}

// Whole chapters of at most `limit` bytes of UTF-8.
TextCutRule WholeChaptersOf(std::uint64_t limit) {
    TextCutRule sized;
    sized.encoding = TextEncoding::Utf8;
    sized.at = CutAt::Chapter;
    sized.limit = limit;
    return sized;
}

// A line far longer than the budget, or a text whose lines end in a lone
// CR (which ends no line), is told to be no heading by its start: its text
// goes on to the pieces without waiting for its end, and is cut within
// the line as holding it all cuts it.
TEST_F(HeldTextTest, HoldsNoMoreThanTheBudgetOnALineLongerThanIt) {
    const Bytes text = RepeatLines("　　夜很长，很长，很长。", "\n", 200);
    const Bytes longLine = RepeatLines("　　夜很长，很长，很长。", "", 100000);
    const Bytes loneReturns = RepeatLines("第9章 夜\r　　夜很长，很长，很长。", "\r", 60000);
    const std::pair<const char*, Bytes> books[] = {
        {"a line of 3.6 MB", "第1章 夜\n" + text + "第2章 雨\n" + longLine + "\n第3章 风\n" + text},
        {"3 MB of lines ended by a lone CR",
         "第1章 夜\n" + text + loneReturns + "\n第2章 雨\n" + text},
    };
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    const HeadingSearch search{TextEncoding::Utf8, pattern, true, {}};
    const std::pair<const char*, ChapterCutRule> rules[] = {
        {"one chapter a piece", {1, {}}},
        {"whole chapters of 20 KB", {0, WholeChaptersOf(20 * 1024)}},
        {"whole chapters of 2 MB", {0, WholeChaptersOf(2 * 1024 * 1024)}},
    };
    const std::uint64_t budget = kSourceBlockSize;
    for (const auto& [book, bytes] : books) {
        for (const auto& [name, rule] : rules) {
            const std::string what = std::string(book) + ", " + name;
            ChapterCutFinder held(search, rule);
            ChapterCutFinder free(search, rule);
            const Driven within = Drive(bytes, held, budget);
            const Driven all = Drive(bytes, free, UINT64_MAX);
            EXPECT_EQ(within.driven.outcome, DrivenPieces::Outcome::Written) << what;
            EXPECT_EQ(within.starts, all.starts) << what;
            EXPECT_GT(within.starts.size(), 1u) << what;
            EXPECT_LE(within.driven.mostHeld, budget + kMostHeldOfABlock) << what;
        }
    }
}

}  // namespace
}  // namespace quillan
