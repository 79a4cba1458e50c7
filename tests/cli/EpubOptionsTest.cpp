// The EPUB options: --format, --title, --author, --language and --cover,
// what they refuse, and the EPUB books' dry run.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::Channel;
using testing::RecordingSink;

TEST(ParseCommandLine, ReadsTheEpubOptions) {
    const ParsedCommandLine whole =
        ParseCommandLine({L"--format=epub", L"--title=长夜", L"--author=李四", L"--language=zh-TW",
                          L"--cover=c.jpg", L"b.txt", L"out/"});
    ASSERT_TRUE(whole.options.has_value()) << Utf8FromWide(whole.error);
    EXPECT_EQ(whole.options->format, PieceFormat::Epub);
    // No --chapters or --size was given, so the whole book goes into one EPUB. The checks after
    // this show what --format=epub sets by itself: chapter mode, cuts at chapters and UTF-8
    // pieces.
    EXPECT_TRUE(whole.options->epub.wholeBook);
    EXPECT_EQ(whole.options->mode.m_nMode, SplitMode::Chapters);
    EXPECT_EQ(whole.options->cutAt, CutAt::Chapter);
    EXPECT_EQ(whole.options->pieceEncoding, PieceEncoding::Utf8);
    EXPECT_EQ(whole.options->epub.title, std::optional<std::string>("长夜"));
    EXPECT_EQ(whole.options->epub.author, std::optional<std::string>("李四"));
    EXPECT_EQ(whole.options->epub.language, std::optional<std::string>("zh-TW"));
    EXPECT_EQ(whole.options->epub.coverPath, std::optional<std::wstring>(L"c.jpg"));

    // --chapters turns the whole book into several, and the format is given here as a separate
    // argument instead of after an equals sign.
    const ParsedCommandLine perChapters =
        ParseCommandLine({L"--chapters=50", L"--format", L"epub", L"b.txt"});
    ASSERT_TRUE(perChapters.options.has_value());
    EXPECT_FALSE(perChapters.options->epub.wholeBook);
    EXPECT_EQ(perChapters.options->mode.m_nValue, 50);

    // A size is allowed only together with --cut=chapter. The same --size=400 without it is among
    // the refusals below.
    const ParsedCommandLine sized =
        ParseCommandLine({L"--format=epub", L"--size=400", L"--cut=chapter", L"b.txt"});
    ASSERT_TRUE(sized.options.has_value());
    EXPECT_EQ(sized.options->cutAt, CutAt::Chapter);

    const ParsedCommandLine text = ParseCommandLine({L"--format=txt", L"b.txt"});
    ASSERT_TRUE(text.options.has_value());
    EXPECT_EQ(text.options->format, PieceFormat::Text);
}

#ifndef _WIN32
// A byte that is no UTF-8, as the command line's text holds it: an escaped
// byte. Windows hands the program UTF-16, whose stray halves become U+FFFD.
const wchar_t kNotUtf8[] = {wchar_t(0xDCFF), 0};
#endif

TEST(ParseCommandLine, TakesTheLanguageTagsEpubcheckTakes) {
    // Covers the shapes a tag can take: language alone, with script, region or variant, with a
    // private part after x, wholly private, and the old registered form starting with i. Each is
    // kept exactly as typed.
    for (const wchar_t* tag : {L"zh", L"zh-CN", L"zh-Hant-TW", L"en-US", L"yue-HK", L"sr-Latn-RS",
                               L"de-CH-1901", L"en-US-x-twain", L"x-private", L"i-klingon"}) {
        const ParsedCommandLine parsed =
            ParseCommandLine({L"--format=epub", std::wstring(L"--language=") + tag, L"b.txt"});
        ASSERT_TRUE(parsed.options.has_value()) << Utf8FromWide(tag) << Utf8FromWide(parsed.error);
        EXPECT_EQ(parsed.options->epub.language, std::optional<std::string>(Utf8FromWide(tag)));
    }
}

TEST(ParseCommandLine, RefusesEpubsOfAnythingButWholeChapters) {
    struct Refusal {
        std::vector<std::wstring> arguments;
        std::wstring names;  // what the error must say
    };
    // Some values need care. U+3000 is the ideographic space, so a title of it and a tab is blank
    // and counts as missing, like an empty one. The author a, 1F, b is written as two literals
    // because a hex escape takes every hex digit after it, and \x1Fb would be a single character.
    const Refusal refusals[] = {
        {{L"--format=epub", L"--size=400", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--parts=3", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--chars=9", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--cut=byte", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--size=9", L"--cut=char", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--cut=line", L"b.txt"}, L"an EPUB holds whole chapters"},
        {{L"--format=epub", L"--to=gbk", L"b.txt"}, L"--format=epub and --to"},
        {{L"--format=pdf", L"b.txt"}, L"--format takes txt or epub"},
        {{L"--title=T", L"b.txt"}, L"--title tells an EPUB book of itself"},
        {{L"--format=txt", L"--cover=c.png", L"b.txt"}, L"--cover tells an EPUB"},
        {{L"--format=epub", L"--language=zh CN", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--author=", L"b.txt"}, L"--author needs a value"},
        {{L"--format=epub", L"--author= ", L"b.txt"}, L"--author needs a value"},
        {{L"--format=epub", L"--title=\u3000\t", L"b.txt"}, L"--title needs a value"},
        {{L"--format=epub", L"--title=\x01", L"b.txt"}, L"--title takes UTF-8 text"},
        {{L"--format=epub",
          L"--author=a\x1F"
          L"b",
          L"b.txt"},
         L"--author takes UTF-8 text"},
#ifndef _WIN32
        {{L"--format=epub", std::wstring(L"--title=") + kNotUtf8, L"b.txt"},
         L"--title takes UTF-8 text"},
#endif
        {{L"--format=epub", L"--language=123", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--language=a--b", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--language=abcdefghijklmnop", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--language=zh-", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--language=en-a", L"b.txt"}, L"language tag"},
        {{L"--format=epub", L"--language=x", L"b.txt"}, L"language tag"},
        {{L"--list-chapters", L"--format=epub", L"b.txt"}, L"--list-chapters and --format"},
        {{L"--list-chapters", L"--title=T", L"b.txt"}, L"--list-chapters and --title"},
    };
    // Each row needs at least two arguments, since the failure message joins the first two.
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value())
            << Utf8FromWide(refusal.arguments[0] + L" " + refusal.arguments[1]);
        EXPECT_NE(parsed.error.find(refusal.names), std::wstring::npos)
            << Utf8FromWide(parsed.error);
    }
    // The rows above only test parsing. This one goes through RunCommand to show that a refused
    // command line ends with the usage status, not with that of a failed run.
    std::vector<std::wstring> arguments{L"--format=epub", L"--cut=line", L"b.txt"};
    RecordingSink out{false, Channel::Out};
    RecordingSink err{false, Channel::Err};
    EXPECT_EQ(RunCommand(arguments, out, err), kExitUsage);
}

// The tests below take their source path, folders, sinks and Run from BookCommandTest.
class EpubOptionsTest : public testing::BookCommandTest {};

// A title line, a volume heading and two chapters. The volume heading comes before the first
// chapter only, so a book that starts at chapter two must find its volume further back.
const Bytes kBook =
    "风云录\r\n\r\n第一卷\r\n第一章 山雨欲来\r\n　　天色暗了。\r\n\r\n第二章 "
    "风起\r\n　　他走了。\r\n";

TEST_F(EpubOptionsTest, DryRunListsTheBooksAndTheirChaptersAndWritesNothing) {
    WriteBytes(m_source, kBook);
    // One chapter for each book, and the book has two, so two EPUBs are listed: Story000 and
    // Story001.
    ASSERT_EQ(Run({L"--dry-run", L"--format=epub", L"--chapters=1", m_source, m_pieces.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    const std::wstring prefix = m_pieces.Prefix();
    // Each book's contents, the first's opening with its title page.
    // and the second's with the volume it begins in; the front matter
    // joins the first.
    EXPECT_EQ(m_out.AllText(), prefix + L"Story000.epub\n\tStory\n\t第一卷\n\t第一章 山雨欲来\n" +
                                   prefix + L"Story001.epub\n\t第一卷\n\t第二章 风起\n");
    EXPECT_NE(m_err.AllText().find(L"dry run: 2 EPUB books"), std::wstring::npos);
    EXPECT_TRUE(m_pieces.FileNames().empty());

    // Without --chapters there is one book, so its name has no number and the volume is listed
    // once, before both chapters.
    ASSERT_EQ(Run({L"--dry-run", L"--format=epub", m_source, m_pieces.Prefix()}), kExitSuccess);
    // The whole text is compared, so m_out must hold the output of this run alone and not the
    // listing before it.
    EXPECT_EQ(m_out.AllText(),
              prefix + L"Story.epub\n\tStory\n\t第一卷\n\t第一章 山雨欲来\n\t第二章 风起\n");
    // Fails as the command would.
    EXPECT_EQ(Run({L"--dry-run", L"--format=epub", m_source, m_pieces.Prefix() + L"none/"}),
              kExitFailure);
    EXPECT_TRUE(m_pieces.FileNames().empty());
}

TEST_F(EpubOptionsTest, WritesTheBookWithTheMetadataAsked) {
    WriteBytes(m_source, kBook);
    // The cover lies outside the output folder, so the list of names below holds only what was
    // written. Its bytes include zeros, at which a plain literal would end, so the length is
    // given: 2 for the start, 9 for the comment, 13 for the frame header and 2 for the end, 26 in
    // all.
    const std::wstring cover = m_books.Child(L"cover.jpg");
    // A JPEG's start, a comment and its frame header, of 3 by 2 pixels.
    WriteBytes(cover,
               Bytes("\xFF\xD8\xFF\xFE\0\x07 jpeg\xFF\xC0\0\x0B\x08\0\x02\0\x03\x01\x01\x11\0"
                     "\xFF\xD9",
                     2 + 9 + 13 + 2));
    ASSERT_EQ(Run({L"--format=epub", L"--title=长<夜>", L"--author=李四", L"--language=en",
                   L"--cover=" + cover, m_source, m_pieces.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    // The cover goes into the book and not beside it: the EPUB is the only file written.
    EXPECT_EQ(m_pieces.FileNames(), std::vector<std::wstring>{L"Story.epub"});
    const Bytes book = ReadBytes(m_pieces.Path() / "Story.epub");
    // The package document is deflated: its names are seen in the zip's directory.
    EXPECT_NE(book.find("OEBPS/cover.jpg"), Bytes::npos);
    EXPECT_NE(book.find("jpeg"), Bytes::npos);  // the image, stored
}

// Not the dialog's notice that a file was cut: the books made.
TEST_F(EpubOptionsTest, TheLastLineNamesTheBooksWritten) {
    WriteBytes(m_source, kBook);
    const std::wstring prefix = m_pieces.Prefix();
    struct Case {
        std::vector<std::wstring> options;
        std::wstring said;
    };
    // The cases share one prefix, so the third asks for the names the second has already written
    // and must still succeed. Its expected text is empty because --quiet drops the last line as
    // well.
    const Case cases[] = {
        {{}, L"EPUB book written: " + prefix + L"Story.epub\n"},
        {{L"--chapters=1"},
         L"2 EPUB books written: " + prefix + L"Story000.epub to " + prefix + L"Story001.epub\n"},
        {{L"--chapters=1", L"--quiet"}, L""},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> arguments{L"--format=epub"};
        // The case's options are put between the format and the two paths, so the source and the
        // prefix stay last and in that order.
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {m_source, prefix});
        ASSERT_EQ(Run(arguments), kExitSuccess) << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(m_out.AllText(), c.said);
    }
}

TEST_F(EpubOptionsTest, VerticalTextAndTheReadersStyleSheetAndOneThatIsMissing) {
    WriteBytes(m_source, kBook);
    const std::wstring css = m_books.Child(L"mine.css");
    WriteBytes(css, "p { margin: 0; }\n");
    ASSERT_EQ(Run({L"--format=epub", L"--vertical", L"--css=" + css, m_source, m_pieces.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    EXPECT_EQ(m_pieces.FileNames(), std::vector<std::wstring>{L"Story.epub"});
    const std::wstring missing = m_books.Child(L"none.css");
    // Neither the style sheet nor the folder x/ exists. The message looked for is the one about
    // the style sheet, so the missing folder must not hide it.
    EXPECT_EQ(Run({L"--format=epub", L"--css=" + missing, m_source, m_pieces.Prefix() + L"x/"}),
              kExitFailure);
    // The text ends at the colon before the system's reason, whose wording differs between
    // platforms and languages.
    EXPECT_NE(m_err.AllText().find(L"\nThe style sheet cannot be read: " + missing + L"\n" +
                                   L"quillan: " + missing + L": "),
              std::wstring::npos)
        << Utf8FromWide(m_err.AllText());
    // Only an EPUB is set vertically.
    EXPECT_EQ(Run({L"--vertical", m_source, m_pieces.Prefix()}), kExitUsage);
    EXPECT_NE(m_err.AllText().find(L"--vertical"), std::wstring::npos);
}

TEST_F(EpubOptionsTest, ABookWithoutHeadingsIsOneBookAndTheWarningNamesHeading) {
    WriteBytes(m_source, "no heading\r\nat all\r\n");
    // A book without headings is no error. The run succeeds with a single chapter, and the warning
    // on standard error points to --heading as the way to have headings found.
    ASSERT_EQ(Run({L"--format=epub", m_source, m_pieces.Prefix()}), kExitSuccess);
    EXPECT_NE(m_err.AllText().find(L"one chapter named after the book"), std::wstring::npos);
    EXPECT_NE(m_err.AllText().find(L"--heading"), std::wstring::npos);
    EXPECT_EQ(m_pieces.FileNames(), std::vector<std::wstring>{L"Story.epub"});
}

}  // namespace
}  // namespace quillan::cli
