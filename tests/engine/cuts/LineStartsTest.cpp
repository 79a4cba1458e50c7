/*
 * Runs the check made on a line's first characters, which lets a reader pass prose without reading
 * it through. PlainLinesOf sends a whole block, in one of several encodings, through
 * LineFeedScanner and then LineStarts, and gets back how many lines were passed and the byte where
 * they end. LookOf asks the same class about one UTF-8 line, so the reasons for stopping can be
 * tested apart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "LineStarts.h"
#include "TextConverter.h"

namespace quillan {
namespace {

const auto* Bytes(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// The plain lines from the start of a block in `encoding`.
PlainLines PlainLinesOf(TextEncoding encoding, std::string_view block) {
    // UTF-8 needs no converter, so the pointer stays null. CodePoints gets a raw pointer, which is
    // why the owner is declared first and destroyed last.
    const std::unique_ptr<TextConverter> toUtf8 =
        encoding == TextEncoding::Utf8 ? nullptr
                                       : TextConverter::Open(encoding, PieceEncoding::Utf8);
    CodePoints codePoints(encoding, toUtf8.get());
    LineStarts starts(encoding, codePoints);
    LineFeedScanner lineFeeds;
    lineFeeds.Mark(Bytes(block), block.size());
    return starts.PlainLinesFrom(lineFeeds, Bytes(block), 0, block.size());
}

LineLook LookOf(std::string_view line, bool truncated = false) {
    CodePoints codePoints(TextEncoding::Utf8, nullptr);
    LineStarts starts(TextEncoding::Utf8, codePoints);
    return starts.LookAt(line, 0, truncated);
}

TEST(LineStarts, PassesThePlainLinesUpToOneThatMayBeAHeading) {
    const std::string plain = "　　天色暗了下来。\n他说：“走吧。”\n二人走了。\n";
    // The end is a byte offset: the place where the heading's own line begins.
    const PlainLines lines = PlainLinesOf(TextEncoding::Utf8, plain + "第一章 归来\n正文。\n");
    EXPECT_EQ(lines.count, 3u);
    EXPECT_EQ(lines.end, plain.size());
}

TEST(LineStarts, StopsAtABlankLineAndAtACountThatGoesOn) {
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说。\n\n他说。\n").count, 1u);
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说。\n　　\n").count, 1u);
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说。\n二十四章\n").count, 1u);
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说。\n12回\n").count, 1u);
}

TEST(LineStarts, TellsALineOfAnotherEncodingByItsFirstCharacter) {
    // 天色 and 第一章 in GB18030 and in Big5.
    const std::string gb = "\xCC\xEC\xC9\xAB\n\xB5\xDA\xD2\xBB\xD5\xC2\n";
    // Two double-byte characters and a line feed make five bytes, so the passed part ends at 5.
    EXPECT_EQ(PlainLinesOf(TextEncoding::Gb18030, gb).count, 1u);
    EXPECT_EQ(PlainLinesOf(TextEncoding::Gb18030, gb).end, 5u);
    const std::string big5 = "\xA4\xD1\xA6\xE2\n\xB2\xC4\xA4\x40\xB3\xB9\n";
    EXPECT_EQ(PlainLinesOf(TextEncoding::Big5, big5).count, 1u);
    // Indented with ideographic spaces, as novels are.
    EXPECT_EQ(PlainLinesOf(TextEncoding::Gb18030, "\xA1\xA1\xA1\xA1" + gb).count, 1u);
}

TEST(LineStarts, LeavesALineTheBlockCutsShortToTheReader) {
    // The last line has no line feed yet, so it is not counted even though it looks plain.
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说。\n他说").count, 1u);
    EXPECT_EQ(PlainLinesOf(TextEncoding::Utf8, "他说").count, 0u);
}

TEST(LineStarts, LooksAtALinesFirstCharacters) {
    EXPECT_TRUE(LookOf("").blank);
    EXPECT_TRUE(LookOf(" \t　\r").blank);
    // The same spaces, cut short, are not blank: text may follow them.
    EXPECT_FALSE(LookOf("   ", true).blank);
    EXPECT_TRUE(LookOf("第一章 归来").mayBeHeading);
    EXPECT_TRUE(LookOf("　　第一章").mayBeHeading);
    EXPECT_TRUE(LookOf("【第一章】").mayBeHeading);
    EXPECT_TRUE(LookOf("《》目录 第一回").mayBeHeading);
    EXPECT_TRUE(LookOf("二十四章 夜雨").mayBeHeading);
    EXPECT_TRUE(LookOf("12回").mayBeHeading);
    const LineLook prose = LookOf("他说。");
    EXPECT_FALSE(prose.blank);
    EXPECT_FALSE(prose.mayBeHeading);
    EXPECT_FALSE(LookOf("二十四个人").mayBeHeading);
    EXPECT_FALSE(LookOf("     第一章").mayBeHeading);  // more indent than a heading has
    EXPECT_FALSE(LookOf(" 《书名》").mayBeHeading);    // junk only at the line's start
}

}  // namespace
}  // namespace quillan
