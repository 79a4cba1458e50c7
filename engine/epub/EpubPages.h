// The pages of an EPUB book's text: one XHTML file per chapter, each line
// that is not blank a paragraph without the source's indent, the heading
// line a heading. A chapter larger than a page may be is continued on more
// pages, cut at line ends; a paragraph larger than a page is cut at
// character boundaries, each page holding a paragraph of its part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillan {

// The most bytes a page's file takes.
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
    // `title`, its heading's title: a heading line longer than the title
    // that it starts with shows the title as the heading and the rest as
    // a paragraph. Returns the file of its first page, which is made when
    // a line that is not blank comes.
    std::string BeginChapter(std::string title, ChapterHeading heading);
    // The book's title and author (if any) set large, at the top of the
    // chapter's first page: a title page, its blurb the lines that follow.
    void TitleBlock(std::string_view title, std::string_view author);
    // A line of the chapter, UTF-8, without its line end.
    void Line(std::string_view line);
    // A line too long to be held whole, given in parts of whole characters:
    // the first without its indent and not blank, the others as they come,
    // and the last, without its line end, to EndLine. The pages are the
    // same as Line would make of the whole line.
    void LinePart(std::string_view part);
    void EndLine(std::string_view last);
    // Ends the last page; a book without text gets one empty page.
    void Finish();

    // The pages made, whose files are PageFileName(1) on in reading order.
    std::size_t PageCount() const { return m_nPages; }

private:
    // What the chapter's heading line `text` holds past its title, when the
    // title is the line's start and shorter; empty otherwise.
    std::string_view RunOn(std::string_view text) const;
    void StartPage();
    void EndPage();
    // Opens the paragraph of the chapter's next text on a page of its own.
    void OpenLongParagraph();
    // Adds `text` to the open paragraph, going on to a new page, between
    // two characters, where the page is full.
    void AddToParagraph(std::string_view text);
    void CloseParagraph();
    std::size_t RoomLeft() const;

    PageSink& m_sink;
    const std::string m_language;
    const std::size_t m_nLargestPage;
    std::string m_title;
    ChapterHeading m_heading = ChapterHeading::None;  // of the next line, if it begins the chapter
    std::string m_page;                               // the page being made, if open
    bool m_pageOpen = false;
    bool m_pageHasText = false;
    std::string m_paragraph;
    std::string_view m_element;  // of the paragraph open, if any: "p", "h1" or "h2"
    bool m_partOnPage = false;   // the open paragraph has text on this page
    std::size_t m_nPages = 0;
};

// The text of a line with the indent of the source (spaces, tabs,
// ideographic spaces) and the line end's CR left out; empty for a blank line.
std::string_view ParagraphText(std::string_view line);

}  // namespace quillan
