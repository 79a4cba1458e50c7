/*
 * Checks how a reader's ticks and titles over a book's chapter rows become a table of contents,
 * and how that table survives as text. ChapterEdits turns its rows into entries, TocText writes
 * them, ReadToc gives back either the entries or the file line of the first fault, and ApplyToc
 * lays entries over the rows again. Rows are addressed by index in the edits but by the book's
 * line number in the table, which is what ties the two together. The last test holds the same text
 * against the command line's listing.
 */
#include <gtest/gtest.h>

#include "ChapterEdits.h"
#include "CliDoubles.h"
#include "CommandLine.h"
#include "ModelBooks.h"
#include "TableOfContents.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::model {
namespace {

using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

std::vector<ChapterRow> Rows() {
    return {{2, 0, "第一卷 春", 10, true},
            {3, 1, "第一章 风起", 30, false},
            {5, 1, "第二章 长夜", 90, false},
            {8, 0, "第二卷 秋", 150, true}};
}

TEST(ChapterEdits, TicksAndTitlesBecomeTheTableOfContents) {
    ChapterEdits edits(Rows());
    EXPECT_FALSE(edits.Edited());
    edits.Tick(0, false);
    edits.Rename(2, "  第二章\t长夜漫漫\r\n");
    edits.Rename(3, "\xE3\x80\x80");  // nothing but white space: the heading's own
    EXPECT_TRUE(edits.Edited());
    EXPECT_EQ(edits.Toc(), (std::vector<TocEntry>{
                               {3, "第一章 风起"}, {5, "第二章\t长夜漫漫"}, {8, "第二卷 秋"}}));
    // Reverting brings back ticks as well as titles: row 0, left out above, is in the table again
    // and makes it four entries.
    edits.Revert();
    EXPECT_FALSE(edits.Edited());
    EXPECT_EQ(edits.Toc().size(), 4u);
}

TEST(ChapterEdits, ATableOfContentsReadBackGivesTheSameEdits) {
    ChapterEdits edits(Rows());
    edits.Tick(1, false);
    edits.Rename(3, "第二卷 秋天");
    const auto read = ReadToc(TocText(edits.Toc()));
    ASSERT_TRUE(std::holds_alternative<std::vector<TocEntry>>(read));

    ChapterEdits again(Rows());
    // The result is the number of entries that found no row, so 0 means that the whole table was
    // used.
    EXPECT_EQ(again.ApplyToc(std::get<std::vector<TocEntry>>(read)), 0u);
    // Row 1 is missing from the table, so applying it must untick that row, which starts out
    // ticked, and leave its title as found.
    for (std::size_t index = 0; index < edits.Size(); ++index) {
        EXPECT_EQ(again.At(index).ticked, edits.At(index).ticked) << index;
        EXPECT_EQ(again.At(index).title, edits.At(index).title) << index;
    }
    // An entry on a line with no heading is left out, and counted.
    EXPECT_EQ(again.ApplyToc({{3, "第一章"}, {4, "不是标题"}}), 1u);
    // Applying a table replaces the ticks and does not add to them: row 1, unticked by the first
    // table, is ticked by this one, and row 0, which it does not name, loses its tick.
    EXPECT_TRUE(again.At(1).ticked);
    EXPECT_FALSE(again.At(0).ticked);
}

TEST(TableOfContents, WritesOneLineAnEntryAndReadsItBack) {
    const std::vector<TocEntry> entries = {{1, "楔子"}, {12, "第一章 风起"}, {300, "Chapter 2"}};
    const std::string text = TocText(entries);
    EXPECT_EQ(text, "1\t楔子\n12\t第一章 风起\n300\tChapter 2\n");
    const auto read = ReadToc(text);
    ASSERT_TRUE(std::holds_alternative<std::vector<TocEntry>>(read));
    EXPECT_EQ(std::get<std::vector<TocEntry>>(read), entries);
    // A title's line end cannot break the entry in two.
    EXPECT_EQ(TocText({{4, "上\r\n下"}}), "4\t上  下\n");
}

TEST(TableOfContents, ReadsWhatAnEditorMayLeave) {
    // A byte order mark, CR LF ends, a blank line and a last line without an end are all accepted.
    // Only the first tab divides an entry; a later one belongs to the title.
    const auto read = ReadToc(
        "\xEF\xBB\xBF"
        "1\t楔子\r\n\r\n12\t第一章\t风起\r\n300\t尾声");
    ASSERT_TRUE(std::holds_alternative<std::vector<TocEntry>>(read));
    EXPECT_EQ(std::get<std::vector<TocEntry>>(read),
              (std::vector<TocEntry>{{1, "楔子"}, {12, "第一章\t风起"}, {300, "尾声"}}));
}

TEST(TableOfContents, TakesEveryKindOfLineEnd) {
    struct Case {
        const char* text;
        std::size_t fileLine;  // of the entry for line 300
    };
    const Case cases[] = {
        {"1\t楔子\n12\t第一章\n300\t尾声\n", 3},     {"1\t楔子\r\n12\t第一章\r\n300\t尾声\r\n", 3},
        {"1\t楔子\r12\t第一章\r300\t尾声\r", 3},      // a CR alone
        {"1\t楔子\r\r12\t第一章\n\r\n300\t尾声", 5},  // blank lines of each kind
        {"1\t楔子\n12\t第一章\r300\t尾声\r\n", 3},    // mixed
    };
    const std::vector<TocEntry> expected = {{1, "楔子"}, {12, "第一章"}, {300, "尾声"}};
    for (const Case& c : cases) {
        const auto read = ReadToc(c.text);
        ASSERT_TRUE(std::holds_alternative<std::vector<TocEntry>>(read)) << c.text;
        const auto& entries = std::get<std::vector<TocEntry>>(read);
        EXPECT_EQ(entries, expected) << c.text;
        ASSERT_EQ(entries.size(), 3u) << c.text;
        EXPECT_EQ(entries[2].fileLine, c.fileLine) << c.text;
    }
}

TEST(TableOfContents, NamesTheFirstLineThatIsNoEntry) {
    struct Case {
        const char* text;
        std::size_t fileLine;
    };
    const Case cases[] = {
        {"1\t楔子\n第一章\n", 2},             // no line number
        {"1 楔子\n", 1},                      // no tab
        {"1\t\n", 1},                         // no title
        {"0\t楔子\n", 1},                     // lines count from 1
        {"-3\t楔子\n", 1},                    // no sign
        {"18446744073709551616\t楔子\n", 1},  // beyond 64 bits
        {"5\t甲\n5\t乙\n", 2},                // the same line twice
        {"5\t甲\n\n3\t乙\n", 3},              // going back
        {"2\t\xC0\xAF\n", 1},                 // no UTF-8
        {"2\t\xE7\xAC", 1},                   // cut inside a character
    };
    for (const Case& c : cases) {
        const auto read = ReadToc(c.text);
        ASSERT_TRUE(std::holds_alternative<TocError>(read)) << c.text;
        EXPECT_EQ(std::get<TocError>(read).fileLine, c.fileLine) << c.text;
    }
}

// The table of a book as found is what `quillan --list-chapters` prints.
TEST(TableOfContents, IsTheCommandLinesListing) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, testing::SmallBook());
    const auto surveyed = SurveyBook({path, std::nullopt, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));

    cli::testing::RecordingSink out(false, cli::testing::Channel::Out);
    cli::testing::RecordingSink err(false);
    ASSERT_EQ(cli::RunCommand({L"--list-chapters", path}, out, err), cli::kExitSuccess);
    // Edits nobody has touched tick every row, so this table is the full listing. The sink records
    // wide text, hence the conversion.
    EXPECT_EQ(WideFromUtf8(TocText(ChapterEdits(std::get<BookSurvey>(surveyed).chapters).Toc())),
              out.AllText());
}

}  // namespace
}  // namespace quillan::model
