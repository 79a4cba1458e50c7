// The cleaned text as a stage of the source's stream: lines that cross the
// blocks it is read in, a line too long to clean, a second read of the
// source, and the report of each line told once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CleanedText.h"
#include "SourceBlock.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::TempFolder;
using testing::WriteBytes;

// The whole text of `stream` as the split's blocks give it.
Bytes ReadAll(TextReadStream& stream) {
    BlockBuffers buffers;
    ReadBlocks blocks(stream, true, false);
    Bytes text;
    for (SourceBlock block; (block = blocks.Next(buffers)).count != 0;) {
        text.append(reinterpret_cast<const char*>(block.bytes), block.count);
    }
    return text;
}

// Where two long texts first differ, and how long each is: gtest's own diff
// of texts of megabytes takes too long.
std::string Difference(const Bytes& got, const Bytes& wanted) {
    const auto at = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end());
    const auto offset = static_cast<std::size_t>(at.first - got.begin());
    if (offset == got.size() && got.size() == wanted.size()) return "";
    return "differ at " + std::to_string(offset) + " of " + std::to_string(got.size()) + " and " +
           std::to_string(wanted.size()) + ": " + ::testing::PrintToString(got.substr(offset, 40)) +
           " for " + ::testing::PrintToString(wanted.substr(offset, 40));
}

class CleanedTextTest : public ::testing::Test {
protected:
    void Open(const Bytes& book) {
        WriteBytes(m_folder.Child(L"book.txt"), book);
        ASSERT_TRUE(m_stream.Open(m_folder.Child(L"book.txt")));
    }

    TempFolder m_folder;
    TextReadStream m_stream;
};

TEST_F(CleanedTextTest, CleansLinesAcrossBlocksAndPassesOnALineTooLongToClean) {
    CleaningRequest request;
    request.indent = request.spaces = request.blanks = true;
    // Lines of 13 bytes do not divide a block: many cross its end.
    const int lines = 3 * static_cast<int>(kSourceBlockSize) / 13;
    const Bytes longLine(2 * LineCleaner::kLongestCleanedLine, 'x');
    Bytes book = testing::RepeatLines("  line one  ", "\r\n", lines) + "\r\n\r\n\r\n";
    book += "  " + longLine + "  \r\n" + testing::RepeatLines("\tend", "\n", 3);
    Open(book);
    CleanedText cleaned(request, TextEncoding::Utf8, true);
    m_stream.ReadThrough(&cleaned);
    const Bytes wanted = testing::RepeatLines("\u3000\u3000line one", "\n", lines) + "\n" + "  " +
                         longLine + "  \n" + testing::RepeatLines("\u3000\u3000end", "\n", 3);
    EXPECT_EQ(Difference(ReadAll(m_stream), wanted), "");
    // A second read of the source cleans it again, and reports nothing twice.
    const CleanedCounts first = cleaned.Counts();
    m_stream.Rewind();
    EXPECT_EQ(Difference(ReadAll(m_stream), wanted), "");
    EXPECT_EQ(cleaned.Counts(), first);
    const auto counted = [&](CleanRule rule) { return first[static_cast<std::size_t>(rule)]; };
    EXPECT_EQ(counted(CleanRule::Indent), static_cast<std::uint64_t>(lines) + 3);
    EXPECT_EQ(counted(CleanRule::Spaces), static_cast<std::uint64_t>(lines));
    EXPECT_EQ(counted(CleanRule::Blanks), 2u);
}

TEST_F(CleanedTextTest, TellsEachLineWithItsNumberAndText) {
    CleaningRequest request = CleaningRequest::All();
    request.tellsLines = true;
    Open("第一章 开始\n第一章 开始\nwww.example.com\n正文。\n");
    CleanedText cleaned(request, TextEncoding::Utf8, true);
    m_stream.ReadThrough(&cleaned);
    EXPECT_EQ(ReadAll(m_stream), "第一章 开始\n正文。\n");
    const std::vector<CleanedLine> notes = cleaned.TakeNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].line, 2u);
    EXPECT_EQ(notes[0].rule, CleanRule::Titles);
    EXPECT_EQ(notes[0].text, "第一章 开始");
    EXPECT_EQ(notes[1].line, 3u);
    EXPECT_EQ(notes[1].rule, CleanRule::Urls);
    EXPECT_TRUE(cleaned.TakeNotes().empty());
}

TEST(WrapWidth, IsTheWidthOfMostLinesWhenSoManyShareIt) {
    const Bytes wrapped =
        testing::RepeatLines("一二三四五六七八九十一二三四五六七八", "\n", 12) + "短句。\n";
    EXPECT_EQ(WrapWidth(wrapped, TextEncoding::Utf8), 18u);
    // Verse and lines of every width are no wrap.
    const Bytes verse = testing::RepeatLines("床前明月光，", "\n", 20);
    EXPECT_EQ(WrapWidth(verse, TextEncoding::Utf8), 0u);
    Bytes prose;
    for (int width = 16; width < 40; ++width)
        prose += Bytes(static_cast<std::size_t>(width), 'a') + "\n";
    EXPECT_EQ(WrapWidth(prose, TextEncoding::Utf8), 0u);
}

}  // namespace
}  // namespace quillan
