// The driver of the text cuts: the same pieces whether it holds the text
// until it knows where a piece ends or finds every end in a first pass, no
// more held than its budget and a block, and no more than two reads.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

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

struct Book {
    const char* name;
    Bytes bytes;
    std::optional<TextEncoding> encoding;  // given with --encoding
};

std::vector<Book> Books() {
    std::mt19937 random(1912);
    const Bytes prose = RandomProse(random);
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
};

const Cut kCuts[] = {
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

class CutDriverTest : public ::testing::Test {
protected:
    struct Outcome {
        SplitOutcome outcome;
        std::vector<std::wstring> names;
        std::vector<Bytes> pieces;
        std::uint64_t bytesRead;
    };

    Outcome Split(const Book& book, const Cut& cut, std::uint64_t budget) {
        for (const std::wstring& name : m_out.FileNames())
            std::filesystem::remove(m_out.Child(name));
        SplitRequest request{m_source, m_out.Prefix(), {cut.mode}};
        request.m_nCutAt = cut.at;
        request.m_nPieceEncoding = cut.to;
        request.m_encoding = book.encoding;
        request.m_nHeldTextBudget = budget;
        FaultyFileSystem system;
        ScopedFileSystem seam(system);
        SplitPlan plan;
        Outcome outcome{RunSplit(plan, request).m_nOutcome, m_out.FileNames(), {}, 0};
        outcome.bytesRead = system.BytesRead();
        for (const std::wstring& name : outcome.names) {
            outcome.pieces.push_back(ReadBytes(m_out.Child(name)));
        }
        return outcome;
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
};

// Holding nothing (every cut found first), a few blocks, or all it wants.
constexpr std::uint64_t kBudgets[] = {0, 3 * kSourceBlockSize / 2, UINT64_MAX};

TEST_F(CutDriverTest, MakesTheSamePiecesWhateverItMayHold) {
    for (const Book& book : Books()) {
        WriteBytes(m_source, book.bytes);
        for (const Cut& cut : kCuts) {
            const Outcome whole = Split(book, cut, UINT64_MAX);
            ASSERT_EQ(whole.outcome, SplitOutcome::Completed) << book.name << ", " << cut.name;
            ASSERT_GT(whole.pieces.size(), 1u) << book.name << ", " << cut.name;
            for (const std::uint64_t budget : kBudgets) {
                const Outcome held = Split(book, cut, budget);
                EXPECT_EQ(held.outcome, whole.outcome) << book.name << ", " << cut.name << budget;
                EXPECT_EQ(held.names, whole.names) << book.name << ", " << cut.name << budget;
                EXPECT_TRUE(held.pieces == whole.pieces)
                    << book.name << ", " << cut.name << ", budget " << budget;
            }
        }
    }
}

// Every text cut reads the source at most twice (equal parts measure the
// text once), besides the samples that tell its encoding and a look at its
// mark.
TEST_F(CutDriverTest, ReadsTheSourceAtMostTwice) {
    for (const Book& book : Books()) {
        WriteBytes(m_source, book.bytes);
        for (const Cut& cut : kCuts) {
            for (const std::uint64_t budget :
                 {kHeldTextBudget, std::uint64_t{3 * kSourceBlockSize / 2}}) {
                const bool measures = cut.mode.m_nMode == SplitMode::EqualParts;
                const std::uint64_t reads = measures || budget < kHeldTextBudget ? 2 : 1;
                EXPECT_LE(Split(book, cut, budget).bytesRead,
                          reads * book.bytes.size() + 192 * 1024 + 16)
                    << book.name << ", " << cut.name << ", budget " << budget;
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
    void Write(const SourceText& text) override { written += text.text; }
    void End(const SourceText& last) override { written += last.text; }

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
        WriteBytes(m_source, text);
        TextReadStream stream;
        EXPECT_TRUE(stream.Open(m_source));
        Progress progress(nullptr, text.size());
        TextCutFinder finder(rule);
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

}  // namespace
}  // namespace quillan
