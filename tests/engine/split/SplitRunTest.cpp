#include <gtest/gtest.h>

#include <fstream>
#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include "FaultyFileSystem.h"
#include "SameBytes.h"
#include "SourceBlock.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "TextStream.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::FaultyFileSystem;
using testing::ModelReadTranslation;
using testing::ModelWriteTranslation;
using testing::ReadBytes;
using testing::RepeatLines;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

const UserNotice kComplete{notices::kSplitComplete, NoticeIcon::Information};
const UserNotice kCreateFailed{notices::kCreatePieceFailed, NoticeIcon::Error};

class SplitRunTest : public ::testing::Test {
protected:
    // Splits `source`, stored as Story.txt in the books folder, into the out folder.
    UserNotice Split(const Bytes& source, ModeValue mode) {
        WriteBytes(m_source, source);
        return RunSplit(m_plan, Request(mode)).m_notice;
    }
    SplitRequest Request(ModeValue mode) const { return {m_source, m_out.Prefix(), {mode}}; }
    std::vector<std::wstring> Pieces() const { return m_out.FileNames(); }
    Bytes Piece(const std::wstring& name) const { return ReadBytes(m_out.Child(name)); }
    Bytes AllPieces() const {
        Bytes all;
        for (const std::wstring& name : Pieces()) all += Piece(name);
        return all;
    }
    std::vector<std::size_t> PieceSizes() const {
        std::vector<std::size_t> sizes;
        for (const std::wstring& name : Pieces()) sizes.push_back(Piece(name).size());
        return sizes;
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
    SplitPlan m_plan;
};

using Names = std::vector<std::wstring>;
using Sizes = std::vector<std::size_t>;

TEST_F(SplitRunTest, EndsWithOneNoticeAndNoFileWhenNothingIsSplit) {
    struct Case {
        const char* name;
        std::optional<Bytes> source;  // none: the file does not exist
        ModeValue mode;
        SplitOutcome outcome;
        UserNotice notice;
        CutAt at = CutAt::Byte;
        PieceEncoding to = PieceEncoding::Keep;
    };
    // Long enough for a text cut of 500 KB to be written in one pass.
    const Bytes endsAtOnce = Bytes(1, '\x1A').append(1200 * 1024, 'a');
    const Case cases[] = {
        {"missing source",
         std::nullopt,
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceNotOpened,
         {notices::kOpenSourceFailed, NoticeIcon::Error}},
        {"empty source",
         Bytes(),
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error}},
        {"text that ends at its first byte",
         Bytes(1, '\x1A').append(5000, 'a'),
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error}},
        {"equal parts of text that ends at its first byte",
         Bytes(1, '\x1A').append(5000, 'a'),
         {SplitMode::EqualParts, 2},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error}},
        {"lines of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::FixedSize, 500},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Line},
        {"characters of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Character},
        {"counted characters of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::CharCount, 1000},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Line},
        {"converted equal parts of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::EqualParts, 3},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Line,
         PieceEncoding::Gb18030},
        {"equal parts at lines of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::EqualParts, 2},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Line},
        {"chapters under a size of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Chapter},
        {"chapters of text that ends at its first byte",
         endsAtOnce,
         {SplitMode::Chapters, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Chapter},
        {"converted text that ends at its first byte",
         endsAtOnce,
         {SplitMode::FixedSize, 1},
         SplitOutcome::SourceEmpty,
         {notices::kEmptySource, NoticeIcon::Error},
         CutAt::Character,
         PieceEncoding::Utf8},
        {"one piece of 1 KB",
         Bytes(1024, 'a'),
         {SplitMode::FixedSize, 1},
         SplitOutcome::Refused,
         {notices::kNoSplitNeeded, NoticeIcon::Information}},
        {"zero parts",
         Bytes(1024, 'a'),
         {SplitMode::EqualParts, 0},
         SplitOutcome::Refused,
         {notices::kInvalidValue, NoticeIcon::Error}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_source);
        if (c.source) WriteBytes(m_source, *c.source);
        SplitRequest request = Request(c.mode);
        request.m_nCutAt = c.at;
        request.m_nPieceEncoding = c.to;
        const SplitResult result = RunSplit(m_plan, request);
        EXPECT_EQ(result.m_nOutcome, c.outcome) << c.name;
        EXPECT_EQ(result.m_notice, c.notice) << c.name;
        EXPECT_EQ(Pieces(), Names{}) << c.name;
    }
    EXPECT_EQ(RunSplit(m_plan, {L"", m_out.Prefix(), {{SplitMode::FixedSize, 1}}}).m_nOutcome,
              SplitOutcome::SourceNotOpened);
}

TEST_F(SplitRunTest, CoversTheWholeTextWithTheLastPieceTakingTheRest) {
    struct Case {
        const char* name;
        Bytes source;
        ModeValue mode;
        Sizes sizes;
    };
    const Case cases[] = {
        {"two parts of an odd length", Bytes(1001, 'a'), {SplitMode::EqualParts, 2}, {500, 501}},
        {"500 KB pieces and a short one",
         Bytes(1433600, 'a'),
         {SplitMode::FixedSize, 500},
         {512000, 512000, 409600}},
        {"1 KB pieces of 1025 bytes", Bytes(1025, 'a'), {SplitMode::FixedSize, 1}, {1024, 1}},
        {"three parts take the remainder last",
         Bytes(3 * 1024 * 1024 + 2, 'a'),
         {SplitMode::EqualParts, 3},
         {1048576, 1048576, 1048578}},
        {"characters count two bytes",
         Bytes(7000, 'a'),
         {SplitMode::CharCount, 1000},
         {2000, 2000, 2000, 1000}},
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        EXPECT_EQ(Split(c.source, c.mode), kComplete) << c.name;
        EXPECT_EQ(PieceSizes(), c.sizes) << c.name;
        EXPECT_TRUE(SameBytes(AllPieces(), c.source)) << c.name;
    }
}

TEST_F(SplitRunTest, WritesExactlyTheTranslatedTextAndNoInventedBytes) {
    // Equal parts share the text (100 bytes), not the stored bytes (110).
    const Bytes tenLines = RepeatLines("abcdefghi", "\r\n", 10);
    EXPECT_EQ(Split(tenLines, {SplitMode::EqualParts, 2}), kComplete);
    EXPECT_EQ(m_plan.m_nPieceSize, 55u) << "the plan still counts stored bytes";
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt"}));
    EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"), RepeatLines("abcdefghi", "\r\n", 5)));
    EXPECT_TRUE(SameBytes(Piece(L"Story001.txt"), RepeatLines("abcdefghi", "\r\n", 5)));

    for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
    EXPECT_EQ(Split(RepeatLines("x", "\r\n", 3000), {SplitMode::CharCount, 1000}), kComplete);
    EXPECT_EQ(m_plan.m_nPieceCount, 5u) << "the plan counts stored bytes";
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt", L"Story002.txt"}));
    EXPECT_EQ(PieceSizes(), (Sizes{3000, 3000, 3000}));
    EXPECT_EQ(AllPieces().find('\0'), Bytes::npos);
}

TEST_F(SplitRunTest, EndsTheTextAtTheFirstEndOfTextByte) {
    const Bytes source = Bytes(1500, 'a') + "\x1A" + Bytes(3000, 'b');
    EXPECT_EQ(Split(source, {SplitMode::FixedSize, 1}), kComplete);
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt"}));
    EXPECT_TRUE(SameBytes(AllPieces(), Bytes(1500, 'a')));
}

// The plan counts stored bytes, so with CR LF line ends or an early end of
// the text it names more pieces than the text fills. Those beyond the text
// are left as they were: no file is made, and one that exists keeps its bytes.
TEST_F(SplitRunTest, LeavesPiecesBeyondTheTextAsTheyWere) {
    WriteBytes(m_out.Child(L"Story003.txt"), "from an earlier split");
    const Bytes source = Bytes(1500, 'a') + "\x1A" + Bytes(8000, 'b');
    EXPECT_EQ(Split(source, {SplitMode::FixedSize, 1}), kComplete);
    EXPECT_EQ(m_plan.m_nPieceCount, 10u);
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt", L"Story003.txt"}));
    EXPECT_TRUE(SameBytes(Piece(L"Story003.txt"), "from an earlier split"));
}

TEST_F(SplitRunTest, PiecesJoinToTheTranslatedSourceInEveryMode) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> length(0, 140);
    std::uniform_int_distribution<int> ending(0, 9);
    Bytes source;
    while (source.size() < 300000) {
        source += Bytes(static_cast<std::size_t>(length(random)), '\xB0');
        source += ending(random) == 0 ? "\n" : (ending(random) == 1 ? "\r" : "\r\n");
    }
    const Bytes expected = ModelWriteTranslation(ModelReadTranslation(source));
    const ModeValue modes[] = {{SplitMode::FixedSize, 1},    {SplitMode::FixedSize, 100},
                               {SplitMode::EqualParts, 2},   {SplitMode::EqualParts, 7},
                               {SplitMode::CharCount, 4095}, {SplitMode::CharCount, 100000}};
    for (const ModeValue& mode : modes) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        EXPECT_EQ(Split(source, mode), kComplete);
        EXPECT_TRUE(SameBytes(AllPieces(), expected)) << "mode value " << mode.m_nValue;
    }
}

// A piece that lies within one block of the source reaches its file in one
// call, its last bytes with the rest: a split by chapters or by size makes
// a call per piece and per block, not one more to close each piece.
// (One more for the whole split by chapters, whose end comes from a thread.)
TEST_F(SplitRunTest, WritesAPieceWithinOneBlockInOneCall) {
    Bytes book;
    for (const char* heading : {"第一章\r\n", "第二章\r\n", "第三章\r\n", "第四章\r\n"})
        book += heading + RepeatLines("　　天色暗了下来。", "\r\n", 400);
    ASSERT_LT(book.size(), kSourceBlockSize);
    struct Case {
        ModeValue mode;
        CutAt cut;
        std::size_t pieces;
    };
    const Case cases[] = {{{SplitMode::Chapters, 1}, CutAt::Chapter, 4},
                          {{SplitMode::Chapters, 3}, CutAt::Chapter, 2},
                          {{SplitMode::FixedSize, 10}, CutAt::Byte, 5}};
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        WriteBytes(m_source, book);
        FaultyFileSystem counting;
        ScopedFileSystem seam(counting);
        SplitRequest request = Request(c.mode);
        request.m_nCutAt = c.cut;
        request.m_encoding = TextEncoding::Utf8;
        EXPECT_EQ(RunSplit(m_plan, request).m_notice, kComplete);
        EXPECT_EQ(Pieces().size(), c.pieces) << "mode value " << c.mode.m_nValue;
        // A split by chapters learns that the text has ended from its reader
        // thread, maybe only after the last piece's text has gone out.
        const std::size_t mayWait = c.cut == CutAt::Chapter ? 1 : 0;
        EXPECT_LE(counting.WriteCalls(), c.pieces + mayWait) << "mode value " << c.mode.m_nValue;
        EXPECT_TRUE(SameBytes(AllPieces(), book));
    }
}

// Equal parts share the text that the read rules deliver, so N parts are N
// pieces however many CR LF pairs the source stores or where 0x1A ends it.
TEST_F(SplitRunTest, EqualPartsWriteExactlyTheCountAskedFor) {
    struct Case {
        const char* name;
        Bytes source;
        std::int32_t parts;
        std::size_t lastText;  // bytes of text in the last piece
    };
    const Case cases[] = {
        {"short lines ending in CR LF", RepeatLines("abcdefgh", "\r\n", 10000), 10, 9000},
        {"dialogue with a few CR LF", RepeatLines(Bytes(98, '\xB0'), "\r\n", 500), 50, 990},
        {"text that 0x1A ends early", Bytes(1000, 'a') + "\x1A" + Bytes(9000, 'b'), 7, 148},
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        EXPECT_EQ(Split(c.source, {SplitMode::EqualParts, c.parts}), kComplete) << c.name;
        const Names names = Pieces();
        ASSERT_EQ(names.size(), static_cast<std::size_t>(c.parts)) << c.name;
        EXPECT_EQ(ModelReadTranslation(Piece(names.back())).size(), c.lastText) << c.name;
        EXPECT_TRUE(SameBytes(AllPieces(), ModelWriteTranslation(ModelReadTranslation(c.source))))
            << c.name;
    }
}

// Equal parts read the source twice, once to measure its text: the progress
// counts both readings as one run from nothing to all, never going back.
TEST_F(SplitRunTest, ProgressRunsOnceFromStartToEndOverBothReadings) {
    class Recorder final : public SplitObserver {
    public:
        void OnEvent(const SplitEvent& event) override {
            if (const auto* read = std::get_if<events::SourceRead>(&event)) {
                steps.emplace_back(read->done, read->total);
            }
        }
        std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
    };
    const Bytes source = RepeatLines("abcdefgh", "\r\n", 100000);  // 1,000,000 bytes
    WriteBytes(m_source, source);
    for (const ModeValue mode :
         {ModeValue{SplitMode::EqualParts, 3}, ModeValue{SplitMode::FixedSize, 100}}) {
        Recorder recorder;
        ASSERT_EQ(RunSplit(m_plan, Request(mode), &recorder).m_nOutcome, SplitOutcome::Completed);
        const std::uint64_t passes = mode.m_nMode == SplitMode::EqualParts ? 2 : 1;
        ASSERT_FALSE(recorder.steps.empty());
        for (std::size_t i = 0; i < recorder.steps.size(); ++i) {
            EXPECT_EQ(recorder.steps[i].second, passes * source.size()) << i;
            if (i > 0) {
                EXPECT_GT(recorder.steps[i].first, recorder.steps[i - 1].first) << i;
            }
        }
        EXPECT_EQ(recorder.steps.back().first, passes * source.size());
    }
}

// Each piece is told as it begins and once it is written, in order, with
// the bytes that reached its file: those of the text as read, with its CR
// LFs, those of a source stored as it is, and those of converted text with
// its mark.
TEST_F(SplitRunTest, TellsEachPieceBegunAndWrittenWithItsSizeOnDisk) {
    class Pieces final : public SplitObserver {
    public:
        void OnEvent(const SplitEvent& event) override {
            if (const auto* begun = std::get_if<events::PieceBegun>(&event)) {
                heard.push_back({true, begun->index, begun->name, 0});
            } else if (const auto* written = std::get_if<events::PieceWritten>(&event)) {
                heard.push_back({false, written->index, written->name, written->bytes});
            }
        }
        struct Heard {
            bool begun;
            std::uint32_t index;
            std::wstring name;
            std::uint64_t bytes;
        };
        std::vector<Heard> heard;
    };
    struct Case {
        const char* what;
        Bytes source;
        ModeValue mode;
        CutAt at = CutAt::Byte;
        PieceEncoding to = PieceEncoding::Keep;
    };
    const Case cases[] = {
        {"bytes with CR LF", RepeatLines("abcdefgh", "\r\n", 300), {SplitMode::FixedSize, 1}},
        {"lines", RepeatLines("abcdefgh", "\r\n", 300), {SplitMode::FixedSize, 1}, CutAt::Line},
        {"UTF-16 as stored",
         Bytes("\xFF\xFE", 2) + RepeatLines(Bytes("a\0b\0", 4), Bytes("\r\0\n\0", 4), 400),
         {SplitMode::EqualParts, 3},
         CutAt::Character},
        {"converted, with a mark",
         RepeatLines("abcdefgh", "\n", 300),
         {SplitMode::FixedSize, 1},
         CutAt::Character,
         PieceEncoding::Utf8WithMark},
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : m_out.FileNames())
            std::filesystem::remove(m_out.Child(name));
        WriteBytes(m_source, c.source);
        SplitRequest request = Request(c.mode);
        request.m_nCutAt = c.at;
        request.m_nPieceEncoding = c.to;
        Pieces pieces;
        ASSERT_EQ(RunSplit(m_plan, request, &pieces).m_nOutcome, SplitOutcome::Completed) << c.what;
        const std::vector<std::wstring> names = m_out.FileNames();
        ASSERT_GT(names.size(), 1u) << c.what;
        ASSERT_EQ(pieces.heard.size(), 2 * names.size()) << c.what;
        for (std::uint32_t index = 0; index < names.size(); ++index) {
            const auto& begun = pieces.heard[2 * index];
            const auto& written = pieces.heard[2 * index + 1];
            EXPECT_TRUE(begun.begun && !written.begun) << c.what << " " << index;
            EXPECT_EQ(begun.index, index) << c.what;
            EXPECT_EQ(written.index, index) << c.what;
            EXPECT_EQ(begun.name, m_out.Prefix() + names[index]) << c.what;
            EXPECT_EQ(written.name, begun.name) << c.what;
            EXPECT_EQ(written.bytes, Piece(names[index]).size()) << c.what << " " << index;
        }
    }
}

TEST_F(SplitRunTest, EqualPartsOfLessThanAByteOfTextEachNeedNoSplit) {
    // 20 stored bytes, so the plan accepts 10 parts, but only 10 bytes of text.
    EXPECT_EQ(Split(RepeatLines("", "\r\n", 10), {SplitMode::EqualParts, 11}),
              (UserNotice{notices::kNoSplitNeeded, NoticeIcon::Information}));
    EXPECT_EQ(Pieces(), Names{});
    EXPECT_EQ(Split(RepeatLines("", "\r\n", 10), {SplitMode::EqualParts, 10}), kComplete);
    EXPECT_EQ(Pieces().size(), 10u);
}

// A piece's name may lead to the file of an earlier piece (a link left from
// before); writing it would wipe out that piece, so the split stops there.
TEST_F(SplitRunTest, StopsAtAPieceThatIsAnEarlierPieceUnderAnotherName) {
    namespace fs = std::filesystem;
    class Heard final : public SplitObserver {
    public:
        void OnEvent(const SplitEvent& event) override {
            if (const auto* earlier = std::get_if<events::PieceIsEarlierPiece>(&event)) {
                said = fs::path(earlier->name).filename().wstring() + L" is " +
                       fs::path(earlier->earlierName).filename().wstring();
            }
        }
        std::wstring said;
    };
    struct Case {
        const char* name;
        void (*link)(const fs::path& target, const fs::path& link);
    };
    const Case cases[] = {
        {"hard link",
         [](const fs::path& target, const fs::path& link) { fs::create_hard_link(target, link); }},
        {"symbolic link",
         [](const fs::path& target, const fs::path& link) { fs::create_symlink(target, link); }}};
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) fs::remove(m_out.Child(name));
        WriteBytes(m_out.Child(L"Story000.txt"), "older");
        try {
            c.link(m_out.Child(L"Story000.txt"), m_out.Child(L"Story002.txt"));
        } catch (const fs::filesystem_error& error) {
            std::cout << c.name << " not made here: " << error.what() << "\n";
            continue;
        }
        WriteBytes(m_source, Bytes(1024, 'a') + Bytes(1024, 'b') + Bytes(1024, 'c') + "d");
        Heard heard;
        EXPECT_EQ(RunSplit(m_plan, Request({SplitMode::FixedSize, 1}), &heard).m_notice,
                  kCreateFailed)
            << c.name;
        EXPECT_EQ(heard.said, L"Story002.txt is Story000.txt") << c.name;
        EXPECT_TRUE(SameBytes(ReadBytes(m_out.Child(L"Story000.txt")), Bytes(1024, 'a'))) << c.name;
        EXPECT_TRUE(SameBytes(Piece(L"Story001.txt"), Bytes(1024, 'b'))) << c.name;
        EXPECT_FALSE(fs::exists(m_out.Child(L"Story003.txt"))) << c.name;
    }
}

// Among thousands of pieces, kept compactly, the earlier one that a later
// name leads to is found and named as it was written.
TEST_F(SplitRunTest, StopsAtAPieceThatIsAPieceFarBackUnderAnotherName) {
    namespace fs = std::filesystem;
    class Heard final : public SplitObserver {
    public:
        void OnEvent(const SplitEvent& event) override {
            if (const auto* earlier = std::get_if<events::PieceIsEarlierPiece>(&event)) {
                said = earlier->name + L" is " + earlier->earlierName;
            }
        }
        std::wstring said;
    };
    WriteBytes(m_out.Child(L"Story037.txt"), "older");
    try {
        fs::create_hard_link(m_out.Child(L"Story037.txt"), m_out.Child(L"Story2500.txt"));
    } catch (const fs::filesystem_error& error) {
        GTEST_SKIP() << "hard link not made here: " << error.what();
    }
    WriteBytes(m_source, Bytes(3000 * 1024, 'a'));
    Heard heard;
    EXPECT_EQ(RunSplit(m_plan, Request({SplitMode::FixedSize, 1}), &heard).m_notice, kCreateFailed);
    EXPECT_EQ(heard.said, m_out.Child(L"Story2500.txt") + L" is " + m_out.Child(L"Story037.txt"));
    EXPECT_TRUE(SameBytes(ReadBytes(m_out.Child(L"Story037.txt")), Bytes(1024, 'a')));
    EXPECT_TRUE(fs::exists(m_out.Child(L"Story2499.txt")));
    EXPECT_FALSE(fs::exists(m_out.Child(L"Story2501.txt")));
}

// A split asked to stop leaves the pieces written and the one being written,
// closed, and nothing of any later piece.
TEST_F(SplitRunTest, AStoppedSplitLeavesNoPieceBeyondTheOneBeingWritten) {
    class StopAfter final : public SplitObserver {
    public:
        explicit StopAfter(int blocks) : m_blocks(blocks) {}
        bool StopRequested() override { return --m_blocks == 0; }

    private:
        int m_blocks;
    };
    WriteBytes(m_source, Bytes(3 * kSourceBlockSize, 'a'));
    StopAfter stop(2);
    // Pieces of 100 KiB: the second block is taken while the third piece is
    // being written, and the split stops there.
    EXPECT_THROW(RunSplit(m_plan, Request({SplitMode::FixedSize, 100}), &stop), SplitStopped);
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt", L"Story002.txt"}));
    EXPECT_TRUE(SameBytes(Piece(L"Story001.txt"), Bytes(100 * 1024, 'a')));
    EXPECT_LE(Piece(L"Story002.txt").size(), 100u * 1024);
    TextReadStream again;
    EXPECT_TRUE(again.Open(m_source)) << "the source was closed";
}

#ifndef _WIN32
// The system judges the length of a path it opens: a short relative path
// whose absolute form is longer than PATH_MAX still opens.
TEST_F(SplitRunTest, SplitsASourceDeeperThanTheLongestAbsolutePath) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_books.Path());
    const std::string folder(200, 'd');
    for (int depth = 0; depth < 25; ++depth) {
        std::filesystem::create_directory(folder);
        std::filesystem::current_path(folder);
    }
    ASSERT_GT(std::filesystem::current_path().native().size(), 4096u);
    WriteBytes("Story.txt", Bytes(3000, 'a'));
    const UserNotice notice =
        RunSplit(m_plan, {L"Story.txt", L"", {{SplitMode::FixedSize, 1}}}).m_notice;
    const bool pieceWritten = std::filesystem::exists("Story002.txt");
    std::filesystem::current_path(previous);
    EXPECT_EQ(notice, kComplete);
    EXPECT_TRUE(pieceWritten);
}
#endif

TEST_F(SplitRunTest, NamesPiecesFromTheOutputTextStemAndIndex) {
    EXPECT_EQ(Split(Bytes(1002 * 1024, 'a'), {SplitMode::FixedSize, 1}), kComplete);
    const Names names = Pieces();
    ASSERT_EQ(names.size(), 1002u);
    for (const wchar_t* name :
         {L"Story000.txt", L"Story998.txt", L"Story999.txt", L"Story1000.txt", L"Story1001.txt"}) {
        EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end());
    }
}

TEST_F(SplitRunTest, UsesTheOutputTextAsAPrefix) {
    const std::wstring source = m_books.Child(L"My.Story.log");
    WriteBytes(source, Bytes(2048, 'a'));
    const std::wstring prefix = m_out.Child(L"Out");
    EXPECT_EQ(RunSplit(m_plan, {source, prefix, {{SplitMode::FixedSize, 1}}}).m_notice, kComplete);
    EXPECT_EQ(Pieces(), (Names{L"OutMy.Story000.txt", L"OutMy.Story001.txt"}));
}

TEST_F(SplitRunTest, AnEmptyOutputTextMeansTheCurrentDirectory) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(m_out.Path());
    const UserNotice notice =
        RunSplit(m_plan, {m_source, L"", {{SplitMode::FixedSize, 1}}}).m_notice;
    std::filesystem::current_path(previous);
    EXPECT_EQ(notice, kComplete);
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt"}));
}

TEST_F(SplitRunTest, AMissingOutputFolderCreatesNothing) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    const SplitRequest request{
        m_source, m_out.Child(L"missing") + L"/", {{SplitMode::FixedSize, 1}}};
    const SplitResult result = RunSplit(m_plan, request);
    EXPECT_EQ(result.m_nOutcome, SplitOutcome::PieceNotCreated);
    EXPECT_EQ(result.m_notice, kCreateFailed);
    EXPECT_EQ(Pieces(), Names{});
}

// Makes a file read-only for as long as it lives. Root ignores permission
// bits on Linux, so there the file is also made immutable.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path) : m_path(path) {
        namespace fs = std::filesystem;
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        SetImmutable(true);
    }
    // Writable again, so that the file can be removed with its folder's
    // other files.
    ~ReadOnlyFile() {
        SetImmutable(false);
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    void SetImmutable([[maybe_unused]] bool on) const {
#ifdef __linux__
        if (geteuid() != 0) return;
        const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
#endif
    }
    std::filesystem::path m_path;
};

#ifdef _WIN32
// Makes a file hidden for as long as it lives.
class HiddenFile {
public:
    explicit HiddenFile(std::wstring path) : m_path(std::move(path)) {
        EXPECT_TRUE(SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_HIDDEN));
    }
    ~HiddenFile() { SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_NORMAL); }
    HiddenFile(const HiddenFile&) = delete;
    HiddenFile& operator=(const HiddenFile&) = delete;

private:
    std::wstring m_path;
};
#endif

// What stands in the place of a piece for as long as it lives; nothing when
// this system lets the split write there after all.
using Obstacle = std::shared_ptr<void>;

// A piece that cannot be written stops the split there: the piece before it
// is whole, none comes after it, and what stands in its place is left alone.
TEST_F(SplitRunTest, StopsAtAPieceThatCannotBeWrittenAndLeavesItAlone) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        Obstacle (*place)(const std::wstring& piece);
        std::optional<Bytes> kept;  // the bytes of the file in the piece's place
    };
    const Case cases[] = {
        {"held by another stream",
         [](const std::wstring& piece) -> Obstacle {
             WriteBytes(piece, "held elsewhere");
             auto holder = std::make_shared<TextReadStream>();
             EXPECT_TRUE(holder->Open(piece));
             return holder;
         },
         "held elsewhere"},
        {"read-only",
         [](const std::wstring& piece) -> Obstacle {
             WriteBytes(piece, "kept");
             auto guard = std::make_shared<ReadOnlyFile>(piece);
             if (std::ofstream(fs::path(piece), std::ios::app)) return nullptr;
             return guard;
         },
         "kept"},
        {"a folder",
         [](const std::wstring& piece) -> Obstacle {
             fs::create_directory(piece);
             return std::make_shared<bool>(true);
         },
         std::nullopt},
#ifdef _WIN32
        // Windows refuses to create a file over a hidden one; a piece opened
        // ahead of its turn is refused in the same way.
        {"hidden",
         [](const std::wstring& piece) -> Obstacle {
             WriteBytes(piece, "hidden");
             auto guard = std::make_shared<HiddenFile>(piece);
             HANDLE probe = CreateFileW(piece.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
             if (probe == INVALID_HANDLE_VALUE) return guard;
             CloseHandle(probe);
             return nullptr;
         },
         "hidden"},
#endif
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) fs::remove_all(m_out.Child(name));
        Obstacle obstacle = c.place(m_out.Child(L"Story001.txt"));
        if (!obstacle) {
            std::cout << c.name << ": this system lets the split write there\n";
            continue;
        }
        EXPECT_EQ(Split(Bytes(3000, 'a'), {SplitMode::FixedSize, 1}), kCreateFailed) << c.name;
        obstacle.reset();
        EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt"})) << c.name;
        EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"), Bytes(1024, 'a'))) << c.name;
        if (c.kept) {
            EXPECT_TRUE(SameBytes(Piece(L"Story001.txt"), *c.kept)) << c.name;
        }
    }
}

TEST_F(SplitRunTest, OverwritesExistingPieces) {
    WriteBytes(m_out.Child(L"Story000.txt"), Bytes(5000, 'z'));
    EXPECT_EQ(Split(Bytes(2048, 'a'), {SplitMode::FixedSize, 1}), kComplete);
    EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"), Bytes(1024, 'a')));
}

#ifdef _WIN32
TEST_F(SplitRunTest, StopsWhereAPieceNameReachesTheWindowsPathLimit) {
    const std::size_t stemLength = 259 - m_out.Prefix().size() - std::wstring(L"999.txt").size();
    const std::wstring source = m_books.Child(std::wstring(stemLength, L's') + L".txt");
    WriteBytes(source, Bytes(1001 * 64, 'a'));
    const SplitRequest request{source, m_out.Prefix(), {{SplitMode::CharCount, 32}}};
    EXPECT_EQ(RunSplit(m_plan, request).m_notice, kCreateFailed);
    EXPECT_EQ(Pieces().size(), 1000u);
}
#endif

// UTF-16 text with characters whose bytes text mode would wreck: 上 (0A 4E)
// and 业 (1A 4E), and a surrogate pair (U+1F4D6) to be kept whole.
Bytes Utf16Text(bool littleEndian, int repeats) {
    const std::vector<std::uint16_t> units = {0x4E0A, 0x4E1A, 0x000D, 0x000A,
                                              0xD83D, 0xDCD6, 0x0041};
    Bytes text = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (int i = 0; i < repeats; ++i) {
        for (const std::uint16_t unit : units) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            text += littleEndian ? Bytes{low, high} : Bytes{high, low};
        }
    }
    return text;
}

// A pair that straddles the first two blocks read, where a piece of 256 KiB
// would end between its halves: the rule looks across the blocks and ends
// the piece before the pair.
Bytes Utf16PairAcrossTwoBlocks() {
    Bytes source = "\xFF\xFE" + Bytes(kSourceBlockSize + 4000, 'a');
    for (std::size_t unit = 3; unit < source.size(); unit += 2) source[unit] = '\0';
    source.replace(kSourceBlockSize - 2, 4, "\x3D\xD8\xD6\xDC");
    return source;
}

// UTF-16 is cut between whole characters: every piece opens with the mark,
// holds whole units and ends outside a surrogate pair, and the pieces, each
// mark after the first left out, join back to the source.
TEST_F(SplitRunTest, Utf16PiecesRepeatTheMarkAndJoinBackToTheSource) {
    struct Case {
        const char* name;
        Bytes source;
        ModeValue mode;
        Sizes sizes{};          // each piece's size, where the case fixes them
        std::size_t count = 0;  // the pieces, where the case fixes how many
        std::size_t most = 0;   // the most bytes a piece may hold, where bounded
    };
    const Case cases[] = {
        {.name = "LE in 7 parts",
         .source = Utf16Text(true, 1000),
         .mode = {SplitMode::EqualParts, 7}},
        {.name = "LE by 5 characters",
         .source = Utf16Text(true, 1000),
         .mode = {SplitMode::CharCount, 5}},
        {.name = "LE by 1 KiB", .source = Utf16Text(true, 1000), .mode = {SplitMode::FixedSize, 1}},
        {.name = "BE in 7 parts",
         .source = Utf16Text(false, 1000),
         .mode = {SplitMode::EqualParts, 7}},
        {.name = "BE by 5 characters",
         .source = Utf16Text(false, 1000),
         .mode = {SplitMode::CharCount, 5}},
        {.name = "BE by 1 KiB",
         .source = Utf16Text(false, 1000),
         .mode = {SplitMode::FixedSize, 1}},
        // Pieces of three characters of text full of surrogate pairs: each
        // gives up at most a pair to the next, and the last is no larger
        // than a piece (the mark and one piece).
        {.name = "LE by 3 characters",
         .source = Utf16Text(true, 3000),
         .mode = {SplitMode::CharCount, 3},
         .most = 2 + 6},
        {.name = "a pair across two blocks",
         .source = Utf16PairAcrossTwoBlocks(),
         .mode = {SplitMode::FixedSize, kSourceBlockSize / 1024},
         // The first piece ends before the pair; the second is the mark,
         // the pair and the 4000 bytes after it.
         .sizes = {kSourceBlockSize - 2, 2 + 4 + 4000}},
        // 14002 bytes, shared at whole characters.
        {.name = "BE in 9 parts",
         .source = Utf16Text(false, 1000),
         .mode = {SplitMode::EqualParts, 9},
         .count = 9},
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        ASSERT_EQ(Split(c.source, c.mode), kComplete) << c.name;
        const bool littleEndian = c.source[0] == '\xFF';
        const Bytes mark = c.source.substr(0, 2);
        Bytes joined;
        Sizes sizes;
        for (const std::wstring& name : Pieces()) {
            const Bytes piece = Piece(name);
            ASSERT_EQ(piece.substr(0, 2), mark) << c.name << ": every piece opens as UTF-16";
            EXPECT_EQ(piece.size() % 2, 0u) << c.name;
            const auto lastHigh =
                static_cast<unsigned char>(piece[piece.size() - (littleEndian ? 1 : 2)]);
            EXPECT_NE(lastHigh & 0xFC, 0xD8) << c.name << ": no piece ends inside a surrogate pair";
            if (c.most > 0) {
                EXPECT_LE(piece.size(), c.most) << c.name;
            }
            sizes.push_back(piece.size());
            joined += name == L"Story000.txt" ? piece : piece.substr(2);
        }
        EXPECT_TRUE(SameBytes(joined, c.source)) << c.name;
        if (!c.sizes.empty()) {
            EXPECT_EQ(sizes, c.sizes) << c.name;
        }
        if (c.count > 0) {
            EXPECT_EQ(sizes.size(), c.count) << c.name;
        }
    }
}

TEST_F(SplitRunTest, KeepsAUtf16SurrogatePairWholeEvenInOneUnitPieces) {
    const Bytes source("\xFF\xFE\x3D\xD8\xD6\xDC\x41\x00", 8);
    EXPECT_EQ(Split(source, {SplitMode::EqualParts, 4}), kComplete);
    EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt", L"Story002.txt"}));
    EXPECT_TRUE(SameBytes(Piece(L"Story001.txt"), Bytes("\xFF\xFE\x3D\xD8\xD6\xDC", 6)));
    EXPECT_TRUE(SameBytes(Piece(L"Story002.txt"), Bytes("\xFF\xFE\x41\x00", 4)));
}

// The command-line tool's byte cut ends its first piece past the mark and a
// unit of text, however small the pieces; the dialog's cuts at the count.
TEST_F(SplitRunTest, TheCommandLinesByteCutWritesNoPieceOfTheMarkAlone) {
    const Bytes utf8 =
        "\xEF\xBB\xBF"
        "abcdef";
    const Bytes utf16(
        "\xFF\xFE"
        "A\0B\0C\0",
        8);
    const Bytes pair(
        "\xFF\xFE\x3D\xD8\xD6\xDC"
        "A\0",
        8);
    struct Case {
        const char* name;
        Bytes source;
        ModeValue mode;
        bool markWithText;
        std::vector<Bytes> pieces;
    };
    const Case cases[] = {
        {"UTF-8 in 3 parts",
         utf8,
         {SplitMode::EqualParts, 3},
         true,
         {"\xEF\xBB\xBF"
          "a",
          "\xEF\xBB\xBF"
          "bcd",
          "\xEF\xBB\xBF"
          "ef"}},
        // Parts of one byte: the first takes the mark and "a", and six
        // pieces are all the text makes.
        {"UTF-8 in 9 parts",
         utf8,
         {SplitMode::EqualParts, 9},
         true,
         {"\xEF\xBB\xBF"
          "a",
          "\xEF\xBB\xBF"
          "b",
          "\xEF\xBB\xBF"
          "c",
          "\xEF\xBB\xBF"
          "d",
          "\xEF\xBB\xBF"
          "e",
          "\xEF\xBB\xBF"
          "f"}},
        {"UTF-8 by one character",
         utf8,
         {SplitMode::CharCount, 1},
         true,
         {"\xEF\xBB\xBF"
          "a",
          "\xEF\xBB\xBF"
          "bc",
          "\xEF\xBB\xBF"
          "de",
          "\xEF\xBB\xBF"
          "f"}},
        {"UTF-16 in 4 parts",
         utf16,
         {SplitMode::EqualParts, 4},
         true,
         {Bytes("\xFF\xFE"
                "A\0",
                4),
          Bytes("\xFF\xFE"
                "B\0",
                4),
          Bytes("\xFF\xFE"
                "C\0",
                4)}},
        {"UTF-16, a pair after the mark",
         pair,
         {SplitMode::EqualParts, 4},
         true,
         {Bytes("\xFF\xFE\x3D\xD8\xD6\xDC", 6), Bytes("\xFF\xFE"
                                                      "A\0",
                                                      4)}},
        // Pieces larger than the mark are cut as before.
        {"UTF-8 in 2 parts",
         utf8,
         {SplitMode::EqualParts, 2},
         true,
         {"\xEF\xBB\xBF"
          "a",
          "\xEF\xBB\xBF"
          "bcdef"}},
        {"the dialog's, in 3 parts",
         utf8,
         {SplitMode::EqualParts, 3},
         false,
         {"\xEF\xBB\xBF",
          "\xEF\xBB\xBF"
          "abc",
          "\xEF\xBB\xBF"
          "def"}},
        {"the dialog's, UTF-16 in 4 parts",
         utf16,
         {SplitMode::EqualParts, 4},
         false,
         {Bytes("\xFF\xFE", 2),
          Bytes("\xFF\xFE"
                "A\0",
                4),
          Bytes("\xFF\xFE"
                "B\0",
                4),
          Bytes("\xFF\xFE"
                "C\0",
                4)}},
    };
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        WriteBytes(m_source, c.source);
        SplitRequest request = Request(c.mode);
        request.m_bMarkWithText = c.markWithText;
        ASSERT_EQ(RunSplit(m_plan, request).m_notice, kComplete) << c.name;
        std::vector<Bytes> pieces;
        for (const std::wstring& name : Pieces()) pieces.push_back(Piece(name));
        EXPECT_EQ(pieces, c.pieces) << c.name;
    }
}

TEST_F(SplitRunTest, RepeatsTheUtf8MarkAndTranslatesUtf8Text) {
    const Bytes mark = "\xEF\xBB\xBF";
    const Bytes source = mark + RepeatLines("\xE4\xB8\x8A\xE4\xB8\x9A", "\r\n", 400);
    EXPECT_EQ(Split(source, {SplitMode::FixedSize, 1}), kComplete);
    Bytes joined;
    for (const std::wstring& name : Pieces()) {
        const Bytes piece = Piece(name);
        EXPECT_EQ(piece.substr(0, 3), mark);
        joined += name == L"Story000.txt" ? piece : piece.substr(3);
    }
    EXPECT_TRUE(SameBytes(joined, source));
}

// ---- failures of the file layer in the middle of a split ----

class SplitFailureTest : public SplitRunTest {
protected:
    // Pieces of 1.5 MiB, each taking more than one block of the source.
    static constexpr std::int32_t kPieceKilobytes = 1536;
    static constexpr std::uint64_t kPieceBytes = kPieceKilobytes * 1024;
    Bytes m_text = Bytes(4 * 1024 * 1024, 'q');
    FaultyFileSystem m_system;
};

TEST_F(SplitFailureTest, AReadFailureLeavesEarlierPiecesComplete) {
    WriteBytes(m_source, m_text);
    ScopedFileSystem seam(m_system);
    // The read that takes the source past 3 MiB - 1000 bytes fails. Read in
    // blocks of at most 1.5 MiB - 1000 bytes, that read starts after the
    // first piece's text: it is inside piece 001, whatever the block size.
    static_assert(kSourceBlockSize <= kPieceBytes - 1000);
    m_system.FailBeyond(Call::Read, 2 * kPieceBytes - 1000);
    try {
        RunSplit(m_plan, Request({SplitMode::FixedSize, kPieceKilobytes}));
        ADD_FAILURE() << "nothing was raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_nCause, FileErrorCause::Unspecified);
        EXPECT_EQ(std::filesystem::path(error.m_strPath), std::filesystem::path(m_source));
    }
    EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"), Bytes(kPieceBytes, 'q')));
    TextReadStream again;
    EXPECT_TRUE(again.Open(m_source)) << "the source was closed";
}

// A split by chapters reads the source on a thread of its own: a read that
// fails there ends the split on its own thread as any other does.
TEST_F(SplitFailureTest, AReadFailureWhileChaptersAreFoundAheadEndsTheSplit) {
    Bytes book;
    for (int chapter = 1; chapter <= 4; ++chapter) {
        book +=
            "第" + std::to_string(chapter) + "章 雨\n" + RepeatLines(Bytes(99, 'q'), "\n", 10000);
    }
    WriteBytes(m_source, book);
    ScopedFileSystem seam(m_system);
    m_system.FailBeyond(Call::Read, 2 * 1000 * 1000 + 500 * 1000);
    SplitRequest request = Request({SplitMode::Chapters, 1});
    request.m_nCutAt = CutAt::Chapter;
    request.m_encoding = TextEncoding::Utf8;
    try {
        RunSplit(m_plan, request);
        ADD_FAILURE() << "nothing was raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_nCause, FileErrorCause::Unspecified);
        EXPECT_EQ(std::filesystem::path(error.m_strPath), std::filesystem::path(m_source));
    }
    EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"),
                          ModelWriteTranslation(book.substr(0, book.find("第2章")))));
    TextReadStream again;
    EXPECT_TRUE(again.Open(m_source)) << "the source was closed";
}

TEST_F(SplitFailureTest, AWriteOrCloseFailureNamesThePiece) {
    struct Case {
        Call failing;
        FileErrorCause cause;
        bool laterPieceExists;
    };
    const Case cases[] = {{Call::Write, FileErrorCause::Unspecified, false},
                          {Call::Close, FileErrorCause::DiskFull, false},
                          {Call::Write, FileErrorCause::Unspecified, true}};
    for (const Case& c : cases) {
        for (const std::wstring& name : Pieces()) std::filesystem::remove(m_out.Child(name));
        if (c.laterPieceExists) WriteBytes(m_out.Child(L"Story002.txt"), "older");
        WriteBytes(m_source, m_text);
        ScopedFileSystem seam(m_system);
        if (c.failing == Call::Write) {
            m_system.FailBeyond(Call::Write, kPieceBytes + 1000);
        } else {
            m_system.FailOn(Call::Close, 2);
        }
        try {
            RunSplit(m_plan, Request({SplitMode::FixedSize, kPieceKilobytes}));
            ADD_FAILURE() << "nothing was raised";
        } catch (const FileError& error) {
            EXPECT_EQ(error.m_nCause, c.cause);
            EXPECT_EQ(std::filesystem::path(error.m_strPath).filename(), "Story001.txt");
        }
        EXPECT_TRUE(SameBytes(Piece(L"Story000.txt"), Bytes(kPieceBytes, 'q')));
        // Nothing is left of the pieces after the failing one.
        if (c.laterPieceExists) {
            EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt", L"Story002.txt"}));
            EXPECT_TRUE(SameBytes(Piece(L"Story002.txt"), "older"));
        } else {
            EXPECT_EQ(Pieces(), (Names{L"Story000.txt", L"Story001.txt"}));
        }
    }
}

}  // namespace
}  // namespace quillan
