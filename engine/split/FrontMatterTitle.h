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

// The title that a line of the front matter names: 《书名》… or 书名：…;
// nothing when no line does.
std::optional<std::string> FrontMatterNamedTitle(const std::vector<std::string>& lines);

// The value of a line 作者：… of the front matter; nothing without one.
std::optional<std::string> FrontMatterAuthor(const std::vector<std::string>& lines);

// What a file's name (UTF-8, without folder and extension) says of its
// book: the name in 《》 anywhere in it, else the whole name; and the author
// after 作者： in it, if any, up to a space or a bracket.
std::string TitleOfFileName(std::string_view stem);
std::optional<std::string> AuthorOfFileName(std::string_view stem);

}  // namespace quillan
