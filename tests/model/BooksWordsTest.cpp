// The readers' window's words for a run's end: every book says what became
// of it, with the folder, the file and the system's reason where it failed.
#include <gtest/gtest.h>

#include <system_error>

#include "BooksWords.h"
#include "WideText.h"

namespace ui {
namespace {

using quillan::model::RunReport;

// The sizes sit on either side of each change of unit. 1024 * 1024 - 1 bytes is almost 1,024 KB
// but reads 1,023 KB, so kilobytes are cut down, not rounded; megabytes carry one decimal, as 25
// MB and 512 KB make 25.5 MB.
TEST(BooksWords, CountsAndSizesReadAsReadersWriteThem) {
    const struct {
        std::uint64_t bytes;
        const wchar_t* size;
    } sizes[] = {{0, L"0 bytes"},          {1023, L"1,023 bytes"},
                 {1024, L"1 KB"},          {1024 * 1024 - 1, L"1,023 KB"},
                 {1024 * 1024, L"1.0 MB"}, {25 * 1024 * 1024 + 512 * 1024, L"25.5 MB"}};
    for (const auto& c : sizes) EXPECT_EQ(SizeText(c.bytes), c.size) << c.bytes;
    // 999 and 1000 lie on either side of the first comma, and 1234567 needs two.
    EXPECT_EQ(CountText(999), L"999");
    EXPECT_EQ(CountText(1000), L"1,000");
    EXPECT_EQ(CountText(1234567), L"1,234,567");
}

// Looks for a part only, so a test fixes the phrases it cares about and leaves their order and the
// words around them free.
bool Says(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Five books end in five ways: cut whole, stopped after a piece, failed on a piece, failed on the
// folder, and never begun. Only the first counts as cut, hence "1 of 5".
TEST(BooksWords, TheEndSaysWhatEachBookBecame) {
    RunReport written;
    written.pieces = {L"a/1.txt", L"a/2.txt", L"a/3.txt"};
    written.charactersReplaced = 2;
    // The warning's 40, 9 and 7 come out as the line, the number found there and the number before
    // it, so the reader can see that 8 is lacking.
    written.warnings.push_back(
        {quillan::ChapterWarningKind::NumberSkips, 40, "第九章", {}, 9, 7, 0});
    RunReport stopped;
    stopped.stopped = true;
    stopped.pieces = {L"b/1.txt"};
    RunReport noPiece;
    noPiece.outcome = quillan::SplitOutcome::PieceNotCreated;
    noPiece.failedPiece = L"c/第一章.txt";
    noPiece.openFailure = OpenFailure(std::make_error_code(std::errc::permission_denied));
    // The last two books have no report, as no cutting took place: one gives its reason as text,
    // the other has only the closing flag that makes it "Not started".
    const std::vector<BookRunEnd> books = {
        {L"书 a.txt", L"out/a", false, written, L"", false},
        {L"b.txt", L"out/b", false, stopped, L"", false},
        {L"c.txt", L"out/c", false, noPiece, L"", false},
        {L"d.txt", L"out/d", true, std::nullopt, L"the folder could not be made", false},
        {L"e.txt", L"out/e", false, std::nullopt, L"", true},
    };
    const std::wstring text = RunEndText(books);
    EXPECT_TRUE(Says(text, L"1 of 5 books cut")) << quillan::Utf8FromWide(text);
    EXPECT_TRUE(Says(text, L"3 pieces written in out/a."));
    EXPECT_TRUE(Says(text, L"2 characters have no form"));
    EXPECT_TRUE(Says(text, L"Line 40: \"第九章\" is numbered 9, after 7"));
    EXPECT_TRUE(Says(text, L"Stopped: 1 whole piece stays in out/b."));
    // The system's reason differs between platforms, so the expected words come from ErrorText on
    // the same code and are not spelled out here.
    EXPECT_TRUE(Says(
        text, L"c/第一章.txt could not be made: " + quillan::ErrorText(noPiece.openFailure->code)));
    EXPECT_TRUE(Says(text, L"the folder could not be made"));
    EXPECT_TRUE(Says(text, L"Not started"));

    // The report is the one used above, but the third field is now true, which turns its 3 pieces
    // into 3 EPUB books. With no book failed, the heading is "Done" and not a share of the total.
    const std::wstring allDone = RunEndText({{L"a.txt", L"out/a", true, written, L"", false}});
    EXPECT_TRUE(Says(allDone, L"Done: 1 book cut."));
    EXPECT_TRUE(Says(allDone, L"3 EPUB books written in out/a."));
}

// Each cleaned line in the reader's words, by what its rule does to it; the
// lines beyond those kept are counted; the counts follow, a rule a line.
TEST(BooksWords, ACleaningPreviewTellsEachLineAndTheCounts) {
    using quillan::CleanRule;
    quillan::model::CleaningPreview preview;
    preview.lines = {{2, CleanRule::Titles, "第1章 题"},
                     {7, CleanRule::Indent, "　　雨。"},
                     {9, CleanRule::Unwrap, "落在"},
                     {12, CleanRule::Removed, "本书首发"},
                     {14, CleanRule::RemoveGaveUp, "aaaab"}};
    // The counts are indexed by the rule's own value. They add up to 7 while 5 lines are kept,
    // which gives "And 2 lines more". The heading says 6, since the line where the pattern gave up
    // stays as it is; that rule gets no line among the closing counts either.
    preview.counts[static_cast<std::size_t>(CleanRule::Titles)] = 1;
    preview.counts[static_cast<std::size_t>(CleanRule::Indent)] = 3;
    preview.counts[static_cast<std::size_t>(CleanRule::Unwrap)] = 1;
    preview.counts[static_cast<std::size_t>(CleanRule::Removed)] = 1;
    preview.counts[static_cast<std::size_t>(CleanRule::RemoveGaveUp)] = 1;
    EXPECT_EQ(CleaningPreviewText(preview),
              L"Cleaning would take or change 6 lines:\r\n"
              L"Line 2 goes (repeated titles): 第1章 题\r\n"
              L"Line 7 changes (indents): 　　雨。\r\n"
              L"Line 9 joins the line above: 落在\r\n"
              L"Line 12 goes (your pattern): 本书首发\r\n"
              L"Line 14 stays: your pattern is too hard to match on it: aaaab\r\n"
              L"And 2 lines more.\r\n"
              L"\r\n1 line taken out (repeated titles)"
              L"\r\n3 lines changed (indents)"
              L"\r\n1 line joined to the line above (unwrap)"
              L"\r\n1 line taken out (your pattern)");

    // Previews with no line to show still differ in what they say. The stopped one has a Completed
    // outcome and empty lists, so the stop must be looked at before the lack of lines, or it would
    // read as a book with nothing to clean.
    const struct {
        const char* what;
        quillan::model::CleaningPreview preview;
        const wchar_t* says;
    } others[] = {
        {"nothing to clean", {}, L"Cleaning would change no line of this book."},
        {"stopped",
         {quillan::SplitOutcome::Completed, std::nullopt, true, {}, {}},
         L"The preview of the cleaning was stopped."},
        {"no book",
         {quillan::SplitOutcome::SourceEmpty, std::nullopt, false, {}, {}},
         L"The book is empty."},
    };
    for (const auto& c : others) EXPECT_EQ(CleaningPreviewText(c.preview), c.says) << c.what;
}

TEST(BooksWords, TheEndCountsWhatCleaningTook) {
    RunReport cleaned;
    cleaned.pieces = {L"a/1.txt"};
    cleaned.cleaned[static_cast<std::size_t>(quillan::CleanRule::Urls)] = 12;
    cleaned.cleaned[static_cast<std::size_t>(quillan::CleanRule::Spaces)] = 1;
    const std::wstring text = RunEndText({{L"a.txt", L"a", false, cleaned, L"", false}});
    // Both counts are sought as one string, which also holds them to this order, next to each
    // other, with "lines" for 12 and "line" for 1.
    EXPECT_TRUE(Says(text, L"\r\n12 lines taken out (links)\r\n1 line changed (end spaces)"))
        << quillan::Utf8FromWide(text);
    // A run that cleaned nothing must not mention cleaning at all.
    RunReport plain;
    plain.pieces = {L"a/1.txt"};
    EXPECT_FALSE(Says(RunEndText({{L"a.txt", L"a", false, plain, L"", false}}), L"taken out"));
}

TEST(BooksWords, AConversionThatCannotLoadSaysWhy) {
    using Kind = quillan::ConverterLoadFailure::Kind;
    const std::error_code missing = std::make_error_code(std::errc::no_such_file_or_directory);
    // Only the beginning is compared, because what follows the colon is the system's own text for
    // the error.
    EXPECT_TRUE(ConverterFailureText({Kind::Missing, L"/x/s2t.json", missing})
                    .starts_with(L"The conversion's file /x/s2t.json could not be opened: "));
    EXPECT_EQ(ConverterFailureText({Kind::Corrupt, L"/x/STPhrases.ocd2", {}}),
              L"The conversion's file /x/STPhrases.ocd2 is damaged.");
    // A failure with nothing filled in names no file: the words then speak of the program itself.
    EXPECT_EQ(ConverterFailureText({}),
              L"This program cannot convert between simplified and traditional Chinese.");
}

}  // namespace
}  // namespace ui
