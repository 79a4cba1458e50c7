// Splits by chapters written while a reader thread finds the chapters ahead
// of them: the pieces are those that the chapters found in a pass of their
// own give, whether the reader keeps the text until the cuts are known or
// cannot, and a split that stops or fails leaves no thread behind.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ChapterScan.h"
#include "CompiledPattern.h"
#include "FaultyFileSystem.h"
#include "PieceTitles.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "TextCuts.h"
#include "TextPasses.h"
#include "Transcoded.h"

namespace quillan {
namespace {

using namespace quillan::testing;

class Recorder final : public SplitObserver {
public:
    void PieceCreated(const std::wstring& name) override { names.push_back(name); }
    void PieceHeading(const std::string& heading) override { headings.push_back(heading); }
    void ChapterWarning(const std::string& warning) override { warnings.push_back(warning); }
    void SourceProgress(std::uint64_t, std::uint64_t total, std::uint32_t) override {
        work = total;
    }
    std::vector<std::wstring> names;
    std::vector<std::string> headings;
    std::vector<std::string> warnings;
    std::uint64_t work = 0;  // the split's whole work: the source's bytes once per pass
};

// What a split of `book` must give: found by a pass over it that finds the
// chapters alone, then the cuts of the mode.
struct Expected {
    std::vector<Bytes> pieces;
    std::vector<std::string> headings;
    std::vector<std::string> warnings;
};

Expected ExpectedSplit(const std::wstring& source, ModeValue mode, TextEncoding encoding) {
    // Read before the stream has the file to itself.
    const Bytes text = ModelReadTranslation(ReadBytes(source));
    TextReadStream stream;
    EXPECT_TRUE(stream.Open(source));
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    const BookChapters book = FindChapters(stream, true, {encoding, pattern, true, {}}, nullptr);
    std::vector<std::uint64_t> cuts;
    if (mode.m_nMode == SplitMode::Chapters) {
        cuts = ChapterCuts(book, static_cast<std::uint32_t>(mode.m_nValue));
    } else {
        TextCutRule rule;
        rule.at = CutAt::Chapter;
        rule.encoding = encoding;
        rule.limit = static_cast<std::uint64_t>(mode.m_nValue) * 1024;
        for (const ChapterStart& start : book.starts) rule.chapterStarts.push_back(start.offset);
        TextCutFinder finder(rule);
        for (std::size_t at = 0; at < text.size(); at += kSourceBlockSize) {
            const std::size_t count = std::min<std::size_t>(kSourceBlockSize, text.size() - at);
            std::memcpy(finder.Room(), text.data() + at, count);
            finder.Took(static_cast<std::uint32_t>(count));
        }
        finder.Took(0);
        cuts = finder.Cuts();
    }
    Expected expected;
    std::vector<std::uint64_t> starts{0};
    starts.insert(starts.end(), cuts.begin(), cuts.end());
    for (std::size_t piece = 0; piece < starts.size(); ++piece) {
        const std::uint64_t end = piece + 1 < starts.size() ? starts[piece + 1] : text.size();
        expected.pieces.push_back(
            ModelWriteTranslation(text.substr(starts[piece], end - starts[piece])));
    }
    for (const PieceTitle& title : PieceTitles(book, starts)) {
        expected.headings.push_back(title.Text());
    }
    expected.warnings = ChapterWarnings(book);
    return expected;
}

// A novel of random chapters: headings (some in a table of contents, some
// after a volume heading, some numbered out of order), lines that only look
// like headings, blank lines and lines of any length, with LF or CR LF line
// ends.
Bytes RandomNovel(std::mt19937& random, std::size_t length, bool crLf) {
    const char* const end = crLf ? "\r\n" : "\n";
    auto chance = [&random](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    auto number = [&random](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    Bytes book;
    if (chance(70)) book += Bytes("风云录") + end + "作者：某人" + end + end;
    if (chance(50)) {
        book += Bytes("目录") + end;
        for (int chapter = 1; chapter <= 4; ++chapter) {
            book += "第" + std::to_string(chapter) + "章 目录里的一章" + end;
            if (chance(50)) book += end;
        }
    }
    int chapter = 0;
    int volume = 0;
    while (book.size() < length) {
        if (chance(15)) book += "第" + std::to_string(++volume) + "卷 江湖" + end + end;
        chapter += chance(90) ? 1 : number(-2, 3);
        book += "　　第" + std::to_string(chapter) + "章 风起云涌" + end;
        const int lines = number(0, 400);
        for (int line = 0; line < lines; ++line) {
            switch (number(0, 9)) {
                case 0:
                    book += end;
                    break;
                case 1:
                    book += Bytes("第一次见面的时候，天很冷。") + end;
                    break;
                case 2:
                    book += Bytes(static_cast<std::size_t>(number(600, 5000)), 'x') + end;
                    break;
                default:
                    for (int part = number(1, 12); part > 0; --part) book += "天色暗了下来。";
                    book += end;
            }
        }
    }
    return book;
}

class ChapterScanTest : public ::testing::Test {
protected:
    SplitResult Split(const Bytes& book, ModeValue mode, TextEncoding encoding,
                      SplitObserver& observer) {
        for (const std::wstring& name : m_out.FileNames())
            std::filesystem::remove(m_out.Child(name));
        WriteBytes(m_source, book);
        SplitRequest request{m_source, m_out.Prefix(), {mode}};
        request.m_nCutAt = CutAt::Chapter;
        request.m_encoding = encoding;
        SplitPlan plan;
        return RunSplit(plan, request, &observer);
    }
    std::vector<Bytes> Pieces(const Recorder& recorder) const {
        std::vector<Bytes> pieces;
        for (const std::wstring& name : recorder.names) pieces.push_back(ReadBytes(name));
        return pieces;
    }
    // Splits `book` and checks the pieces, their headings and the warnings
    // against a split of the chapters found alone; returns how many passes
    // over the source the split took.
    std::uint64_t SplitsAsFound(const Bytes& book, ModeValue mode, TextEncoding encoding,
                                const std::string& what) {
        Recorder recorder;
        EXPECT_EQ(Split(book, mode, encoding, recorder).m_nOutcome, SplitOutcome::Completed)
            << what;
        const Expected expected = ExpectedSplit(m_source, mode, encoding);
        EXPECT_EQ(Pieces(recorder), expected.pieces) << what;
        EXPECT_EQ(recorder.headings, expected.headings) << what;
        EXPECT_EQ(recorder.warnings, expected.warnings) << what;
        return recorder.work / book.size();
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
};

TEST_F(ChapterScanTest, WritesThePiecesThatTheChaptersFoundAloneGive) {
    std::mt19937 random(20261216);
    const ModeValue modes[] = {{SplitMode::Chapters, 1},
                               {SplitMode::Chapters, 3},
                               {SplitMode::FixedSize, 40},
                               {SplitMode::FixedSize, 300}};
    for (int round = 0; round < 4; ++round) {
        const bool crLf = round % 2 == 0;
        const Bytes utf8 =
            RandomNovel(random, 700000 + 300000 * static_cast<std::size_t>(round), crLf);
        const bool gb = round >= 2;
        const Bytes book = gb ? InGb18030(utf8) : utf8;
        const TextEncoding encoding = gb ? TextEncoding::Gb18030 : TextEncoding::Utf8;
        for (const ModeValue& mode : modes) {
            const std::string what =
                "round " + std::to_string(round) + ", mode value " + std::to_string(mode.m_nValue);
            // In the one pass that writes the pieces.
            EXPECT_EQ(SplitsAsFound(book, mode, encoding, what), 1u) << what;
        }
    }
}

TEST_F(ChapterScanTest, KeepsThePiecesWhenTheReaderCannotHoldTheTextUntilACutIsKnown) {
    const Bytes reach(ChapterScan::kBlocksAhead * kSourceBlockSize + 100000, '\n');
    const Bytes filler = RepeatLines("　　天色暗了下来。", "\r\n", 2000);
    struct Case {
        const char* what;
        Bytes book;
        bool onePass;  // over the source
    };
    const Case cases[] = {
        // The first piece's end lies beyond the reader's reach: the chapters
        // are found first, and the pieces written in a second pass.
        {"front matter", "风云录\r\n" + reach + "第一章\r\n" + filler + "第二章\r\n" + filler,
         false},
        // A heading that blank lines follow may begin a table of contents
        // until text comes: the reader holds what the split waits for.
        {"blank lines after a heading",
         "第一章\r\n" + filler + "第二章\r\n" + filler + "第三章\r\n" + reach + "第四章\r\n" +
             filler,
         true},
    };
    for (const Case& c : cases) {
        for (const ModeValue& mode :
             {ModeValue{SplitMode::Chapters, 1}, ModeValue{SplitMode::FixedSize, 100}}) {
            EXPECT_EQ(SplitsAsFound(c.book, mode, TextEncoding::Utf8, c.what) == 1, c.onePass)
                << c.what;
        }
    }
}

// A heading that blank lines follow may begin a table of contents until
// text or a heading comes; the reader holds what the split waits for, but
// no more than the longest run of headings spans: past it the run is
// settled as it stands.
TEST_F(ChapterScanTest, HoldsNoMoreTextThanTheLongestRunOfHeadingsSpans) {
    constexpr std::uint64_t kLongestRun = 1024 * 1024;
    const Bytes text = "天色暗了。\n";
    const Bytes blank(4 * kLongestRun, '\n');
    const Bytes book =
        "第1章\n" + text + "第2章\n" + text + "第3章\n" + blank + text + "第4章\n" + text;
    WriteBytes(m_source, book);
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_source));
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSearch search{TextEncoding::Utf8, pattern, true, {}};
    search.longestRun = kLongestRun;
    ChapterScan scan(stream, search);
    ChapterCountCut cut(scan, 1);
    ASSERT_TRUE(cut.FirstCutWithinReach());
    // As the split takes the blocks: those its piece surely reaches, then
    // those up to where the piece ends.
    std::vector<std::uint64_t> cuts;
    BlockBuffers buffers;
    std::uint64_t taken = 0;
    auto takeTo = [&](std::uint64_t to) {
        while (taken < to) {
            const SourceBlock block = scan.Next(buffers);
            if (block.count == 0) break;
            taken += block.text;
        }
    };
    for (std::uint64_t start = 0;;) {
        for (std::uint64_t reach = cut.SurelyReaches(start, taken); reach > taken;
             reach = cut.SurelyReaches(start, taken)) {
            takeTo(reach);
        }
        start = cut.Aim(start);
        if (start == kRestOfText) break;
        cuts.push_back(start);
        takeTo(start);
    }
    takeTo(kRestOfText);
    EXPECT_EQ(taken, book.size());
    EXPECT_EQ(scan.Finish().headings.size(), 4u);
    EXPECT_EQ(cuts, (std::vector<std::uint64_t>{book.find("第2章"), book.find("第3章"),
                                                book.find("第4章")}));
    // A block holds a blank line of LF as CR LF, twice its bytes of text.
    EXPECT_LE(scan.MostBytesHeld(), 2 * (kLongestRun + 2 * kSourceBlockSize));
}

TEST_F(ChapterScanTest, AStoppedOrFailedSplitEndsTheReaderAndClosesTheSource) {
    const Bytes filler = RepeatLines("　　天色暗了下来。", "\r\n", 20000);
    const Bytes book = "第一章\r\n" + filler + "第二章\r\n" + filler + "第三章\r\n" + filler;
    class StopAfter final : public SplitObserver {
    public:
        bool StopRequested() override { return --m_blocks == 0; }
        std::vector<std::wstring> m_names;
        void PieceCreated(const std::wstring& name) override { m_names.push_back(name); }

    private:
        int m_blocks = 4;  // the fourth block is taken while the second piece is written
    };
    StopAfter stop;
    EXPECT_THROW(Split(book, {SplitMode::Chapters, 1}, TextEncoding::Utf8, stop), SplitStopped);
    EXPECT_EQ(stop.m_names.size(), 2u);
    {
        TextReadStream again;
        EXPECT_TRUE(again.Open(m_source)) << "the source was left open";
    }

    // A read that fails on the reader's thread fails the split.
    FaultyFileSystem system;
    ScopedFileSystem seam(system);
    system.FailBeyond(FaultyFileSystem::Call::Read, 3 * kSourceBlockSize);
    Recorder recorder;
    try {
        Split(book, {SplitMode::Chapters, 1}, TextEncoding::Utf8, recorder);
        ADD_FAILURE() << "nothing was raised";
    } catch (const FileError& error) {
        EXPECT_EQ(std::filesystem::path(error.m_strPath), std::filesystem::path(m_source));
    }
    ASSERT_FALSE(recorder.names.empty());
    EXPECT_EQ(ReadBytes(recorder.names[0]), "第一章\r\n" + filler);
    TextReadStream again;
    EXPECT_TRUE(again.Open(m_source)) << "the source was left open";
}

// A costly pattern keeps the split waiting long for the reader to find the
// first cut: the split still asks whether to stop while it waits, and stops
// before it takes a block.
TEST_F(ChapterScanTest, AStopRequestIsHeardWhileTheSplitWaitsForASlowReader) {
    class StopAtOnce final : public SplitObserver {
    public:
        void SourceProgress(std::uint64_t, std::uint64_t, std::uint32_t) override {
            ++m_nBlocksTaken;
        }
        bool StopRequested() override {
            if (m_nAsked++ == 0) m_nBlocksTakenAtFirstAsk = m_nBlocksTaken;
            return true;
        }
        int m_nBlocksTaken = 0;
        int m_nAsked = 0;
        int m_nBlocksTakenAtFirstAsk = -1;
    };
    // Each line of text costs the pattern milliseconds, and the book seconds.
    Bytes book = "第1章\n";
    for (int text = 0; text < 2000; ++text) book += Bytes(20, 'a') + "\n";
    book += "第2章\n正文\n";
    WriteBytes(m_source, book);
    SplitRequest request{m_source, m_out.Prefix(), {{SplitMode::Chapters, 1}}};
    request.m_nCutAt = CutAt::Chapter;
    request.m_encoding = TextEncoding::Utf8;
    request.m_headingPattern = CompiledPattern("(?<!x)^(\\w+ ?)+\\d");
    SplitPlan plan;
    StopAtOnce stop;
    EXPECT_THROW(RunSplit(plan, request, &stop), SplitStopped);
    EXPECT_EQ(stop.m_nBlocksTakenAtFirstAsk, 0);
    EXPECT_TRUE(m_out.FileNames().empty());
    TextReadStream again;
    EXPECT_TRUE(again.Open(m_source)) << "the source was left open";
}

}  // namespace
}  // namespace quillan
