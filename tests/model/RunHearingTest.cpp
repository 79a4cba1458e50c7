/*
 * Exercises RunHearing and PreviewCleaning on books written to a fresh temporary folder. A test
 * turns ReaderChoices into a SplitRequest through RequestFor, runs it, and compares the report
 * with the files found on disk. The output folder has to exist before a run, since a run does not
 * make it: RequestOf makes it along with the request, and the tests that do without RequestOf call
 * MakeOutputFolder themselves. Progress and stopping go through a pair of callbacks, one told the
 * bytes done and one asked whether to stop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "EngineEvents.h"
#include "ModelBooks.h"
#include "PathText.h"
#include "ReaderChoices.h"
#include "SameBytes.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::model {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::SameBytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

// Six chapters of some 20 KB each.
Bytes Book() {
    Bytes book;
    for (int chapter = 1; chapter <= 6; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 题\r\n";
        // The line is 14 characters of 3 bytes and a CR LF, 44 bytes, so 500 of them and the
        // 13-byte heading make 22,013 bytes a chapter. The piece counts below rest on this: two
        // chapters fit under 50 KB and not under 40 KB.
        for (int line = 0; line < 500; ++line) book += "清晨的雨落在老城的石板路上。\r\n";
    }
    return book;
}

SplitRequest RequestOf(const std::wstring& path, std::int32_t sizeKilobytes) {
    ReaderChoices choices;
    choices.txt.sizeKilobytes = sizeKilobytes;
    // MakeOutputFolder gives something that tests true only on failure. EXPECT is used since
    // ASSERT needs a function that returns void.
    EXPECT_FALSE(MakeOutputFolder(path, choices.output));
    // std::get throws when RequestFor answers with anything but a request, which fails the calling
    // test.
    return std::get<SplitRequest>(RequestFor({path, std::nullopt, std::nullopt}, choices));
}

// Counts the entries directly inside the folder, subfolders included. A folder that does not exist
// makes the iterator throw.
std::size_t FilesIn(const std::wstring& folder) {
    const auto entries = std::filesystem::directory_iterator(PathOf(folder));
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

TEST(RunHearing, ReportsThePiecesAsMadeAndTheProgress) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, Book());
    std::uint64_t lastDone = 0;
    std::uint64_t total = 0;
    const RunReport report =
        RunHearing(RequestOf(path, 50), {[&](std::uint64_t done, std::uint64_t all) {
                                             // The same figure may be told twice; it may only not
                                             // go back.
                                             EXPECT_GE(done, lastDone);
                                             lastDone = done;
                                             total = all;
                                         },
                                         nullptr});
    EXPECT_EQ(report.outcome, SplitOutcome::Completed);
    EXPECT_FALSE(report.stopped);
    ASSERT_EQ(report.pieces.size(), 3u);  // two chapters of 22 KB under 50 KB each
    // The folder holds the reported pieces and no other entry, so a leftover working file would
    // show here.
    EXPECT_EQ(FilesIn(OutputFolderFor(path, {})), report.pieces.size());
    for (const std::wstring& piece : report.pieces) {
        EXPECT_TRUE(std::filesystem::exists(PathOf(piece))) << Utf8FromWide(piece);
    }
    // Without this, a callback that never ran would leave both figures at 0 and the next check
    // would pass.
    EXPECT_GT(total, 0u);
    EXPECT_EQ(lastDone, total);
}

TEST(RunHearing, AStopKeepsThePiecesSoFar) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, Book());
    // The stop callback says yes from the first time it is asked. How many pieces are made by then
    // is left open; the report and the folder only have to agree.
    const RunReport report = RunHearing(RequestOf(path, 40), {nullptr, [] { return true; }});
    EXPECT_TRUE(report.stopped);
    EXPECT_EQ(FilesIn(OutputFolderFor(path, {})), report.pieces.size());
}

// The files of a folder, by name, with their bytes.
std::map<std::wstring, Bytes> FilesOf(const std::wstring& folder) {
    std::map<std::wstring, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
        files[TextOf(entry.path().filename())] = ReadBytes(entry.path());
    }
    return files;
}

// A stop comes between blocks of 256 KiB, in the middle of a piece of 100 KB:
// that piece goes, and every one left is the whole piece a run to the end
// writes.
TEST(RunHearing, AStopMidwayLeavesOnlyWholePieces) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"long.txt");
    Bytes book;
    // 62 bytes a line, so 2,480,000 bytes in all: between nine and ten blocks of 256 KiB, and
    // about 25 pieces of 100 KB.
    for (int line = 0; line < 40000; ++line) book += "清晨的雨落在老城的石板路上，行人撑着伞。\r\n";
    WriteBytes(path, book);
    ReaderChoices bySize;
    // The book has no headings, so it is cut by size.
    bySize.txt.cut = TxtCut::Size;
    bySize.txt.sizeKilobytes = 100;
    ASSERT_FALSE(MakeOutputFolder(path, bySize.output));
    const SplitRequest request =
        std::get<SplitRequest>(RequestFor({path, std::nullopt, std::nullopt}, bySize));
    // The run to the end comes first, as the measure for the stopped runs.
    ASSERT_EQ(RunHearing(request).outcome, SplitOutcome::Completed);
    const auto whole = FilesOf(OutputFolderFor(path, {}));
    ASSERT_GT(whole.size(), 10u);

    // One block ends in the third piece (256 of 300 KB), two in the sixth and five past the
    // twelfth, so each stop finds a piece half written.
    for (const int blocksBeforeStop : {1, 2, 5}) {
        // Pieces of the run before would be counted as this run's, so the folder is emptied by
        // removing it, and then made again because the run needs it.
        std::filesystem::remove_all(PathOf(OutputFolderFor(path, {})));
        ASSERT_FALSE(MakeOutputFolder(path, {}));
        int blocks = 0;
        // The two callbacks share `blocks`: the first counts the progress calls and the second
        // says stop once enough have come.
        const RunReport report =
            RunHearing(request, {[&](std::uint64_t, std::uint64_t) { ++blocks; },
                                 [&] { return blocks >= blocksBeforeStop; }});
        ASSERT_TRUE(report.stopped) << blocksBeforeStop;
        const auto left = FilesOf(OutputFolderFor(path, {}));
        EXPECT_EQ(left.size(), report.pieces.size()) << blocksBeforeStop;
        // Fewer files than the whole run shows that the stop took effect before the end.
        EXPECT_LT(left.size(), whole.size()) << blocksBeforeStop;
        for (const auto& [name, bytes] : left) {
            // Checked first because at() throws for a name that is not there.
            ASSERT_TRUE(whole.contains(name)) << Utf8FromWide(name);
            EXPECT_TRUE(SameBytes(bytes, whole.at(name))) << Utf8FromWide(name);
        }
    }
}

TEST(RunHearing, SaysWhyTheSourceOrAPieceCouldNotBeHad) {
    TempFolder folder;
    // RequestOf makes the output folder for the missing book too, so the source is the one thing
    // that can fail.
    const RunReport missing = RunHearing(RequestOf(folder.Child(L"missing.txt"), 40));
    EXPECT_EQ(missing.outcome, SplitOutcome::SourceNotOpened);
    ASSERT_TRUE(missing.openFailure);
    EXPECT_TRUE(missing.failedPiece.empty());

    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, Book());
    SplitRequest request = RequestOf(path, 40);
    // remove takes away a directory only while it is empty, which holds here as nothing has run
    // yet. The request still points to the folder that is gone.
    std::filesystem::remove(PathOf(OutputFolderFor(path, {})));
    const RunReport noFolder = RunHearing(request);
    EXPECT_EQ(noFolder.outcome, SplitOutcome::PieceNotCreated);
    EXPECT_TRUE(noFolder.openFailure);
    EXPECT_FALSE(noFolder.failedPiece.empty());
}

// A book with a site's leftovers: its heading repeated, a link, a run of
// blank lines, an indent of plain spaces and a slogan line of the site's.
Bytes LeftoversBook() {
    Bytes book;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        const Bytes heading = "第" + std::to_string(chapter) + "章 题";
        book += heading + "\r\n" + heading + "\r\nwww.example.com\r\n\r\n\r\n";
        // 200 text lines, with two headings, a link, two blanks and a slogan, make 206 lines a
        // chapter; the expected line numbers below depend on it.
        for (int line = 0; line < 200; ++line) book += "  清晨的雨落在老城的石板路上。\r\n";
        book += "本书首发站\r\n";
    }
    return book;
}

// The preview tells each line the run would take, with its number in the
// source, and counts what the run counts; it writes nothing.
TEST(PreviewCleaning, TellsTheLinesARunTakesAndWritesNothing) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, LeftoversBook());
    ReaderChoices choices;
    choices.txt.cut = TxtCut::ChaptersEach;
    // Filled by position: seven switches, the last one off, and then the pattern for lines to
    // remove. The pattern matches the start of the slogan line.
    choices.cleaning = {true, true, true, true, true, true, false, "^本书首发"};
    // RequestOf is not used here, as it would make the output folder that the preview must be
    // shown not to need.
    const SplitRequest request =
        std::get<SplitRequest>(RequestFor({path, std::nullopt, std::nullopt}, choices));

    const CleaningPreview preview = PreviewCleaning(request);
    EXPECT_EQ(preview.outcome, SplitOutcome::Completed);
    // Nothing beside the book, not even its folder.
    EXPECT_EQ(FilesIn(folder.Path().wstring()), 1u);
    std::vector<CleanedLine> taken;
    std::size_t indented = 0;
    for (const CleanedLine& line : preview.lines) {
        if (line.rule == CleanRule::Indent) ++indented;
        // Lines that only lose spaces are kept out of the exact list; the indents are checked by
        // their number instead. Counting them from the lines needs a preview limit of at least
        // 612: 600 indents and 12 lines taken.
        if (line.rule != CleanRule::Indent && line.rule != CleanRule::Spaces) taken.push_back(line);
    }
    std::vector<CleanedLine> expected;
    for (std::uint64_t chapter = 0; chapter < 3; ++chapter) {
        const std::uint64_t first = chapter * 206 + 1;
        const std::string heading = "第" + std::to_string(chapter + 1) + "章 题";
        expected.push_back({first + 1, CleanRule::Titles, heading});
        expected.push_back({first + 2, CleanRule::Urls, "www.example.com"});
        expected.push_back({first + 4, CleanRule::Blanks, ""});
        expected.push_back({first + 205, CleanRule::Removed, "本书首发站"});
    }
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(indented, 600u);

    ASSERT_FALSE(MakeOutputFolder(path, choices.output));
    const RunReport run = RunHearing(request);
    EXPECT_EQ(run.outcome, SplitOutcome::Completed);
    EXPECT_EQ(preview.counts, run.cleaned);
    EXPECT_EQ(run.cleaned[static_cast<std::size_t>(CleanRule::Indent)], 600u);
    EXPECT_EQ(run.cleaned[static_cast<std::size_t>(CleanRule::Removed)], 3u);

    const CleaningPreview missing = PreviewCleaning(
        std::get<SplitRequest>(RequestFor({folder.Child(L"missing.txt"), {}, {}}, choices)));
    EXPECT_EQ(missing.outcome, SplitOutcome::SourceNotOpened);
    EXPECT_TRUE(missing.openFailure);
}

TEST(PreviewCleaning, KeepsTheFirstLinesOfManyAndCountsThemAll) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    Bytes book = "第1章 题\r\n";
    // Ten more indented lines than the preview keeps, so the list is cut short while the count
    // goes on.
    for (std::size_t line = 0; line < kPreviewedLines + 10; ++line) book += "  雨。\r\n";
    WriteBytes(path, book);
    ReaderChoices choices;
    choices.cleaning.indent = true;
    const CleaningPreview preview = PreviewCleaning(
        std::get<SplitRequest>(RequestFor({path, std::nullopt, std::nullopt}, choices)));
    EXPECT_EQ(preview.lines.size(), kPreviewedLines);
    EXPECT_EQ(preview.counts[static_cast<std::size_t>(CleanRule::Indent)], kPreviewedLines + 10);
    EXPECT_EQ(preview.lines.back().line, kPreviewedLines + 1);
}

}  // namespace
}  // namespace quillan::model
