// The pages of an EPUB book's text: one XHTML file per chapter, each line
// that is not blank a paragraph without the source's indent, the heading
// line a heading. A chapter larger than a page may be is continued on more
// pages, cut at line ends.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// The most bytes a page's file takes, unless one line alone is larger.
inline constexpr std::size_t kLargestPageBytes = 260 * 1024;

// Receives each page as it is finished.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void Page(const std::string& file, const std::string& xhtml) = 0;
};

// What the first line of a chapter that is not blank is.
enum class ChapterHeading {
    None,     // a paragraph: the text before the first heading, a book without headings
    Volume,   // <h1>
    Chapter,  // <h2>
};

class TextPages {
public:
    TextPages(PageSink& sink, std::string language, std::size_t largestPage = kLargestPageBytes);

    // Ends the chapter before, and begins one whose pages are titled
    // `title`. Returns the file of its first page, which is made when a
    // line that is not blank comes.
    std::string BeginChapter(std::string title, ChapterHeading heading);
    // A line of the chapter, UTF-8, without its line end.
    void Line(std::string_view line);
    // Ends the last page; a book without text gets one empty page.
    void Finish();

    // The files of the pages made, in reading order.
    const std::vector<std::string>& Files() const { return m_files; }

private:
    void StartPage();
    void EndPage();

    PageSink& m_sink;
    const std::string m_language;
    const std::size_t m_nLargestPage;
    std::string m_title;
    ChapterHeading m_heading = ChapterHeading::None;  // of the next line, if it begins the chapter
    std::string m_page;                               // the page being made, if open
    bool m_pageOpen = false;
    bool m_pageHasText = false;
    std::string m_paragraph;
    std::vector<std::string> m_files;
};

// The text of a line with the indent of the source (spaces, tabs,
// ideographic spaces) and the line end's CR left out; empty for a blank line.
std::string_view ParagraphText(std::string_view line);

}  // namespace quillan
