// The readers' window's words for a run's end: every book says what became
// of it, with the folder, the file and the system's reason where it failed.
#include <gtest/gtest.h>

#include <system_error>

#include "BooksWords.h"
#include "WideText.h"

namespace ui {
namespace {

using quillan::model::RunReport;

TEST(BooksWords, CountsAndSizesReadAsReadersWriteThem) {
    const struct {
        std::uint64_t bytes;
        const wchar_t* size;
    } sizes[] = {{0, L"0 bytes"},          {1023, L"1,023 bytes"},
                 {1024, L"1 KB"},          {1024 * 1024 - 1, L"1,023 KB"},
                 {1024 * 1024, L"1.0 MB"}, {25 * 1024 * 1024 + 512 * 1024, L"25.5 MB"}};
    for (const auto& c : sizes) EXPECT_EQ(SizeText(c.bytes), c.size) << c.bytes;
    EXPECT_EQ(CountText(999), L"999");
    EXPECT_EQ(CountText(1000), L"1,000");
    EXPECT_EQ(CountText(1234567), L"1,234,567");
}

bool Says(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

TEST(BooksWords, TheEndSaysWhatEachBookBecame) {
    RunReport written;
    written.pieces = {L"a/1.txt", L"a/2.txt", L"a/3.txt"};
    written.charactersReplaced = 2;
    written.warnings.push_back(
        {quillan::ChapterWarningKind::NumberSkips, 40, "第九章", {}, 9, 7, 0});
    RunReport stopped;
    stopped.stopped = true;
    stopped.pieces = {L"b/1.txt"};
    RunReport noPiece;
    noPiece.outcome = quillan::SplitOutcome::PieceNotCreated;
    noPiece.failedPiece = L"c/第一章.txt";
    noPiece.openFailure = OpenFailure(std::make_error_code(std::errc::permission_denied));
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
    EXPECT_TRUE(Says(
        text, L"c/第一章.txt could not be made: " + quillan::ErrorText(noPiece.openFailure->code)));
    EXPECT_TRUE(Says(text, L"the folder could not be made"));
    EXPECT_TRUE(Says(text, L"Not started"));

    const std::wstring allDone = RunEndText({{L"a.txt", L"out/a", true, written, L"", false}});
    EXPECT_TRUE(Says(allDone, L"Done: 1 book cut."));
    EXPECT_TRUE(Says(allDone, L"3 EPUB books written in out/a."));
}

}  // namespace
}  // namespace ui
