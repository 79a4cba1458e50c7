/*
 * Tests a list of books from adding a path to making an order for the engine. Adding, selecting
 * and removing share one selection, which is empty only while the list is. Choices are held for
 * each book, and the list keeps its own for books still to come. A survey has to be taken into a
 * book before its table of contents can be edited, and an order made afterwards carries that table
 * only if it was changed.
 */
#include <gtest/gtest.h>

#include "BookList.h"
#include "ModelBooks.h"
#include "TempFolder.h"

namespace quillan::model {
namespace {

using quillan::testing::TempFolder;

TEST(BookList, AddsBooksOnceEachAndSelectsTheOneAdded) {
    TempFolder folder;
    BookList books;
    EXPECT_FALSE(books.Selected());
    // Neither file is written, so a path can be listed without a book behind it.
    const std::wstring first = folder.Child(L"a.txt");
    const std::wstring second = folder.Child(L"b.txt");
    EXPECT_EQ(books.Add(first), BookAdded::Added);
    EXPECT_EQ(books.Add(second), BookAdded::Added);
    EXPECT_EQ(books.Selected(), 1u);
    // The same file by another spelling of its path is the book listed.
    const std::wstring again = folder.Prefix() + L"." + folder.Prefix().back() + L"a.txt";
    // The added part is a dot and the folder's own separator, as in "folder/./a.txt". Comparing
    // paths as plain text would list the book twice. Adding it again also selects it, so the
    // selection goes from 1 back to 0.
    EXPECT_EQ(books.Add(again), BookAdded::AlreadyListed);
    EXPECT_EQ(books.Size(), 2u);
    EXPECT_EQ(books.Selected(), 0u);
#ifdef _WIN32
    // File names on Windows ignore case, so this is the second book again; elsewhere it is a
    // third.
    EXPECT_EQ(books.Add(folder.Child(L"B.TXT")), BookAdded::AlreadyListed);
#else
    EXPECT_EQ(books.Add(folder.Child(L"B.TXT")), BookAdded::Added);
#endif
}

TEST(BookList, RemovingMovesTheSelectionToANeighbour) {
    struct Case {
        std::size_t selected;
        std::size_t removed;
        std::optional<std::size_t> after;
    };
    // The selection afterwards is an index into the shorter list. In {2, 0, 1} the third book
    // stays selected, but it now lies at 1.
    const Case cases[] = {
        {1, 1, 1},  // the book after takes its place
        {2, 2, 1},  // the last: the one before
        {2, 0, 1},  // a book before it: it keeps its book
        {0, 2, 0},  // a book after it
    };
    for (const Case& c : cases) {
        BookList books;
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) books.Add(name);
        books.Select(c.selected);
        books.Remove(c.removed);
        EXPECT_EQ(books.Size(), 2u);
        EXPECT_EQ(books.Selected(), c.after) << c.selected << " " << c.removed;
    }
    BookList one;
    one.Add(L"a.txt");
    one.Remove(0);
    EXPECT_FALSE(one.Selected());
    // With the list empty again no index is valid, not even 0, and selecting throws rather than
    // leaving a selection without a book.
    EXPECT_THROW(one.Select(0), std::out_of_range);
}

TEST(BookList, ChoicesServeAllOrTheSelectedBook) {
    BookList books;
    for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt"}) books.Add(name);
    ReaderChoices epub;
    epub.kind = OutputKind::Epub;
    books.Select(1);
    books.ApplyToSelected(epub);
    EXPECT_EQ(books.ChoicesFor(0), ReaderChoices());
    EXPECT_EQ(books.ChoicesFor(1), epub);

    ReaderChoices parts;
    parts.txt.cut = TxtCut::EqualParts;
    // The choices for all replace those that the second book had been given for itself.
    books.ApplyToAll(parts);
    for (std::size_t index = 0; index < books.Size(); ++index) {
        EXPECT_EQ(books.ChoicesFor(index), parts) << index;
    }
    // A book added later takes the list's choices.
    books.Add(L"d.txt");
    EXPECT_EQ(books.ChoicesFor(3), parts);
}

TEST(BookList, ASurveyBringsFreshEdits) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    quillan::testing::WriteBytes(path, testing::SmallBook());
    BookList books;
    books.Add(path);
    OpenBook& book = books.At(0);
    auto surveyed = SurveyBook(book.source);
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    TakeSurvey(book, std::get<BookSurvey>(surveyed));
    // Five headings: the two volumes and three chapters of the small book.
    ASSERT_EQ(book.edits.Size(), 5u);
    book.edits.Tick(0, false);
    // The same survey is taken twice, with an edit between. The second time starts the edits
    // afresh, so ticks made by hand do not outlive a new survey.
    TakeSurvey(book, std::get<BookSurvey>(surveyed));
    EXPECT_FALSE(book.edits.Edited());
}

TEST(BookList, AnOrderCarriesTheEditsOnlyWhenThereAreAny) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    quillan::testing::WriteBytes(path, testing::SmallBook());
    BookList books;
    books.Add(path);
    auto surveyed = SurveyBook(books.At(0).source);
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    TakeSurvey(books.At(0), std::get<BookSurvey>(surveyed));

    auto order = OrderFor(books, 0);
    ASSERT_TRUE(std::holds_alternative<BookOrder>(order));
    EXPECT_EQ(std::get<BookOrder>(order).request.m_strSourcePath, path);
    // Without an edit the order holds no table of contents at all, not a copy of the one surveyed.
    EXPECT_FALSE(std::get<BookOrder>(order).toc);

    books.At(0).edits.Tick(1, false);
    order = OrderFor(books, 0);
    ASSERT_TRUE(std::holds_alternative<BookOrder>(order));
    EXPECT_EQ(std::get<BookOrder>(order).toc, TocText(books.At(0).edits.Toc()));

    // The pattern is changed after the survey, so the order has to check it anew. The unclosed
    // group gives the pattern's error in place of an order.
    books.At(0).source.headingPattern = "(";
    EXPECT_TRUE(std::holds_alternative<PatternError>(OrderFor(books, 0)));
}

}  // namespace
}  // namespace quillan::model
