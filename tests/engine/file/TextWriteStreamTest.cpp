/*
 * Checks the bytes that TextWriteStream leaves in a file: an LF is stored as CR LF and other bytes
 * as they are, unless StoreRawBytes was called. A test writes, closes the stream and only then
 * reads the file back, because the end of the text may wait in the stream until Close. The result
 * is compared with literals or with a byte model of the translation. Two tests look at Open
 * itself, which empties an old file but must leave one alone that another stream holds.
 */
#include <gtest/gtest.h>

#include <random>

#include "SameBytes.h"
#include "TempFolder.h"
#include "TextStream.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::ModelWriteTranslation;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;

class TextWriteStreamTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    // The rounds of a test share this path and rely on Open to empty what the round before left.
    std::wstring m_path = m_folder.Child(L"piece.txt");
};

// Writes `text` in calls whose sizes cycle through `sizes`.
void WriteInCalls(TextWriteStream& stream, const Bytes& text,
                  const std::vector<std::uint32_t>& sizes) {
    std::size_t at = 0;
    for (std::size_t call = 0; at < text.size(); ++call) {
        // The last call is cut to what is left: 300000 bytes in calls of 4096 make 73 full ones
        // and one of 992. Sizes that are all zero would never end the loop.
        const auto size = static_cast<std::uint32_t>(
            std::min<std::size_t>(sizes[call % sizes.size()], text.size() - at));
        stream.Write(text.data() + at, size);
        at += size;
    }
}

TEST_F(TextWriteStreamTest, MatchesTheByteModelHoweverTheWritesAreCut) {
    std::mt19937 random(1215);
    std::uniform_int_distribution<int> pick(0, 3);
    const char alphabet[] = {'\n', '\r', 'z', '\x1A'};
    // Past the 256 KiB translation block, with lines ending on its edges.
    Bytes text(300000, 'z');
    for (char& byte : text) byte = alphabet[pick(random)];
    // These LF stand at 131070 to 131073, on both sides of 131072, which is half of 256 KiB.
    text.replace(131070, 4, "\n\n\n\n");
    const std::vector<std::vector<std::uint32_t>> cuts = {
        {1}, {7}, {4095}, {4096}, {4097}, {8192}, {1 << 20}, {3, 4096, 5000, 1, 12289}};
    for (const auto& sizes : cuts) {
        TextWriteStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        WriteInCalls(stream, text, sizes);
        stream.Close();
        EXPECT_TRUE(SameBytes(ReadBytes(m_path), ModelWriteTranslation(text)))
            << "first cut " << sizes.front();
    }
}

TEST_F(TextWriteStreamTest, StoresEachLineFeedAsCarriageReturnLineFeed) {
    struct Case {
        Bytes written;
        Bytes stored;
    };
    // A CR already before the LF does not count, so CR LF gains a second CR. In UTF-16 text the
    // added CR is a single byte, which turns four bytes into five. 1A is stored like any other
    // byte and ends nothing.
    const Case cases[] = {
        {"\n", "\r\n"},
        {"\r\n", "\r\r\n"},
        {Bytes("A\0\0", 3), Bytes("A\0\0", 3)},
        {"\x1A", "\x1A"},
        {Bytes("\r\0\n\0", 4), Bytes("\r\0\r\n\0", 5)},
    };
    for (const Case& c : cases) {
        TextWriteStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        stream.Write(c.written.data(), static_cast<std::uint32_t>(c.written.size()));
        stream.Close();
        EXPECT_TRUE(SameBytes(ReadBytes(m_path), c.stored));
    }
}

TEST_F(TextWriteStreamTest, HandsWholeBlocksToTheFileAndKeepsTheRestUntilClose) {
    Bytes text(5000, 'a');
    // The LF stand at 0, 500 and so on to 4500: nine in the first 4096 bytes, the tenth among the
    // 904 that wait for Close.
    for (int i = 0; i < 10; ++i) text[static_cast<std::size_t>(i) * 500] = '\n';
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    stream.Write(text.data(), 5000);
    // The file is ours alone while open (on Windows not even readable), but
    // its size shows what reached it: the first 4096 bytes and their nine LF.
    EXPECT_EQ(std::filesystem::file_size(m_path), 4096u + 9u);
    stream.Close();
    EXPECT_EQ(ReadBytes(m_path).size(), 5010u);
    EXPECT_TRUE(SameBytes(ReadBytes(m_path), ModelWriteTranslation(text)));
}

TEST_F(TextWriteStreamTest, EmptiesAnExistingFileOnOpen) {
    WriteBytes(m_path, "old contents");
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    stream.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(m_path), ""));
}

TEST_F(TextWriteStreamTest, NeverEmptiesAFileThatAnotherStreamHolds) {
    WriteBytes(m_path, "held");
    TextReadStream holder;
    ASSERT_TRUE(holder.Open(m_path));
    TextWriteStream stream;
    // Open must have the file to itself before it empties it. Emptying first would destroy "held"
    // even though the call is refused.
    EXPECT_FALSE(stream.Open(m_path));
    holder.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(m_path), "held"));
}

TEST_F(TextWriteStreamTest, ReadingThenWritingKeepsWindowsLineEnds) {
    struct Case {
        Bytes source;
        Bytes piece;
    };
    // CR CR LF is read as CR LF, and writing puts the dropped CR back. A lone LF gains a CR, while
    // a lone CR passes both ways unchanged.
    const Case cases[] = {{"\n", "\r\n"}, {"\r\n", "\r\n"}, {"\r", "\r"}, {"\r\r\n", "\r\r\n"}};
    const std::wstring source = m_folder.Child(L"source.txt");
    for (const Case& c : cases) {
        WriteBytes(source, c.source);
        TextReadStream in;
        ASSERT_TRUE(in.Open(source));
        char buffer[16];
        const std::uint32_t got = in.Read(buffer, sizeof buffer);
        in.Close();
        TextWriteStream out;
        ASSERT_TRUE(out.Open(m_path));
        out.Write(buffer, got);
        out.Close();
        EXPECT_TRUE(SameBytes(ReadBytes(m_path), c.piece));
    }
}

TEST_F(TextWriteStreamTest, StoresRawBytesUnchangedWhenAsked) {
    // The byte 0A occurs twice, once as half of U+4E0A and once in the real line feed. Translation
    // would put a CR before both and make ten bytes of the eight.
    const Bytes utf16("\xFF\xFE\x0A\x4E\x1A\x4E\n\0", 8);
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // Called after Open and before the first Write, so that no byte has been translated yet.
    stream.StoreRawBytes();
    stream.Write(utf16.data(), 8);
    stream.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(m_path), utf16));
}

}  // namespace
}  // namespace quillan
