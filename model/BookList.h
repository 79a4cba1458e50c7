// The books open in the window: each with what the user said of it, its
// survey once made, its chapter edits and, where the user chose so, choices
// of its own; one set of choices serves the others.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BookSurvey.h"
#include "ChapterEdits.h"
#include "ReaderChoices.h"

namespace quillan::model {

struct OpenBook {
    BookSource source;
    std::optional<BookSurvey> survey;
    ChapterEdits edits;
    std::optional<ReaderChoices> ownChoices;  // nothing: the list's
};

// Sets the survey of `book` and edits afresh from its chapters.
void TakeSurvey(OpenBook& book, BookSurvey survey);

enum class BookAdded { Added, AlreadyListed };

class BookList {
public:
    BookList() = default;
    explicit BookList(ReaderChoices choices) : m_choices(std::move(choices)) {}

    std::size_t Size() const { return m_books.size(); }
    OpenBook& At(std::size_t index) { return m_books.at(index); }
    const OpenBook& At(std::size_t index) const { return m_books.at(index); }

    // Adds the book at `path` and selects it; a book already listed by the
    // same path (as the system names files: without case on Windows) is
    // selected instead.
    BookAdded Add(const std::wstring& path);
    // The selection moves to the book after, or the one before at the end.
    void Remove(std::size_t index);
    void Select(std::size_t index);
    std::optional<std::size_t> Selected() const { return m_selected; }

    // The choices for the book at `index`: its own, or the list's.
    const ReaderChoices& ChoicesFor(std::size_t index) const;
    // The list's choices, for every book: none keeps choices of its own.
    void ApplyToAll(const ReaderChoices& choices);
    // Choices of its own for the selected book alone; nothing without one.
    void ApplyToSelected(const ReaderChoices& choices);
    const ReaderChoices& SharedChoices() const { return m_choices; }

private:
    std::optional<std::size_t> Find(const std::wstring& path) const;

    std::vector<OpenBook> m_books;
    std::optional<std::size_t> m_selected;
    ReaderChoices m_choices;
};

// What running a book takes: the engine's request by its choices and,
// when its chapters were edited, the table of contents that says so, for
// `--toc=FILE` (the request itself goes by the headings as found).
struct BookOrder {
    SplitRequest request;
    std::optional<std::string> toc;
};
// The order for the book at `index` by its choices, which FindChoiceFault
// passes; or why its heading pattern does not compile.
std::variant<BookOrder, PatternError> OrderFor(const BookList& books, std::size_t index);

// Whether two paths lead to the same file by their names: made absolute
// and normal, and compared without case on Windows.
bool SamePath(const std::wstring& first, const std::wstring& second);

}  // namespace quillan::model
