// What the text before a book's first heading is called: the book's own
// title, as its front matter gives it, or 前言.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillan {

// The title in the first lines of a front matter (UTF-8, white space
// trimmed): the name of a line that begins with 《书名》, the value of a
// line 书名：…, else the first short line that is no sentence, label or
// ornament; else "前言".
std::string FrontMatterTitle(const std::vector<std::string>& lines);

}  // namespace quillan
