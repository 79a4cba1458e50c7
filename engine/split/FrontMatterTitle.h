// What the text before a book's first heading is called: the book's own
// title, as its front matter gives it, or 前言.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// The title in the first lines of a front matter (UTF-8, white space
// trimmed): the name of a line that begins with 《书名》, the value of a
// line 书名：…, else the first short line that is no sentence, label or
// ornament; else "前言".
std::string FrontMatterTitle(const std::vector<std::string>& lines);

// A book's title and its author (empty: not named).
struct BookNames {
    std::string title;
    std::string author;
};

// What the lines of a front matter name of their book, and the lines that
// name it (their index in `lines`): 《书名》 (and 作者：… after it),
// 书名：…, 书名◎作者, [书名 / 作者 著], 书名【作者】 for the title, the
// first line of them that does; 作者：… for the author, unless the title's
// line names it.
struct FrontMatterNames {
    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<std::size_t> titleLine;
    std::optional<std::size_t> authorLine;
};
FrontMatterNames NamesInFrontMatter(const std::vector<std::string>& lines);

// The title that a line of the front matter names, as NamesInFrontMatter
// finds it; nothing when no line does.
std::optional<std::string> FrontMatterNamedTitle(const std::vector<std::string>& lines);

// The author that the front matter names; nothing when it names none.
std::optional<std::string> FrontMatterAuthor(const std::vector<std::string>& lines);

// What a file's name (UTF-8, without folder and extension) says of its
// book: the name in 《》 anywhere in it, else the title of the forms a
// front matter's line has, or of 作者-书名 (both of Chinese letters), else
// the whole name; and the author of those forms, or after 作者： in it, up
// to a space or a bracket.
std::string TitleOfFileName(std::string_view stem);
std::optional<std::string> AuthorOfFileName(std::string_view stem);

}  // namespace quillan
