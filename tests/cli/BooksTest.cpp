// Several books in one command: each is split as a command of its own would
// split it, its lines whole and in the order given, whatever the jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"

namespace quillan::cli {
namespace {

using quillan::testing::TempFolder;

// Holds one command over several books to what the same books give in commands of their own: Said
// records a command's text and OneByOne builds the expected text from single runs. A book is 20 *
// 64 = 1280 bytes, more than one piece of 1024 and less than two, hence the 000 and 001 pieces of
// each book in the cases.
class BooksTest : public testing::BookCommandTest {
protected:
    // Books of 20 lines of 64 bytes: pieces of 1 KB give two each.
    void SetUp() override {
        for (const wchar_t* name : {L"A.txt", L"B.txt", L"C.txt", L"D.txt"}) {
            testing::WriteTextFile(m_books.Path() / name, 20);
        }
        // The same file name in a second folder, for the case where two sources share a stem.
        testing::WriteTextFile(m_others.Path() / L"A.txt", 20);
    }

    // Builds paths without looking for the files, so a name such as Missing.txt passes through and
    // is left for the command to fail on.
    std::vector<std::wstring> Books(const std::vector<std::wstring>& names) const {
        std::vector<std::wstring> paths;
        for (const std::wstring& name : names) paths.push_back(m_books.Child(name));
        return paths;
    }

    // What the command wrote, each text marked with its channel, in the
    // order written; its status in `status`.
    static std::wstring Said(const std::vector<std::wstring>& arguments, int& status) {
        // Both sinks write to one transcript, which keeps the order between the two channels; a
        // transcript for each would lose it.
        auto transcript = std::make_shared<testing::Transcript>();
        testing::RecordingSink out(false, testing::Channel::Out, transcript);
        testing::RecordingSink err(false, testing::Channel::Err, transcript);
        status = RunCommand(arguments, out, err);
        std::wstring said;
        for (const testing::Entry& entry : *transcript) {
            // The mark goes before each entry, so a text that moved to the other channel, or was
            // divided into other writes, no longer compares equal.
            said += (entry.channel == testing::Channel::Out ? L"out:" : L"err:") + entry.text;
        }
        return said;
    }

    // What the books' commands of one book each write, one after another,
    // their pieces removed again.
    std::wstring OneByOne(const std::vector<std::wstring>& options,
                          const std::vector<std::wstring>& sources) {
        std::wstring all;
        for (const std::wstring& source : sources) {
            // A fresh copy for each source, as the source and the output must follow the options
            // and must not pile up from book to book.
            std::vector<std::wstring> arguments = options;
            arguments.push_back(source);
            arguments.push_back(m_pieces.Prefix());
            int status = 0;
            // The status is not kept: a book that fails counts here by the text it writes, in its
            // place among the others.
            all += Said(arguments, status);
        }
        // The command under test writes to the same folder, and pieces left here would pass for
        // its own.
        for (const auto& file : std::filesystem::directory_iterator(m_pieces.Path())) {
            std::filesystem::remove(file.path());
        }
        return all;
    }

    // A folder apart from m_books, so that it can hold another A.txt.
    TempFolder m_others;
};

// The expected text is that of the single runs joined in the order given, then one summary line.
// For A, Missing, B and C with three jobs, Missing's error must stand between the texts of A and
// B, even if another book is finished first.
TEST_F(BooksTest, EachBookIsWrittenAsAloneAndSaidWholeInOrder) {
    struct Case {
        const char* name;
        std::vector<std::wstring> options;
        std::vector<std::wstring> books;  // in m_books; Missing.txt is not there
        int status;
        // Listed by name and not in the order of the command: the case that gives D, B, A still
        // begins with A000.txt.
        std::vector<std::wstring> pieces;
        std::wstring summary;
    };
    // Goes to the single runs and the joint run alike, as do the case's own options, so that their
    // texts can be compared.
    const std::vector<std::wstring> kSize = {L"--size=1", L"--verbose"};
    // The job counts lie below, at and above the number of books, since the text must not depend
    // on them.
    const Case cases[] = {
        {"two good books",
         {L"--jobs=2"},
         {L"A.txt", L"B.txt"},
         kExitSuccess,
         {L"A000.txt", L"A001.txt", L"B000.txt", L"B001.txt"},
         L"out:2 books written.\n"},
        {"one missing among good ones",
         {L"--jobs=3"},
         {L"A.txt", L"Missing.txt", L"B.txt", L"C.txt"},
         kExitFailure,
         {L"A000.txt", L"A001.txt", L"B000.txt", L"B001.txt", L"C000.txt", L"C001.txt"},
         L"err:3 books written, 1 failed.\n"},
        {"one at a time, in order",
         {L"--jobs=1"},
         {L"D.txt", L"B.txt", L"A.txt"},
         kExitSuccess,
         {L"A000.txt", L"A001.txt", L"B000.txt", L"B001.txt", L"D000.txt", L"D001.txt"},
         L"out:3 books written.\n"},
        {"more jobs than books, in order",
         {L"--jobs=8"},
         {L"D.txt", L"C.txt", L"B.txt", L"A.txt"},
         kExitSuccess,
         {L"A000.txt", L"A001.txt", L"B000.txt", L"B001.txt", L"C000.txt", L"C001.txt", L"D000.txt",
          L"D001.txt"},
         L"out:4 books written.\n"},
        {"dry runs side by side write nothing",
         {L"--jobs=2", L"--dry-run"},
         {L"A.txt", L"B.txt", L"C.txt"},
         kExitSuccess,
         {},
         L"out:3 books written.\n"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::wstring> options = kSize;
        options.insert(options.end(), test.options.begin(), test.options.end());
        // Has to come before the joint run: it writes to the same folder and empties it
        // afterwards, which would remove the pieces checked below.
        const std::wstring alone = OneByOne(options, Books(test.books));
        std::vector<std::wstring> arguments = options;
        for (const std::wstring& book : Books(test.books)) arguments.push_back(book);
        arguments.push_back(m_pieces.Prefix());
        int status = 0;
        EXPECT_EQ(Said(arguments, status), alone + test.summary);
        EXPECT_EQ(status, test.status);
        EXPECT_EQ(m_pieces.FileNames(), test.pieces);
        // The names are compared as a whole list, so each case has to start with an empty folder.
        for (const auto& file : std::filesystem::directory_iterator(m_pieces.Path())) {
            std::filesystem::remove(file.path());
        }
    }
}

// The refusal covers the whole command: B.txt is a good book in two of the cases, yet no piece of
// it may appear.
TEST_F(BooksTest, BooksThatCannotGoSideBySideAreRefusedBeforeAnyIsWritten) {
    struct Case {
        const char* name;
        // Full paths, unlike the names in the test above, because one case takes books from two
        // folders.
        std::vector<std::wstring> sources;
        std::wstring output;
        std::wstring mentions;
    };
    // A piece is named after its book's stem, so two books called A would both write A000.txt; a
    // book given twice falls under the same rule. In the last case the output ends in x-, which
    // names no existing folder.
    const Case cases[] = {
        {"the same stem from two folders",
         {m_books.Child(L"A.txt"), m_books.Child(L"B.txt"), m_others.Child(L"A.txt")},
         m_pieces.Prefix(),
         L"have the same name"},
        {"one book twice",
         {m_books.Child(L"A.txt"), m_books.Child(L"A.txt")},
         m_pieces.Prefix(),
         L"have the same name"},
        {"an OUTPUT that is no folder",
         {m_books.Child(L"A.txt"), m_books.Child(L"B.txt")},
         m_pieces.Child(L"x-"),
         L"is no folder"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::wstring> arguments = {L"--size=1"};
        arguments.insert(arguments.end(), test.sources.begin(), test.sources.end());
        arguments.push_back(test.output);
        EXPECT_EQ(Run(arguments), kExitUsage);
        EXPECT_EQ(m_out.AllText(), L"");
        const std::wstring said = m_err.AllText();
        EXPECT_NE(said.find(test.mentions), std::wstring::npos) << said;
        // The leading line feed requires the hint to stand on a line of its own after the reason.
        EXPECT_TRUE(said.ends_with(L"\nTry 'quillan --help' for more information.\n")) << said;
        EXPECT_EQ(m_pieces.FileNames(), std::vector<std::wstring>{});
    }
}

}  // namespace
}  // namespace quillan::cli
