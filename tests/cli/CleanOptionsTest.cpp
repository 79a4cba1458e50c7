// --clean, --unwrap and --remove: what they take from a book and what they
// leave, the report of it, and the pieces of a command that asks none.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "Transcoded.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::WriteBytes;

// Checks the cleaning options, first as ParseCommandLine reads them into a CleaningRequest and
// then through whole commands run on a book. A typical test writes m_source, calls Run, joins the
// pieces with PiecesText and compares them with an expected text, while the report is looked for
// in m_err. The pieces of UTF-8 and GB18030 books have CR LF line ends, so expected text with bare
// line feeds goes through WithCrLf first. Pieces reads whatever the folder holds, so a test that
// runs several splits must empty it before each one.
Bytes Fixture(const char* name) {
    return ReadBytes(std::filesystem::path(QUILLAN_FIXTURE_DIR) / name);
}

// Text as the pieces hold it, every line feed after a CR.
Bytes WithCrLf(const Bytes& text) {
    // The text must hold no CR yet: a CR LF would come out as CR CR LF. Going byte by byte is
    // right for UTF-8 and GB18030, where the byte of a line feed is never part of a longer
    // character. It is wrong for UTF-16, where one added byte would shift the units after it, so
    // there the text is converted after this and not before.
    Bytes stored;
    for (const char byte : text) stored += byte == '\n' ? Bytes("\r\n") : Bytes(1, byte);
    return stored;
}

// A command line and the request it must be read as.
struct ParsedCleaning {
    std::vector<std::wstring> arguments;
    CleaningRequest wanted;
};

// Six bare flags in a row are easily swapped: their order is urls, ads, titles, blanks, indent,
// spaces. unwrap and removals keep their defaults, as neither belongs to --clean.
CleaningRequest Rules(bool urls, bool ads, bool titles, bool blanks, bool indent, bool spaces) {
    CleaningRequest rules;
    rules.urls = urls;
    rules.ads = ads;
    rules.titles = titles;
    rules.blanks = blanks;
    rules.indent = indent;
    rules.spaces = spaces;
    return rules;
}

TEST(ParseCommandLine, ReadsTheCleaningRules) {
    CleaningRequest unwrapped;
    unwrapped.unwrap = true;
    CleaningRequest removing;
    removing.removals = {"^广告", "^\\d+$"};
    // The first row pins the default, no cleaning at all. A second --clean adds its rules to the
    // first and does not replace them, so ads and then spaces gives both. Patterns of --remove are
    // gathered in the order given, whether joined by an equals sign or written as the next
    // argument.
    const ParsedCleaning cases[] = {
        {{L"b.txt"}, {}},
        {{L"--clean", L"b.txt"}, CleaningRequest::All()},
        {{L"--clean=urls,blanks", L"b.txt"}, Rules(true, false, false, true, false, false)},
        {{L"--clean=ads", L"--clean=spaces", L"b.txt"},
         Rules(false, true, false, false, false, true)},
        {{L"--clean=titles,indent", L"b.txt"}, Rules(false, false, true, false, true, false)},
        {{L"--unwrap", L"b.txt"}, unwrapped},
        {{L"--remove=^广告", L"--remove", L"^\\d+$", L"b.txt"}, removing},
    };
    for (const ParsedCleaning& c : cases) {
        const std::string shown = Utf8FromWide(c.arguments[0]);
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        ASSERT_TRUE(parsed.options) << shown << ": " << Utf8FromWide(parsed.error);
        const CleaningRequest& got = parsed.options->cleaning;
        // Field by field, so that a failure names the rule that was misread. A new field of
        // CleaningRequest has to be added here or it goes unchecked.
        EXPECT_EQ(got.urls, c.wanted.urls) << shown;
        EXPECT_EQ(got.ads, c.wanted.ads) << shown;
        EXPECT_EQ(got.titles, c.wanted.titles) << shown;
        EXPECT_EQ(got.blanks, c.wanted.blanks) << shown;
        EXPECT_EQ(got.indent, c.wanted.indent) << shown;
        EXPECT_EQ(got.spaces, c.wanted.spaces) << shown;
        EXPECT_EQ(got.unwrap, c.wanted.unwrap) << shown;
        EXPECT_EQ(got.removals, c.wanted.removals) << shown;
    }
}

TEST(ParseCommandLine, RefusesCleaningItCannotDo) {
    // The trailing comma of "urls," leaves an empty rule name, which is refused, and the message
    // quotes the value as it was typed. A pattern is compiled while the command line is read, so a
    // bad one is refused before a book is opened.
    const struct {
        std::vector<std::wstring> arguments;
        std::wstring said;
    } cases[] = {
        {{L"--clean=bogus", L"b.txt"}, L"--clean takes urls, ads, titles"},
        {{L"--clean=urls,", L"b.txt"}, L"not \"urls,\""},
        {{L"--remove=(unclosed", L"b.txt"},
         L"--remove: the pattern \"(unclosed\" does not compile"},
        {{L"--remove=", L"b.txt"}, L"--remove needs a pattern"},
        {{L"--list-chapters", L"--unwrap", L"b.txt"}, L"--list-chapters and --unwrap"},
    };
    for (const auto& c : cases) {
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_FALSE(parsed.options) << Utf8FromWide(c.arguments[0]);
        EXPECT_NE(parsed.error.find(c.said), std::wstring::npos) << Utf8FromWide(parsed.error);
    }
}

class CleanOptionsTest : public testing::BookCommandTest {
protected:
    // The text of every piece written, in order: by the paths as the system
    // holds them, which the C locale of the tests cannot make wide.
    Bytes PiecesText() const {
        Bytes text;
        for (const Bytes& piece : Pieces()) text += piece;
        return text;
    }
    // One entry for each file in the folder of m_pieces, with nothing filtered out.
    std::vector<Bytes> Pieces() const {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(m_pieces.Path())) {
            paths.push_back(entry.path());
        }
        // Shorter names go first, so a piece 1000 would follow 999, where plain text order puts it
        // before 101. This gives book order only while names differ in their number alone, or when
        // longer titles happen to come later; a test that uses --name=title has to see to that.
        std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
            return a.native().size() != b.native().size() ? a.native().size() < b.native().size()
                                                          : a.native() < b.native();
        });
        std::vector<Bytes> pieces;
        for (const std::filesystem::path& path : paths) pieces.push_back(ReadBytes(path));
        return pieces;
    }
};

TEST_F(CleanOptionsTest, CleanTakesExactlyTheJunkOfTheFixture) {
    WriteBytes(m_source, Fixture("clean-junk.txt"));
    // Small pieces, so that the cut is made on the cleaned text.
    ASSERT_EQ(Run({L"--clean", L"--chars=100", L"--cut=line", m_source, m_pieces.Prefix()}), 0)
        << Utf8FromWide(m_err.AllText());
    // With a single piece the comparison below would say nothing about where the cuts fall.
    EXPECT_GT(m_pieces.FileNames().size(), 1u);
    // The pieces are joined before they are compared, so a line lost or doubled at a cut shows up
    // as well as junk left in or good text taken out.
    EXPECT_EQ(PiecesText(), WithCrLf(Fixture("clean-junk.expected.txt")));
}

TEST_F(CleanOptionsTest, CleansABookInEachOfItsEncodings) {
    const Bytes utf8 = Fixture("clean-junk.txt");
    const Bytes expected = Fixture("clean-junk.expected.txt");
    // The GB18030 book has bare line feeds and its pieces gain the CRs. The two UTF-16 books keep
    // the line ends they came with: the little-endian one has CR LF on both sides, the big-endian
    // one bare line feeds on both.
    const struct {
        Bytes source;
        Bytes pieces;
        const wchar_t* encoding;
    } cases[] = {
        {quillan::testing::InGb18030(utf8), WithCrLf(quillan::testing::InGb18030(expected)),
         L"--encoding=gb18030"},
        // UTF-16 is cut as stored: its CR LF stays as it was.
        {quillan::testing::InUtf16(WithCrLf(utf8), TextEncoding::Utf16Le),
         quillan::testing::InUtf16(WithCrLf(expected), TextEncoding::Utf16Le),
         L"--encoding=utf-16le"},
        {quillan::testing::InUtf16(utf8, TextEncoding::Utf16Be),
         quillan::testing::InUtf16(expected, TextEncoding::Utf16Be), L"--encoding=utf-16be"},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // Wine lacks code page 54936: its stand-in reads the four-byte
        // characters (the no-break and zero-width spaces) as U+FFFD.
        if (c.encoding == std::wstring_view(L"--encoding=gb18030") && !IsValidCodePage(54936)) {
            continue;
        }
#endif
        // Pieces left by the encoding before would be read along with the new ones.
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        WriteBytes(m_source, c.source);
        ASSERT_EQ(
            Run({L"--clean", c.encoding, L"--cut=line", L"--parts=2", m_source, m_pieces.Prefix()}),
            0)
            << Utf8FromWide(m_err.AllText());
        // Exactly the two parts asked for, though the cleaned text is shorter than the book they
        // are cut from.
        EXPECT_EQ(m_pieces.FileNames().size(), 2u) << Utf8FromWide(c.encoding);
        EXPECT_EQ(PiecesText(), c.pieces) << Utf8FromWide(c.encoding);
    }
}

// The mark that opens a book is no white space of its first line: it stays,
// and every piece begins with it, as without cleaning.
TEST_F(CleanOptionsTest, AByteOrderMarkStaysAndOpensEveryPiece) {
    const Bytes utf8 = Fixture("clean-junk.txt");
    const Bytes expected = Fixture("clean-junk.expected.txt");
    // text is the cleaned book without its mark, since the loop below takes the mark off each
    // piece before joining them. No --encoding is given in these commands.
    const struct {
        Bytes mark;
        Bytes source;
        Bytes text;
    } cases[] = {
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF" + utf8, WithCrLf(expected)},
        {"\xFF\xFE", "\xFF\xFE" + quillan::testing::InUtf16(WithCrLf(utf8), TextEncoding::Utf16Le),
         quillan::testing::InUtf16(WithCrLf(expected), TextEncoding::Utf16Le)},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        WriteBytes(m_source, c.source);
        ASSERT_EQ(Run({L"--clean", L"--cut=line", L"--parts=2", m_source, m_pieces.Prefix()}), 0)
            << Utf8FromWide(m_err.AllText());
        Bytes text;
        for (const Bytes& piece : Pieces()) {
            // The mark is asked of each piece, not only of the first, so that each can be read by
            // itself.
            EXPECT_TRUE(piece.starts_with(c.mark));
            text += piece.substr(c.mark.size());
        }
        EXPECT_EQ(text, c.text) << c.mark.size();
        // Four is also the count of the dry run further down, on the same book without a mark: the
        // mark must not make its first line count as changed.
        EXPECT_NE(m_err.AllText().find(L"quillan: 4 lines changed (indent)"), std::wstring::npos)
            << Utf8FromWide(m_err.AllText());
    }
}

TEST_F(CleanOptionsTest, WithoutCleaningThePiecesHoldTheBookAsItIs) {
    const Bytes book = Fixture("clean-junk.txt");
    WriteBytes(m_source, book);
    // Cuts by characters, at line ends, by chapters and by parts, so that each way of splitting is
    // seen to leave the junk where it is.
    const std::vector<std::vector<std::wstring>> commands = {
        {L"--chars=300"}, {L"--chars=100", L"--cut=line"}, {L"--chapters=1"}, {L"--parts=3"}};
    // Taken by value, as the source and the prefix are added to the command.
    for (std::vector<std::wstring> command : commands) {
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        command.push_back(m_source);
        command.push_back(m_pieces.Prefix());
        ASSERT_EQ(Run(command), 0) << Utf8FromWide(m_err.AllText());
        // As it is but for the line ends: the CRs are added with or without cleaning.
        EXPECT_EQ(PiecesText(), WithCrLf(book)) << Utf8FromWide(command[0]);
    }
}

TEST_F(CleanOptionsTest, UnwrapJoinsParagraphsAndKeepsDialogueHeadingsAndVerse) {
    WriteBytes(m_source, Fixture("unwrap-wrapped.txt"));
    ASSERT_EQ(Run({L"--unwrap", L"--chapters=1", m_source, m_pieces.Prefix()}), 0)
        << Utf8FromWide(m_err.AllText());
    EXPECT_EQ(m_pieces.FileNames().size(), 2u);
    EXPECT_EQ(PiecesText(), WithCrLf(Fixture("unwrap-wrapped.expected.txt")));
    // The count is of lines that were joined to another, not of the paragraphs that came out of
    // it.
    EXPECT_NE(m_err.AllText().find(L"quillan: 12 lines joined to the line above (unwrap)"),
              std::wstring::npos)
        << Utf8FromWide(m_err.AllText());
}

TEST_F(CleanOptionsTest, RemoveTakesTheLinesItsPatternsMatch) {
    // The last line ends in the same digits as the one above it but does not begin with them, so
    // ^\d+$ must leave it. One line goes by each pattern, which makes the 2 of the report.
    WriteBytes(m_source, "one\n广告：看书\ntwo\n12345\nthree 12345\n");
    ASSERT_EQ(
        Run({L"--remove=^广告", L"--remove=^\\d+$", L"--parts=2", m_source, m_pieces.Prefix()}), 0)
        << Utf8FromWide(m_err.AllText());
    EXPECT_EQ(PiecesText(), "one\r\ntwo\r\nthree 12345\r\n");
    EXPECT_NE(m_err.AllText().find(L"quillan: 2 lines taken out (remove)"), std::wstring::npos)
        << Utf8FromWide(m_err.AllText());
}

// A corrupt byte in a line is no reason to keep it: the pattern sees U+FFFD
// there, in a UTF-8 book as in one of GB18030.
TEST_F(CleanOptionsTest, RemoveTakesALineThatHoldsACorruptByte) {
    struct Case {
        const wchar_t* encoding;
        Bytes book;
        Bytes pieces;
    };
    // The corrupt byte follows 广告 in each row. FF can begin no character in either encoding, while
    // in the second row E5 B9 starts a three-byte character that the exclamation mark cuts short.
    // The pattern asks for U+FFFD right after 广告 and is open at its end, so whatever follows the
    // first U+FFFD does not matter.
    const Case cases[] = {
        {L"--encoding=utf-8", "one\n\xE5\xB9\xBF\xE5\x91\x8A\xFF!\ntwo\n", "one\r\ntwo\r\n"},
        {L"--encoding=utf-8", "one\n\xE5\xB9\xBF\xE5\x91\x8A\xE5\xB9!\ntwo\n", "one\r\ntwo\r\n"},
        {L"--encoding=gb18030", "one\n\xB9\xE3\xB8\xE6\xFF!\ntwo\n", "one\r\ntwo\r\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        WriteBytes(m_source, c.book);
        ASSERT_EQ(
            Run({c.encoding, L"--remove=^广告\uFFFD", L"--parts=2", m_source, m_pieces.Prefix()}),
            0)
            << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(PiecesText(), c.pieces) << Utf8FromWide(c.encoding);
    }
}

// A pattern that backtracks without end on a line: PCRE2 gives up on it,
// which is no answer, so the line stays and every run says so; a pattern
// after it is still asked.
TEST_F(CleanOptionsTest, RemoveWarnsOfALineItsPatternGaveUpOn) {
    // Forty letters can be divided into ones and twos in over 165 million ways. As the line has no
    // c, (a|aa)*c would have to try them all, and the limit of 1000 set in the pattern stops it
    // long before that.
    const std::string stuck = std::string(40, 'a') + "b";
    WriteBytes(m_source, "one\n" + stuck + "\n广告\ntwo\n");
    struct Case {
        std::vector<std::wstring> patterns;
        Bytes pieces;
        const wchar_t* taken;  // the count of lines taken out, or nothing
    };
    const Case cases[] = {
        {{L"--remove=(*LIMIT_MATCH=1000)^(a|aa)*c|b$"},
         "one\r\n" + stuck + "\r\n广告\r\ntwo\r\n",
         nullptr},
        {{L"--remove=(*LIMIT_MATCH=1000)^(a|aa)*c|b$", L"--remove=^广告"},
         "one\r\n" + stuck + "\r\ntwo\r\n",
         L"quillan: 1 line taken out (remove)\n"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        std::vector<std::wstring> arguments = c.patterns;
        arguments.insert(arguments.end(), {L"--parts=2", m_source, m_pieces.Prefix()});
        ASSERT_EQ(Run(arguments), 0) << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(PiecesText(), c.pieces);
        // The warning gives the number of the line in the book and its text, and is due in both
        // cases, whether or not another line was taken out.
        EXPECT_NE(m_err.AllText().find(L"quillan: warning: line 2: " + WideFromUtf8(stuck) +
                                       L": a --remove pattern reached a limit of PCRE2 on "
                                       L"this line, which stays\n"),
                  std::wstring::npos)
            << Utf8FromWide(m_err.AllText());
        const std::wstring said = m_err.AllText();
        // The brackets matter: the warning itself speaks of a --remove pattern, and only the count
        // of lines taken out ends in "(remove)". With nothing taken out there must be no such
        // count, not one of zero.
        EXPECT_EQ(said.find(L"(remove)") != std::wstring::npos, c.taken != nullptr)
            << Utf8FromWide(said);
        if (c.taken) {
            EXPECT_NE(said.find(c.taken), std::wstring::npos) << Utf8FromWide(said);
        }
    }
}

TEST_F(CleanOptionsTest, ADryRunListsEachLineThatWouldGoOrChange) {
    WriteBytes(m_source, Fixture("clean-junk.txt"));
    ASSERT_EQ(
        Run({L"--clean", L"--dry-run", L"--chars=100", L"--cut=line", m_source, m_pieces.Prefix()}),
        0);
    // The listing must come without a single piece being written.
    EXPECT_TRUE(m_pieces.FileNames().empty());
    const std::wstring said = m_err.AllText();
    for (const std::wstring line :
         {L"quillan: line 5: goes (titles): 第一章 风起\n",
          L"quillan: line 8: goes (urls): www.biquge.com\n",
          L"quillan: line 9: goes (urls): 【www.xbiquge.la】\n",
          L"quillan: line 11: goes (ads): 最快更新无弹窗，记住网址：ｗｗｗ．ｂｉｑｕｇｅ．ｃｏｍ\n",
          L"quillan: line 15: changes (indent): \t制表符的段落。\n",
          L"quillan: line 18: goes (blanks): \u3000\u3000\n",
          L"quillan: line 25: goes (titles): 第二章 夜归\n", L"quillan: 3 lines taken out (urls)\n",
          L"quillan: 3 lines taken out (titles)\n", L"quillan: 4 lines changed (indent)\n"}) {
        EXPECT_NE(said.find(line), std::wstring::npos) << Utf8FromWide(line);
    }
    // The lines that stay are not named.
    for (const std::wstring kept : {L"请收藏好这本书", L"一秒记住了那张脸", L"床前明月光",
                                    L"长夜之后", L"line 13:", L"line 20:"}) {
        EXPECT_EQ(said.find(kept), std::wstring::npos) << Utf8FromWide(kept);
    }
}

// A book whose downloader wrote a prefix before every heading and an ad
// after it: its titles are clean wherever they are shown, its text is not.
TEST_F(CleanOptionsTest, TitlesAreCleanWhereverAHeadingNamesSomething) {
    Bytes book = "书名\n\n";
    // A heading and ten lines of text make eleven lines for each chapter, so after the name and
    // the blank line the headings stand on 3, 14, 25 and 36.
    for (int chapter = 1; chapter <= 4; ++chapter) {
        book += "《》目录 第" + std::to_string(chapter) + "回 标题  [更多精彩，更多好书，尽在]\n";
        book += quillan::testing::RepeatLines("正文内容。", "\n", 10);
    }
    WriteBytes(m_source, book);
    ASSERT_EQ(Run({L"--list-chapters", m_source}), 0) << Utf8FromWide(m_err.AllText());
    // The words before 第1回 and the bracketed ad are gone, and so are the two spaces that stood
    // before the ad.
    EXPECT_EQ(m_out.AllText(), L"3\t第1回 标题\n14\t第2回 标题\n25\t第3回 标题\n36\t第4回 标题\n");
    ASSERT_EQ(Run({L"--chapters=1", L"--name=title", L"--dry-run", m_source, m_pieces.Prefix()}),
              0);
    const std::wstring listed = m_out.AllText();
    // The tab closes the name: it proves that nothing follows the title but the extension.
    for (const wchar_t* name : {L"Story001 第1回 标题.txt\t", L"Story004 第4回 标题.txt\t"}) {
        EXPECT_NE(listed.find(m_pieces.Prefix() + name), std::wstring::npos)
            << Utf8FromWide(listed);
    }
    ASSERT_EQ(Run({L"--chapters=1", L"--name=title", m_source, m_pieces.Prefix()}), 0)
        << Utf8FromWide(m_err.AllText());
    // No --clean was given, so the headings inside the pieces keep their prefix and their ad. The
    // four chapter names are equally long and the opening piece's is shorter, so Pieces puts them
    // in book order in spite of the titles.
    EXPECT_EQ(PiecesText(), WithCrLf(book));
}

}  // namespace
}  // namespace quillan::cli
