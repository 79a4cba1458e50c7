// The command line's words for the engine's facts: each warning, failure
// and event as the user reads it, and which stream it goes to and when.
#include <gtest/gtest.h>

#include "CliDoubles.h"
#include "Report.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using namespace quillan::cli::testing;

// Checks the exact wording of the messages built for the user and, for the split's events, which
// stream each line goes to. The early tests hand plain values to the text functions and compare
// whole strings, so a changed space or newline fails them too. The later ones feed events to a
// CommandReport that writes to two recording sinks, then read back what the sinks or the report
// itself hold. Both sinks record into one shared transcript, which has to be cleared before a test
// reads them for a new situation. A report keeps what it learned from its events, so its state is
// read only after the events have been sent.
ChapterWarning Numbered(ChapterWarningKind kind, HeadingKind heading, std::uint64_t number,
                        std::uint64_t previous) {
    // The title says chapter 9 whatever numbers are passed, so a message with "chapter 5" in it
    // proves that the numbers come from the fields and not from the title's text.
    return {kind, 12, "第9章 风起", heading, number, previous};
}

ChapterWarning Limited(ChapterWarningKind kind, std::uint64_t limit) {
    // The heading kind and its two numbers keep their initial values here, since the messages for
    // these kinds print none of them.
    ChapterWarning warning{kind, 7, "第2章 长"};
    // Only the two "too long" messages print this number, as 40 characters or 1048576 bytes; the
    // other kinds are given 0, and no 0 appears in their text.
    warning.limit = limit;
    return warning;
}

TEST(Report, SaysEachWarningWithItsLineAndNumbers) {
    using Kind = ChapterWarningKind;
    struct Case {
        ChapterWarning warning;
        std::wstring said;
    };
    // Each kind about numbering is tried with chapters and with volumes, as the heading kind picks
    // the word. The count of skipped numbers is number - previous - 1: chapter 9 after 2 skips 9 -
    // 2 - 1 = 6, volume 7 after 1 skips 5, and a gap of exactly one, 4 after 2, is spelled "one".
    const Case cases[] = {
        {Numbered(Kind::NumberRepeats, HeadingKind::Chapter, 5, 5),
         L"line 12: 第9章 风起: repeats chapter 5"},
        {Numbered(Kind::NumberRepeats, HeadingKind::Volume, 2, 2),
         L"line 12: 第9章 风起: repeats volume 2"},
        {Numbered(Kind::NumberGoesBack, HeadingKind::Chapter, 3, 5),
         L"line 12: 第9章 风起: chapter 3 comes after chapter 5"},
        {Numbered(Kind::NumberGoesBack, HeadingKind::Volume, 1, 4),
         L"line 12: 第9章 风起: volume 1 comes after volume 4"},
        {Numbered(Kind::NumberSkips, HeadingKind::Chapter, 4, 2),
         L"line 12: 第9章 风起: chapter 4 follows chapter 2, skipping one"},
        {Numbered(Kind::NumberSkips, HeadingKind::Chapter, 9, 2),
         L"line 12: 第9章 风起: chapter 9 follows chapter 2, skipping 6"},
        {Numbered(Kind::NumberSkips, HeadingKind::Volume, 3, 1),
         L"line 12: 第9章 风起: volume 3 follows volume 1, skipping one"},
        {Numbered(Kind::NumberSkips, HeadingKind::Volume, 7, 1),
         L"line 12: 第9章 风起: volume 7 follows volume 1, skipping 5"},
        {Limited(Kind::TooLongForHeading, 40),
         L"line 7: 第2章 长: reads as a heading but is longer than 40 characters"},
        {Limited(Kind::PatternLimitReached, 0),
         L"line 7: 第2章 长: the heading pattern reached a limit of PCRE2 on this line, and took "
         L"it for no heading"},
        {Limited(Kind::TooLongToMatch, 1048576),
         L"line 7: 第2章 长: longer than 1048576 bytes, not matched against the heading pattern"},
        {Limited(Kind::MostBeforeFirstHeading, 0),
         L"line 7: 第2章 长: more than half of the book comes before this first heading; see the "
         L"headings found with --list-chapters, or give a pattern with --heading=REGEX"},
        {Limited(Kind::MostInOneChapter, 0),
         L"line 7: 第2章 长: more than half of the book is in this chapter; see the headings "
         L"found with --list-chapters, or give a pattern with --heading=REGEX"},
    };
    for (const Case& c : cases) {
        // The expected text is added in UTF-8 to tell which row failed; EXPECT lets the remaining
        // rows still run.
        EXPECT_EQ(WarningText(c.warning), c.said) << Utf8FromWide(c.said);
    }
}

TEST(Report, NamesTheHeadingStylesWithTheCountsThatTell) {
    // No styles give an empty string, with no stray brackets or commas.
    EXPECT_EQ(StylesText({}), L"");
    // A count is shown when the style's flag is true or the count is above one. So a flagged style
    // seen once still reads "第N卷 (1)", while the unflagged 楔子 with 1 stands bare and 番外 with 2
    // gets "(2)". The order given is kept.
    EXPECT_EQ(StylesText({{"一 title", true, 4},
                          {"第N卷", true, 1},
                          {"楔子", false, 1},
                          {"番外", false, 2},
                          {"后记", false, 1}}),
              L"一 title (4), 第N卷 (1), 楔子, 番外 (2), 后记");
}

TEST(Report, SaysWhyAFileCannotBeHad) {
    struct Case {
        OpenFailure why;
        std::wstring said;
    };
    const std::wstring path = L"missing/book.txt";
    // The first three rows have fixed words. The last wraps a system error code, whose wording
    // belongs to the platform, so its expected text is built with ErrorText instead of being
    // written out.
    const Case cases[] = {
        {OpenFailure(OpenFailure::Kind::NotARegularFile),
         L"quillan: missing/book.txt: is not a regular file\n"},
        {OpenFailure(OpenFailure::Kind::InUse),
         L"quillan: missing/book.txt: is in use by another program\n"},
        {OpenFailure(OpenFailure::Kind::NameTooLong),
         L"quillan: missing/book.txt: File name too long\n"},
        {OpenFailure(std::make_error_code(std::errc::no_space_on_device)),
         L"quillan: missing/book.txt: " +
             ErrorText(std::make_error_code(std::errc::no_space_on_device)) + L"\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(WhyLine(path, c.why), c.said) << Utf8FromWide(c.said);

    // This overload takes the path from the error itself. The trailing true is what the 2 GiB
    // wording is tested with; the next check leaves it out.
    EXPECT_EQ(
        WhyLine(FileError(FileErrorCause::InvalidHandle, 0, path, true)),
        L"quillan: missing/book.txt: is 2 GiB or larger; only a file smaller than 2 GiB can be "
        L"cut\n");
    // An unspecified cause with code 0 gives nothing to explain, so the result is empty, without
    // even the "quillan: " prefix.
    EXPECT_EQ(WhyLine(FileError(FileErrorCause::Unspecified, 0, path)), L"");
}

TEST(Report, SaysWhatTheSystemCannotConvertAndWhyAPatternIsRefused) {
    using Kind = ConversionUnavailable::Kind;
    // Only this kind names the two encodings, source first and target second; the other two are
    // passed empty names and print none.
    EXPECT_EQ(ConversionText({Kind::NoConverter, "BIG5", "GB18030"}),
              L"the system cannot convert from BIG5 to GB18030");
    EXPECT_EQ(ConversionText({Kind::NoCodePage, {}, {}}),
              L"the system lacks a code page that the conversion needs");
    EXPECT_EQ(ConversionText({Kind::Failed, {}, {}}), L"text conversion failed");

    EXPECT_EQ(PatternRefusal({114, "missing closing parenthesis", 7}),
              L"--heading: the pattern does not compile: missing closing parenthesis at offset 7");
    // With no message from the pattern compiler the error number stands in for it, so the refusal
    // never ends in a blank reason. The offset is given either way.
    EXPECT_EQ(PatternRefusal({114, "", 7}),
              L"--heading: the pattern does not compile: error 114 at offset 7");
}

TEST(Report, EndsASplitWithTheNoticeOrItsOwnWords) {
    SplitRequest request{L"book.txt", L"out/", {{SplitMode::Chapters, 1}}};
    request.m_epub.coverPath = L"cover.gif";
    // The notice text is empty for both cover outcomes, which is the case where ResultText must
    // find words of its own, using the cover path from the request.
    const SplitResult notRead{SplitOutcome::CoverNotRead, {L"", NoticeIcon::Error}};
    const SplitResult notImage{SplitOutcome::CoverNotImage, {L"", NoticeIcon::Error}};
    const SplitResult empty{SplitOutcome::SourceEmpty,
                            {L"源文件是空文件无需分割!", NoticeIcon::Error}};
    EXPECT_EQ(ResultText(notRead, request), L"The cover image cannot be read: cover.gif");
    EXPECT_EQ(ResultText(notImage, request),
              L"The cover image is neither a JPEG nor a PNG file: cover.gif");
    // A notice that has text is passed through unchanged, and the request adds nothing to it.
    EXPECT_EQ(ResultText(empty, request), L"源文件是空文件无需分割!");

    const SplitResult unknown{SplitOutcome::EncodingUnknown, {L"", NoticeIcon::Error}};
    const SplitResult none{SplitOutcome::NoHeadings, {L"", NoticeIcon::Error}};
    // The list of names is spliced in from kEncodingNames, so adding an encoding there does not
    // break this expectation.
    EXPECT_EQ(ResultWhyLine(unknown, L"book.txt", false),
              L"quillan: book.txt: cannot tell its encoding; name it with --encoding=NAME, NAME "
              L"one of " +
                  std::wstring(kEncodingNames) + L"\n");
    EXPECT_EQ(ResultWhyLine(none, L"book.txt", false),
              L"quillan: book.txt: no chapter headings found; give a pattern with "
              L"--heading=REGEX, or cut by size with --size, --chars or --parts\n");
    // The same outcome as above; only the last argument differs. True means the pattern matched
    // every line, so the advice turns from giving a pattern to giving a narrower one.
    EXPECT_EQ(ResultWhyLine(none, L"book.txt", true),
              L"quillan: book.txt: the heading pattern matches every line, so none stands out as "
              L"a chapter heading; give a pattern that matches the headings alone\n");
    // An empty source gets no second line, even with the last argument true.
    EXPECT_EQ(ResultWhyLine(empty, L"book.txt", true), L"");
}

TEST(Report, CountsInTheSingularAndThePlural) {
    EXPECT_EQ(HeadingsFoundLine(1), L"quillan: 1 heading found\n");
    // Zero takes the plural; only exactly 1 is singular.
    EXPECT_EQ(HeadingsFoundLine(0), L"quillan: 0 headings found\n");
    EXPECT_EQ(DryRunSummary(1, 10, PieceEncoding::Utf8, std::nullopt),
              L"dry run: 1 piece, 10 bytes in UTF-8; nothing written\n");
    // With Keep there is no target encoding to name, so the size is given as being in the source's
    // bytes.
    EXPECT_EQ(DryRunSummary(3, 30, PieceEncoding::Keep, std::nullopt),
              L"dry run: 3 pieces, 30 bytes in the source's bytes; nothing written\n");
    EXPECT_EQ(EpubDryRunSummary(1, 1),
              L"dry run: 1 EPUB book, 1 entry in the tables of contents; nothing written\n");
    EXPECT_EQ(EpubDryRunSummary(2, 5),
              L"dry run: 2 EPUB books, 5 entries in the tables of contents; nothing written\n");
}

// What the report makes of the events of a split, on which stream.
class CommandReportTest : public ::testing::Test {
protected:
    // Makes a new report for each call, so nothing remembered carries over from one call to the
    // next, while the transcript does carry over. The report is gone on return, so its Why() is
    // saved in m_why first. The result holds standard error's texts; tests read standard output
    // from m_out.
    std::vector<std::wstring> Heard(const ReportShows& shows,
                                    const std::vector<SplitEvent>& events) {
        CommandReport report(m_out, m_err, L"book.txt", shows, nullptr);
        for (const SplitEvent& event : events) report.OnEvent(event);
        m_why = report.Why();
        return m_err.Texts();
    }

    // Must stay declared above the two sinks: members are initialized in order of declaration, and
    // both sinks are constructed from this pointer.
    std::shared_ptr<Transcript> m_transcript = std::make_shared<Transcript>();
    RecordingSink m_out{false, Channel::Out, m_transcript};
    RecordingSink m_err{false, Channel::Err, m_transcript};
    std::wstring m_why;
};

TEST_F(CommandReportTest, ListsATxtPieceAsItBeginsAndABookOnceItIsWritten) {
    ReportShows txt;
    txt.pieceNames = true;
    // Both events of one piece are sent, yet the name is expected once: a text piece is listed
    // when it begins, and its being written adds no second line.
    Heard(txt, {events::PieceBegun{0, L"out/book000.txt", {}},
                events::PieceWritten{0, L"out/book000.txt", 10}});
    EXPECT_EQ(m_out.Texts(), std::vector<std::wstring>{L"out/book000.txt\n"});

    // Without this the text piece's name would still be in m_out and the check for an empty list
    // below would fail.
    m_transcript->clear();
    ReportShows epub = txt;
    epub.epub = true;
    Heard(epub, {events::PieceBegun{0, L"out/book000.epub", {}}});
    EXPECT_TRUE(m_out.Texts().empty());
    // The same settings now get the written event, and only this one brings out the book's name.
    Heard(epub, {events::PieceWritten{0, L"out/book000.epub", 2048}});
    EXPECT_EQ(m_out.Texts(), std::vector<std::wstring>{L"out/book000.epub\n"});

    m_transcript->clear();
    Heard(ReportShows{}, {events::PieceBegun{0, L"out/book000.txt", {}}});
    EXPECT_TRUE(m_out.Texts().empty());
}

TEST_F(CommandReportTest, WarnsUnlessQuietAndTellsNoChaptersAlways) {
    const std::vector<SplitEvent> events = {
        events::HeadingStylesChosen{{{"第N章", true, 3}}},
        Numbered(ChapterWarningKind::NumberRepeats, HeadingKind::Chapter, 5, 5),
        events::NamedByNumber{L"000.txt"},
        events::NoChapters{false, true},
    };
    // The lines come in the order of the events. The last has no "warning: " in it, unlike the two
    // before.
    EXPECT_EQ(
        Heard(ReportShows{}, events),
        (std::vector<std::wstring>{
            L"quillan: headings: 第N章 (3)\n",
            L"quillan: warning: line 12: 第9章 风起: repeats chapter 5\n",
            L"quillan: warning: names with titles do not fit the file system here: pieces "
            L"are named by number alone, as 000.txt\n",
            L"quillan: book.txt: no chapter headings found; cutting at line ends instead\n"}));
    m_transcript->clear();
    ReportShows quiet;
    // Turning warnings off drops the first three lines, the chosen styles among them, but not the
    // news that the book is cut at line ends.
    quiet.warnings = false;
    EXPECT_EQ(Heard(quiet, events),
              std::vector<std::wstring>{
                  L"quillan: book.txt: no chapter headings found; cutting at line ends instead\n"});
}

TEST_F(CommandReportTest, SaysWhatBecomesOfABookWithoutChapters) {
    ReportShows epub;
    epub.epub = true;
    struct Case {
        ReportShows shows;
        events::NoChapters event;
        std::wstring said;  // nothing: it is only remembered
    };
    // The first flag of the event says whether the pattern matched every line and picks the
    // reason; the settings pick the consequence, line ends or a single EPUB chapter. In the last
    // row the second flag is false, so nothing is written.
    const Case cases[] = {
        {{},
         {false, true},
         L"quillan: book.txt: no chapter headings found; cutting at line ends "
         L"instead\n"},
        {{},
         {true, true},
         L"quillan: book.txt: the heading pattern matches every line, so none stands out as a "
         L"chapter heading; cutting at line ends instead\n"},
        {epub,
         {false, true},
         L"quillan: book.txt: no chapter headings found; the EPUB holds the whole text as one "
         L"chapter named after the book (give a pattern for the headings with --heading=REGEX)\n"},
        {epub,
         {true, true},
         L"quillan: book.txt: the heading pattern matches every line, so none stands out as a "
         L"chapter heading; the EPUB holds the whole text as one chapter named after the book "
         L"(give a pattern for the headings with --heading=REGEX)\n"},
        {{}, {true, false}, L""},
    };
    for (const Case& c : cases) {
        m_transcript->clear();
        // Built here and not through Heard, because the report is still asked a question after the
        // event.
        CommandReport report(m_out, m_err, L"book.txt", c.shows, nullptr);
        report.OnEvent(c.event);
        EXPECT_EQ(m_err.AllText(), c.said) << Utf8FromWide(c.said);
        // Holds for the silent last row as well: the fact is kept though nothing was said.
        EXPECT_EQ(report.EveryLineWasAHeading(), c.event.everyLineIsAHeading);
    }
}

TEST_F(CommandReportTest, KeepsWhyAFileFailedForTheEndOfTheSplit) {
    // The line names the piece from the event, not the book the report was made for.
    Heard(ReportShows{}, {events::OpenFailed{events::OpenFailed::File::Piece, L"out/book001.txt",
                                             OpenFailure(OpenFailure::Kind::InUse)}});
    EXPECT_EQ(m_why, L"quillan: out/book001.txt: is in use by another program\n");
    // The reason is only held for Why(); writing it at once would put it ahead of the end of the
    // split.
    EXPECT_TRUE(m_err.Texts().empty());
    Heard(ReportShows{}, {events::PieceIsEarlierPiece{L"out/book002.txt", L"out/book000.txt"}});
    EXPECT_EQ(m_why,
              L"quillan: out/book002.txt: is the file that out/book000.txt was written to earlier "
              L"in this split\n");
}

TEST_F(CommandReportTest, SaysHowManyCharactersWereReplacedWhenAny) {
    ReportShows shows;
    shows.encoding = true;
    // Four events give three lines: a count of 0 is passed over, 1 takes the singular and 800 the
    // plural.
    EXPECT_EQ(
        Heard(shows, {events::EncodingInUse{TextEncoding::Gb18030}, events::CharactersReplaced{0},
                      events::CharactersReplaced{1}, events::CharactersReplaced{800}}),
        (std::vector<std::wstring>{
            L"encoding: GB18030\n",
            L"quillan: 1 character of the source could not be converted and became U+FFFD\n",
            L"quillan: 800 characters of the source could not be converted and became "
            L"U+FFFD\n"}));
    m_transcript->clear();
    EXPECT_EQ(Heard(shows, {events::EncodingInUse{std::nullopt}}),
              std::vector<std::wstring>{L"encoding: not known\n"});
    m_transcript->clear();
    // Without the encoding setting the event leaves no line on standard error.
    EXPECT_TRUE(Heard(ReportShows{}, {events::EncodingInUse{TextEncoding::Utf8}}).empty());
}

TEST_F(CommandReportTest, KeepsTheHeadingsAndBooksADryRunLists) {
    ReportShows shows;
    shows.headings = true;
    CommandReport report(m_out, m_err, L"book.txt", shows, nullptr);
    report.OnEvent(events::PieceBegun{0, L"a.txt", "风云录"});
    // A piece without a heading adds no entry, so positions in Headings() are not piece numbers:
    // piece 2 ends up at position 1.
    report.OnEvent(events::PieceBegun{1, L"b.txt", std::nullopt});
    report.OnEvent(events::PieceBegun{2, L"c.txt", "第一章"});
    report.OnEvent(events::BookListed{0, L"a.epub", {"第一章", "第二章"}});
    // ASSERT and not EXPECT, so that the test stops here instead of reading entries that do not
    // exist.
    ASSERT_EQ(report.Headings().Size(), 2u);
    EXPECT_EQ(report.Headings().At(0), "风云录");
    EXPECT_EQ(report.Headings().At(1), "第一章");
    ASSERT_EQ(report.Books().size(), 1u);
    EXPECT_EQ(report.Books()[0].name, L"a.epub");
    EXPECT_EQ(report.Books()[0].contents, (std::vector<std::string>{"第一章", "第二章"}));
    // Listing only collects; neither stream has received anything by this point.
    EXPECT_TRUE(m_transcript->empty());

    // A split that lists no headings keeps none: a book may have hundreds
    // of thousands.
    CommandReport unlisted(m_out, m_err, L"book.txt", ReportShows{}, nullptr);
    unlisted.OnEvent(events::PieceBegun{0, L"a.txt", "风云录"});
    EXPECT_EQ(unlisted.Headings().Size(), 0u);
}

}  // namespace
}  // namespace quillan::cli
