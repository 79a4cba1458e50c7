// Commands that are refused: each ends with its status and says why on
// standard error, and writes no piece anywhere.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "UserNotice.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::WriteBytes;

// Runs a table of command lines through the fixture's Run in one test, and compares the exit
// status, the text of standard error and the file names in two folders with what each row expects.
// The row's bytes are written to m_source first, then the folder of books is listed, then the
// command runs; the listing has to come between the two. All rows share the fixture's folders and
// the two broken cover files made at the start.
class RefusalsTest : public testing::BookCommandTest {};

// Two headings with text under each, so a row that uses this book is not refused for want of
// chapters and the option it tries is what fails.
const Bytes kChapters = "第一章 山雨欲来\r\n　　天色暗了。\r\n\r\n第二章 风起\r\n　　他走了。\r\n";

TEST_F(RefusalsTest, EndsWithItsStatusSaysWhyAndWritesNothing) {
    const std::wstring pieces = m_pieces.Prefix();
    const std::wstring gif = m_books.Child(L"cover.gif");
    WriteBytes(gif, "GIF89a");
    // The length 16 is given because the bytes contain zeros: read as a C string they would end
    // after the 8 of the signature. 8 + 4 for the length + 4 for the type makes 16.
    const std::wstring cutShort = m_books.Child(L"cover.png");
    // The signature and IHDR's length and type, without its width and height.
    WriteBytes(cutShort, Bytes("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    struct Case {
        const char* name;
        Bytes source;
        std::vector<std::wstring> arguments;
        int status;
        // Empty where the beginning is not pinned down, since every text starts with an empty one;
        // such rows rely on their mentions instead.
        std::wstring starts;                 // what standard error begins with
        std::vector<std::wstring> mentions;  // what it says somewhere
    };
    // In the second row --size takes the next argument, the book's path, as its value, so the
    // message quotes that path.
    const Case cases[] = {
        {"two modes",
         Bytes(5000, 'a'),
         {L"--size=1", L"--chars=2", m_source},
         kExitUsage,
         L"quillan: ",
         {L"\nTry 'quillan --help' for more information.\n"}},
        {"a file name given as the size",
         Bytes(5000, 'a'),
         {L"--size", m_source, pieces},
         kExitUsage,
         L"quillan: --size takes a number, not \"" + m_source + L"\"\n",
         {L"\nTry 'quillan --help' for more information.\n"}},
        // A book without headings is refused with a way out.
        {"no chapter headings",
         "no heading\r\nat all\r\n",
         {L"--chapters=1", m_source, pieces},
         kExitFailure,
         L"",
         {L"--heading", L"--size"}},
        {"no chapters to a piece",
         "no heading\r\nat all\r\n",
         {L"--chapters=0", m_source},
         kExitFailure,
         L"非法参数!",
         {}},
        // A cover that is no image is a clear error.
        {"a cover that is no image",
         kChapters,
         {L"--format=epub", L"--cover=" + gif, m_source, pieces},
         kExitFailure,
         L"",
         {L"neither a JPEG nor a PNG"}},
        {"a cover cut short",
         kChapters,
         {L"--format=epub", L"--cover=" + cutShort, m_source, pieces},
         kExitFailure,
         L"",
         {L"cut short", L"cover.png"}},
        // What an EPUB cannot hold is no value.
        {"an author of white space",
         kChapters,
         {L"--format=epub", L"--author= ", m_source, pieces},
         kExitUsage,
         L"quillan: --author needs a value",
         {L"\nTry 'quillan --help' for more information.\n"}},
        {"a title of a control character",
         kChapters,
         {L"--format=epub", L"--title=\x01", m_source, pieces},
         kExitUsage,
         L"quillan: --title takes UTF-8 text",
         {L"\nTry 'quillan --help' for more information.\n"}},
        {"a language of digits",
         kChapters,
         {L"--format=epub", L"--language=123", m_source, pieces},
         kExitUsage,
         L"quillan: --language takes a language tag",
         {L"\"123\""}},
        {"a missing cover",
         kChapters,
         {L"--format=epub", L"--cover=" + m_books.Child(L"none.png"), m_source, pieces},
         kExitFailure,
         L"",
         {L"none.png"}},
        // A dry run ends as the command would.
        {"a dry run that needs no split",
         Bytes(100, 'a'),
         {L"--dry-run", L"--size=1", m_source, pieces},
         kExitFailure,
         L"",
         {notices::kNoSplitNeeded}},
        {"a dry run of a missing source",
         Bytes(100, 'a'),
         {L"--dry-run", m_books.Child(L"missing.txt")},
         kExitFailure,
         notices::kOpenSourceFailed,
         {}},
    };
    for (const Case& c : cases) {
        WriteBytes(m_source, c.source);
        // Listed after the source is written, so that the source and the covers count as already
        // there.
        const std::vector<std::wstring> books = m_books.FileNames();
        EXPECT_EQ(Run(c.arguments), c.status) << c.name;
        const std::wstring said = m_err.AllText();
        EXPECT_TRUE(said.starts_with(c.starts)) << c.name << ": " << Utf8FromWide(said);
        for (const std::wstring& mention : c.mentions) {
            EXPECT_NE(said.find(mention), std::wstring::npos)
                << c.name << ": " << Utf8FromWide(mention) << " in " << Utf8FromWide(said);
        }
        EXPECT_EQ(m_out.AllText(), L"") << c.name;
        // The loop does not empty this folder, so a piece left by one row would fail the later
        // rows too.
        EXPECT_TRUE(m_pieces.FileNames().empty()) << c.name;
        // Catches a file left beside the source, which matters for rows that pass no prefix; only
        // names are compared, not contents.
        EXPECT_EQ(m_books.FileNames(), books) << c.name;
    }
}

}  // namespace
}  // namespace quillan::cli
