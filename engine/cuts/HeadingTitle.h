// The title a heading gives wherever it is shown (a piece's name, an EPUB
// book's table of contents, a listing): the heading line without what
// download sites add to it. The book's text keeps the line as it is.
#pragma once

#include <string>
#include <string_view>

namespace quillan {

struct Heading;

// `utf8Heading` without a leading 正文 label before a heading (正文 第一章 …),
// without links, brackets holding an ad (尽在, 更多, 本章未完, http, www,
// .com) and slogans such as 全本…尽在：…, each run of white space made one
// space. Cleaning a clean title changes nothing.
std::string CleanTitle(std::string_view utf8Heading);

// The title of a heading found in a book: also without the prefix that the
// book writes before every heading (《》目录 第一回 …).
std::string HeadingTitle(const Heading& heading);

}  // namespace quillan
