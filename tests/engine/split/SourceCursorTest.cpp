// The cursor maps the source as stored to its text: a piece cut anywhere,
// even between the CR and the LF of a pair that straddles two blocks, holds
// exactly its text.
#include <gtest/gtest.h>

#include <variant>

#include "CutDriver.h"
#include "RecordingFinders.h"
#include "SameBytes.h"
#include "SourceCursor.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::ModelReadTranslation;
using testing::ModelWriteTranslation;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The first block holds kSourceBlockSize - 1 bytes, so that the LF of a pair
// it would cut still fits; here a pair starts at its last byte.
Bytes PairAcrossTheFirstBlocks(const Bytes& lineEnd) {
    const std::size_t edge = kSourceBlockSize - 1;
    Bytes source;
    for (int line = 0; source.size() < 2 * kSourceBlockSize; ++line) {
        source += Bytes(static_cast<std::size_t>(line % 70), static_cast<char>('a' + line % 26));
        source += lineEnd;
    }
    return source.replace(edge - 1, 3, "x\r\n");
}

// Hands the text of one piece to an open stream, and closes it at the end.
class StreamPiece final : public PieceWriter {
public:
    explicit StreamPiece(TextWriteStream& stream) : m_stream(stream) {}
    bool Begin(const PieceStart& /*piece*/) override { return true; }
    void Write(const TextStretch& text) override {
        if (text.crLf) {
            m_stream.WriteStored(text.bytes, text.count, text.text);
        } else {
            m_stream.Write(text.bytes, text.text);
        }
    }
    void End(const TextStretch& last) override {
        Write(last);
        m_stream.Close();
    }

private:
    TextWriteStream& m_stream;
};

class SourceCursorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_stream.Open(m_source)); }

    Bytes m_bytes = PairAcrossTheFirstBlocks("\r\n");
    Bytes m_text = ModelReadTranslation(m_bytes);
    TempFolder m_folder;
    std::wstring m_source = [this] {
        const std::wstring path = m_folder.Child(L"source.txt");
        WriteBytes(path, m_bytes);
        return path;
    }();
    TextReadStream m_stream;
};

TEST_F(SourceCursorTest, APieceCutAnywhereAroundThePairHoldsExactlyItsText) {
    const std::uint64_t edge = ModelReadTranslation(m_bytes.substr(0, kSourceBlockSize)).size() - 1;
    for (std::uint64_t cut = edge - 2; cut <= edge + 2; ++cut) {
        ASSERT_TRUE(m_stream.IsOpen());
        m_stream.Rewind();
        ReadBlocks blocks(m_stream, true);
        SourceCursor cursor(blocks);
        TextWriteStream piece;
        StreamPiece writer(piece);
        for (const wchar_t* name : {L"first.txt", L"second.txt"}) {
            ASSERT_TRUE(cursor.HasText());
            ASSERT_TRUE(piece.Open(m_folder.Child(name)));
            cursor.CopyTo(name == std::wstring(L"first.txt") ? cut : UINT64_MAX, writer, true);
        }
        EXPECT_FALSE(cursor.HasText());
        EXPECT_TRUE(SameBytes(ReadBytes(m_folder.Child(L"first.txt")),
                              ModelWriteTranslation(m_text.substr(0, cut))))
            << "cut at " << cut;
        EXPECT_TRUE(SameBytes(ReadBytes(m_folder.Child(L"second.txt")),
                              ModelWriteTranslation(m_text.substr(cut))))
            << "cut at " << cut;
    }
}

// A block with lone LFs is held expanded, a CR before each LF; the pieces
// cut from it are the same as from stored blocks.
TEST(SourceCursorOfLoneLineFeeds, CutsTheTextLikeAnyOther) {
    TempFolder folder;
    const Bytes source = PairAcrossTheFirstBlocks("\n") + "\r\r\nlast";
    const Bytes text = ModelReadTranslation(source);
    WriteBytes(folder.Child(L"source.txt"), source);
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(folder.Child(L"source.txt")));
    ReadBlocks blocks(stream, true);
    SourceCursor cursor(blocks);
    ASSERT_TRUE(cursor.HasText());
    TextWriteStream piece;
    StreamPiece writer(piece);
    const std::uint64_t cuts[] = {
        1, 4999, kSourceBlockSize - 3, kSourceBlockSize + 1, text.size() - 3, UINT64_MAX};
    std::uint64_t start = 0;
    for (const std::uint64_t cut : cuts) {
        ASSERT_TRUE(piece.Open(folder.Child(L"piece.txt")));
        cursor.CopyTo(cut, writer, true);
        EXPECT_TRUE(SameBytes(ReadBytes(folder.Child(L"piece.txt")),
                              ModelWriteTranslation(text.substr(start, cut - start))))
            << "piece ending at " << cut;
        start = cut;
    }
    EXPECT_FALSE(cursor.HasText());
}

// Counts the blocks a pass tells of, and the most of the whole it says was read.
class ReadCounter final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* read = std::get_if<events::SourceRead>(&event)) {
            ++blocks;
            EXPECT_LE(read->done, read->total);
        }
    }
    int blocks = 0;
};

TEST_F(SourceCursorTest, MeasuringTheTextReadsItAllAndGoesBackToTheStart) {
    ReadCounter counter;
    Progress progress(&counter, m_stream.GetLength());
    TextLengthFinder length;
    RecordPass({m_stream, true, kHeldTextBudget, progress}, length);
    EXPECT_EQ(length.Length(), m_text.size());
    EXPECT_GE(counter.blocks, 2);
    ReadBlocks blocks(m_stream, true);
    SourceCursor cursor(blocks);
    TextWriteStream piece;
    StreamPiece writer(piece);
    ASSERT_TRUE(cursor.HasText());
    ASSERT_TRUE(piece.Open(m_folder.Child(L"whole.txt")));
    cursor.CopyTo(UINT64_MAX, writer, true);
    EXPECT_TRUE(SameBytes(ReadBytes(m_folder.Child(L"whole.txt")), ModelWriteTranslation(m_text)));
}

}  // namespace
}  // namespace quillan
