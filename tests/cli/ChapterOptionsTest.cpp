// The chapter options: --chapters, --cut=chapter, --name, --heading and
// --list-chapters.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChapterHeadings.h"
#include "CliDoubles.h"
#include "CommandLine.h"
#include "FaultyFileSystem.h"
#include "FileSystem.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::Channel;
using testing::RecordingSink;

// Checks the chapter options at two levels. The first two tests hand argument lists to
// ParseCommandLine and look at the options it returns, or at the error text that comes in their
// place. The later ones write a book to m_source, carry out whole commands through Run, and
// compare the exit code, the text recorded in m_out and m_err, and in one case the pieces in the
// folder of m_pieces. Run starts with empty records, so a result must be looked at before the next
// Run. The expected line numbers and byte counts follow from the books spelled out here and move
// when their text does.
TEST(ParseCommandLine, ReadsAndRefusesTheChapterOptions) {
    // No --cut is given here: --chapters=3 alone must set the cut to chapters, besides the mode
    // and its count.
    const ParsedCommandLine chapters =
        ParseCommandLine({L"--chapters=3", L"--name=title", L"--heading=^第.+章", L"b.txt"});
    // An ASSERT, since the checks below dereference options, which is empty when the parse fails.
    ASSERT_TRUE(chapters.options.has_value()) << Utf8FromWide(chapters.error);
    EXPECT_EQ(chapters.options->mode.m_nMode, SplitMode::Chapters);
    EXPECT_EQ(chapters.options->mode.m_nValue, 3);
    EXPECT_EQ(chapters.options->cutAt, CutAt::Chapter);
    EXPECT_EQ(chapters.options->naming, PieceNaming::Title);
    // The pattern comes in as wide text and is kept as UTF-8, the form in which Match is given its
    // lines below.
    EXPECT_EQ(chapters.options->headingPattern, std::optional<std::string>("^第.+章"));
    // Compiled once, here, and handed to the split as it is.
    ASSERT_NE(chapters.options->heading, nullptr);
    EXPECT_TRUE(chapters.options->heading->Match("第一章 风起"));
    // This line holds 第一章, but not at its start, so the ^ of the pattern must refuse it.
    EXPECT_FALSE(chapters.options->heading->Match("他说第一章"));

    const ParsedCommandLine listing = ParseCommandLine({L"--list-chapters", L"b.txt"});
    ASSERT_TRUE(listing.options.has_value());
    EXPECT_EQ(listing.options->action, Action::ListChapters);

    struct Refusal {
        std::vector<std::wstring> arguments;
        std::wstring names;  // what the error must name
    };
    // The empty pattern is tried in both spellings, after an equals sign and as an argument of its
    // own, since the second could be taken for a missing value or for the source. The unclosed
    // bracket must be reported with its offset in the pattern.
    const Refusal refusals[] = {
        {{L"--heading=第(", L"b.txt"}, L"offset"},
        {{L"--name=title", L"--size=10", L"b.txt"}, L"--cut=chapter"},
        {{L"--chapters=1", L"--cut=line", L"b.txt"}, L"--cut"},
        {{L"--chapters=1", L"--size=10", L"b.txt"}, L"--chapters"},
        {{L"--name=chapter", L"b.txt"}, L"index or title"},
        {{L"--list-chapters", L"b.txt", L"out/"}, L"SOURCE only"},
        {{L"--heading=", L"--chapters=1", L"b.txt"}, L"--heading needs a pattern"},
        {{L"--chapters=1", L"--heading", L"", L"b.txt"}, L"--heading needs a pattern"},
    };
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value()) << Utf8FromWide(refusal.arguments[0]);
        // The text may stand anywhere in the error, so the wording around it can change without
        // breaking a row.
        EXPECT_NE(parsed.error.find(refusal.names), std::wstring::npos)
            << Utf8FromWide(parsed.error);
    }
}

// Options that cannot mean anything together are refused, naming both.
TEST(ParseCommandLine, RefusesOptionsThatClash) {
    struct Refusal {
        std::vector<std::wstring> arguments;
        std::wstring clash;  // the start of the error
    };
    // The order of the two names belongs to the message, not to the command: -q before -v still
    // gives "--verbose and --quiet", by their long names. The --heading rows name the cut in force
    // even when none was typed: --cut=byte for a bare command, --cut=char once --to is given.
    const Refusal refusals[] = {
        {{L"--list-chapters", L"--size=10", L"b.txt"}, L"--list-chapters and --size"},
        {{L"--parts", L"3", L"--list-chapters", L"b.txt"}, L"--list-chapters and --parts"},
        {{L"--list-chapters", L"--chars=9", L"b.txt"}, L"--list-chapters and --chars"},
        {{L"--list-chapters", L"--chapters=1", L"b.txt"}, L"--list-chapters and --chapters"},
        {{L"--list-chapters", L"--cut=chapter", L"b.txt"}, L"--list-chapters and --cut"},
        {{L"--dry-run", L"--list-chapters", L"b.txt"}, L"--list-chapters and --dry-run"},
        {{L"--list-chapters", L"--to=utf-8", L"b.txt"}, L"--list-chapters and --to"},
        {{L"--list-chapters", L"--name=index", L"b.txt"}, L"--list-chapters and --name"},
        {{L"--list-chapters", L"--name=title", L"b.txt"}, L"--list-chapters and --name"},
        {{L"--list-chapters", L"b.txt", L"out/"}, L"--list-chapters and OUTPUT"},
        {{L"--verbose", L"--quiet", L"b.txt"}, L"--verbose and --quiet"},
        {{L"-q", L"--chapters=1", L"-v", L"b.txt"}, L"--verbose and --quiet"},
        // Headings matter only to a cut at them.
        {{L"--heading=^第", L"b.txt"}, L"--heading and --cut=byte"},
        {{L"--heading=^第", L"--cut=line", L"--size=5", L"b.txt"}, L"--heading and --cut=line"},
        {{L"--to=utf-8", L"--heading=^第", L"b.txt"}, L"--heading and --cut=char"},
    };
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value()) << Utf8FromWide(refusal.clash);
        // rfind with position 0 tries the very start and nowhere else, so 0 means that the error
        // begins with the clash, and npos is the failure.
        EXPECT_EQ(parsed.error.rfind(refusal.clash, 0), 0u) << Utf8FromWide(parsed.error);
    }
    // The other side of the --heading rule: a pattern is taken with each of the three options that
    // make use of headings, --cut=chapter, --list-chapters and --chapters.
    const std::vector<std::vector<std::wstring>> accepted = {
        {L"--heading=^第", L"--cut=chapter", L"--size=5", L"b.txt"},
        {L"--heading=^第", L"--list-chapters", L"--encoding=gbk", L"-v", L"b.txt"},
        {L"--dry-run", L"--heading=^第", L"--chapters=2", L"--name=title", L"-q", L"b.txt", L"o/"},
    };
    for (const auto& arguments : accepted) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_TRUE(parsed.options.has_value()) << Utf8FromWide(parsed.error);
    }
}

// Adds nothing to the base, which supplies Run, the book's path and the recorded output; it gives
// these tests a suite name of their own.
class ChapterOptionsTest : public testing::BookCommandTest {};

// The byte counts below come from this text in UTF-8, at three bytes a Chinese character or wide
// space. The title and the blank line take 9 + 2 + 2 = 13 bytes, the first chapter 24 + 23 + 2 =
// 49 with its blank line, and the second 18 + 20 = 38.
const Bytes kBook =
    "风云录\r\n\r\n第一章 山雨欲来\r\n　　天色暗了。\r\n\r\n第二章 风起\r\n　　他走了。\r\n";

TEST_F(ChapterOptionsTest, ListingDryRunAndSplitAgree) {
    WriteBytes(m_source, kBook);
    ASSERT_EQ(Run({L"--list-chapters", m_source}), kExitSuccess) << Utf8FromWide(m_err.AllText());
    // Lines are counted from 1 and blank ones count too: title, blank, heading on 3, text, blank,
    // heading on 6.
    EXPECT_EQ(m_out.AllText(), L"3\t第一章 山雨欲来\n6\t第二章 风起\n");
    EXPECT_NE(m_err.AllText().find(L"2 headings"), std::wstring::npos);

    ASSERT_EQ(Run({L"--dry-run", L"--chapters=1", L"--name=title", m_source, m_pieces.Prefix()}),
              kExitSuccess);
    const std::wstring prefix = m_pieces.Prefix();
    // Each row gives the piece's path, its size in bytes and its title, and is a write of its own.
    // The text before the first heading becomes piece 000, titled by its first line, so two
    // headings make three pieces.
    EXPECT_EQ(m_out.Texts(), (std::vector<std::wstring>{
                                 prefix + L"Story000 风云录.txt\t13\t风云录\n",
                                 prefix + L"Story001 第一章 山雨欲来.txt\t49\t第一章 山雨欲来\n",
                                 prefix + L"Story002 第二章 风起.txt\t38\t第二章 风起\n"}));

    ASSERT_EQ(Run({L"--chapters=1", L"--name=title", m_source, m_pieces.Prefix()}), kExitSuccess);
    std::vector<std::wstring> written;
    for (const auto& entry : std::filesystem::directory_iterator(m_pieces.Path())) {
#ifdef _WIN32
        written.push_back(entry.path().filename().wstring() + L"\t" +
                          std::to_wstring(entry.file_size()));
#else
        written.push_back(WideFromUtf8(entry.path().filename().string()) + L"\t" +
                          std::to_wstring(entry.file_size()));
#endif
    }
    // A directory iterator promises no order; the three-digit numbers put the pieces in book order
    // when sorted as text.
    std::sort(written.begin(), written.end());
    // The names and sizes must be the ones the dry run foretold.
    EXPECT_EQ(written, (std::vector<std::wstring>{L"Story000 风云录.txt\t13",
                                                  L"Story001 第一章 山雨欲来.txt\t49",
                                                  L"Story002 第二章 风起.txt\t38"}));
}

// A listing meets what a split meets, and ends as it does: a failed read
// with its reason, memory run out.
TEST_F(ChapterOptionsTest, AListingEndsAsTheSplitDoesOnAFailure) {
    // The loop after this lengthens the last chapter by 23-byte lines to at least 600000 bytes,
    // twice the limit given to FailBeyond, so the failure comes with much of the book still
    // unread.
    Bytes book = kBook;
    while (book.size() < 600000) book += "　　天色暗了。\r\n";
    WriteBytes(m_source, book);
    using quillan::testing::FaultyFileSystem;
    struct Case {
        const char* what;
        bool outOfMemory;
        std::wstring starts;  // the text the error begins with
    };
    const Case cases[] = {
        {"a failed read", false, L"An unknown error occurred while accessing "},
        {"memory run out", true, L"Out of memory.\n"},
    };
    for (const Case& c : cases) {
        // Index 0 holds the error of the listing and index 1 that of the split, in the order of
        // commands.
        std::wstring errors[2];
        const std::vector<std::wstring> commands[] = {
            {L"--encoding=utf-8", L"--list-chapters", m_source},
            {L"--encoding=utf-8", L"--chapters=1", m_source, m_pieces.Prefix()},
        };
        for (int command = 0; command < 2; ++command) {
            // A new system for each command, so that no fault set for one carries over to the
            // next. The seam is declared after it and is therefore destroyed first, never
            // outliving the system it was given.
            FaultyFileSystem system;
            ScopedFileSystem seam(system);
            system.FailBeyond(FaultyFileSystem::Call::Read, 300000);
            if (c.outOfMemory) system.RunOutOfMemoryOnFailingRead();
            EXPECT_EQ(Run(commands[command]), kExitFailure) << c.what;
            errors[command] = m_err.AllText();
        }
        EXPECT_EQ(errors[0].rfind(c.starts, 0), 0u) << c.what << ": " << Utf8FromWide(errors[0]);
        // The whole texts are compared, not just their beginnings: the listing may add nothing of
        // its own to the reason.
        EXPECT_EQ(errors[0], errors[1]) << c.what;
    }
}

// A pattern that every line matches makes the whole book one table of
// contents; the command says that, not that it found no heading.
TEST_F(ChapterOptionsTest, APatternThatMatchesEveryLineIsNamedAsTheCause) {
    WriteBytes(m_source, kBook);
    const std::wstring cause =
        L"the heading pattern matches every line, so none stands out as a chapter heading";
    // Splitting by a count of chapters has no other measure to fall back on, so here the cause
    // ends the command.
    EXPECT_EQ(Run({L"--chapters=1", L"--heading=.", m_source, m_pieces.Prefix()}), kExitFailure);
    EXPECT_NE(m_err.AllText().find(L"quillan: " + m_source + L": " + cause), std::wstring::npos)
        << Utf8FromWide(m_err.AllText());
    Bytes longer;
    // Forty copies of the 100-byte book make 4000 bytes.
    for (int copy = 0; copy < 40; ++copy) longer += kBook;
    const std::wstring longerSource = m_books.Child(L"Longer.txt");
    WriteBytes(longerSource, longer);
    // With --size the headings only say where to cut, so the split can go on at line ends and
    // succeed. The pattern ^ needs no character at all, where the dot above needs one; both must
    // count as matching every line.
    EXPECT_EQ(Run({L"--size=1", L"--cut=chapter", L"--heading=^", longerSource, m_pieces.Prefix()}),
              kExitSuccess);
    // Equality, so the notice must be the only thing on standard error.
    EXPECT_EQ(m_err.AllText(),
              L"quillan: " + longerSource + L": " + cause + L"; cutting at line ends instead\n");
    EXPECT_EQ(Run({L"--list-chapters", L"--heading=^", m_source}), kExitSuccess);
    // The listing succeeds but must not print each line of the book as a heading.
    EXPECT_EQ(m_out.AllText(), L"");
    EXPECT_NE(m_err.AllText().find(cause), std::wstring::npos) << Utf8FromWide(m_err.AllText());

    // A book without a heading is told as before.
    EXPECT_EQ(Run({L"--chapters=1", L"--heading=^Chapter", m_source, m_pieces.Prefix()}),
              kExitFailure);
    EXPECT_NE(m_err.AllText().find(L"no chapter headings found"), std::wstring::npos);
    // The two messages exclude each other: a pattern that matches nothing must not be blamed for
    // matching everything.
    EXPECT_EQ(m_err.AllText().find(cause), std::wstring::npos);
}

// Standard error names the heading styles the built-in rules chose, for a
// listing and a split by chapters alike; not with --quiet, nor for a pattern
// of the user's.
TEST_F(ChapterOptionsTest, SaysWhichHeadingStylesItChose) {
    Bytes book = "风云录\r\n\r\n";
    for (const char* heading : {"一 山雨欲来", "二 风起", "三 云涌", "四 天色"}) {
        book += std::string(heading) + "\r\n\r\n";
        for (int line = 0; line < 6; ++line) book += "　　天色暗了。\r\n";
    }
    book += "后记\r\n　　完了。\r\n";
    WriteBytes(m_source, book);
    // The numbered headings are named as one style with their count, 4, while 后记 stands by itself
    // without one; together they make the 5 of the listing's last line.
    const std::wstring said = L"quillan: headings: 一 title (4), 后记\n";
    ASSERT_EQ(Run({L"--list-chapters", m_source}), kExitSuccess);
    EXPECT_EQ(m_out.AllText(),
              L"3\t一 山雨欲来\n11\t二 风起\n19\t三 云涌\n27\t四 天色\n35\t后记\n");
    // Equality also fixes the order: the styles come before the count of headings.
    EXPECT_EQ(m_err.AllText(), said + L"quillan: 5 headings found\n");
    ASSERT_EQ(Run({L"--chapters=1", m_source, m_pieces.Prefix()}), kExitSuccess);
    EXPECT_NE(m_err.AllText().find(said), std::wstring::npos) << Utf8FromWide(m_err.AllText());
    ASSERT_EQ(Run({L"--quiet", L"--chapters=2", m_source, m_pieces.Prefix()}), kExitSuccess);
    EXPECT_EQ(m_err.AllText().find(L"headings:"), std::wstring::npos);
    ASSERT_EQ(Run({L"--list-chapters", L"--heading=^后记", m_source}), kExitSuccess);
    EXPECT_EQ(m_err.AllText().find(L"headings:"), std::wstring::npos);
}

// A split that cannot make a piece stops early in the book: it says why,
// and names no heading styles, whose counts would be those of the part it
// read (a split in two passes read it all, and says the same).
TEST_F(ChapterOptionsTest, AFailedSplitNamesNoHeadingCount) {
    Bytes book = "风云录\r\n\r\n";
    // A chapter is about 300 bytes, so the book comes to some 1.2 million, and the piece that
    // cannot be made is the fourth of thousands.
    for (int chapter = 1; chapter <= 4000; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 风起\r\n";
        for (int line = 0; line < 6; ++line) book += "　　天色暗了，他走了很远的路。\r\n";
    }
    WriteBytes(m_source, book);
    // The fourth piece's name is taken by a folder.
    std::filesystem::create_directory(m_pieces.Path() / "Story003.txt");
    // The same failure is reached by a count of chapters, with and without --verbose, by a size
    // and by a number of parts. The blocked name has to fit them all: even 2000 parts number their
    // fourth piece 003.
    const std::vector<std::wstring> commands[] = {
        {L"--chapters=1", m_source, m_pieces.Prefix()},
        {L"--chapters=1", L"--verbose", m_source, m_pieces.Prefix()},
        {L"--size=1", L"--cut=chapter", m_source, m_pieces.Prefix()},
        {L"--parts=2000", L"--cut=chapter", m_source, m_pieces.Prefix()},
    };
    for (const std::vector<std::wstring>& command : commands) {
        const std::string shown = Utf8FromWide(command[0] + L" " + command[1]);
        ASSERT_EQ(Run(command), kExitFailure) << shown;
        const std::wstring said = m_err.AllText();
        EXPECT_NE(said.find(L"quillan: " + m_pieces.Prefix() + L"Story003.txt: is a folder\n"),
                  std::wstring::npos)
            << shown << ": " << Utf8FromWide(said);
        // This must hold with --verbose too, which asks for more to be said but not for a count
        // taken from part of the book.
        EXPECT_EQ(said.find(L"headings:"), std::wstring::npos)
            << shown << ": " << Utf8FromWide(said);
    }
}

}  // namespace
}  // namespace quillan::cli
