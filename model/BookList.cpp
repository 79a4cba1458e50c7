/*
 * Keeps the list of open books, which one is selected, and the reader choices that apply to each,
 * and builds a book's order from them. Paths are compared in a normalised form, so adding a listed
 * book again only selects it. A book follows the shared choices until it is given its own.
 * Removing books shifts the selection so that it stays within the list.
 */
#include "BookList.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "PathText.h"

namespace quillan::model {

namespace {

// The work is on the text of the path: books/../a.txt and a.txt compare equal, but links are not
// followed. If no absolute path can be had, the path is normalised as given.
std::wstring ComparablePath(const std::wstring& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(PathOf(path), error);
    if (error) absolute = PathOf(path);
    std::wstring text = TextOf(absolute.lexically_normal());
#ifdef _WIN32
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
#endif
    return text;
}

}  // namespace

std::variant<BookOrder, PatternError> OrderFor(const BookList& books, std::size_t index) {
    const OpenBook& book = books.At(index);
    std::variant<SplitRequest, PatternError> request =
        RequestFor(book.source, books.ChoicesFor(index));
    if (PatternError* error = std::get_if<PatternError>(&request)) return std::move(*error);
    BookOrder order{std::move(std::get<SplitRequest>(request)), std::nullopt};
    // The table of contents is sent only when the user changed it; otherwise the order leaves it
    // unset.
    if (book.edits.Edited()) order.toc = TocText(book.edits.Toc());
    return order;
}

bool SamePath(const std::wstring& first, const std::wstring& second) {
    return ComparablePath(first) == ComparablePath(second);
}

void TakeSurvey(OpenBook& book, BookSurvey survey) {
    // The edits must be made first, since the next line moves the survey away.
    book.edits = ChapterEdits(survey.chapters);
    book.survey = std::move(survey);
}

std::optional<std::size_t> BookList::Find(const std::wstring& path) const {
    const std::wstring wanted = ComparablePath(path);
    for (std::size_t index = 0; index < m_books.size(); ++index) {
        if (ComparablePath(m_books[index].source.path) == wanted) return index;
    }
    return std::nullopt;
}

BookAdded BookList::Add(const std::wstring& path) {
    if (const std::optional<std::size_t> listed = Find(path)) {
        m_selected = listed;
        return BookAdded::AlreadyListed;
    }
    m_books.push_back(
        {BookSource{path, std::nullopt, std::nullopt}, std::nullopt, {}, std::nullopt});
    m_selected = m_books.size() - 1;
    return BookAdded::Added;
}

void BookList::Remove(std::size_t index) {
    // Throws for an index out of range before anything is changed.
    m_books.at(index);
    m_books.erase(m_books.begin() + static_cast<std::ptrdiff_t>(index));
    // With three books and the last selected, removing the first moves the selection from 2 to 1,
    // and so does removing the last. Removing the selected middle one leaves it at 1, now the book
    // that followed.
    if (m_books.empty()) {
        m_selected.reset();
    } else if (m_selected && (*m_selected > index || *m_selected == m_books.size())) {
        --*m_selected;
    }
}

void BookList::Select(std::size_t index) {
    m_books.at(index);  // a book that is not listed cannot be selected
    m_selected = index;
}

const ReaderChoices& BookList::ChoicesFor(std::size_t index) const {
    const OpenBook& book = m_books.at(index);
    return book.ownChoices ? *book.ownChoices : m_choices;
}

void BookList::ApplyToAll(const ReaderChoices& choices) {
    m_choices = choices;
    // Own choices would hide the shared ones, so they are dropped.
    for (OpenBook& book : m_books) book.ownChoices.reset();
}

void BookList::ApplyToSelected(const ReaderChoices& choices) {
    if (m_selected) m_books.at(*m_selected).ownChoices = choices;
}

}  // namespace quillan::model
