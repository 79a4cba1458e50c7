#include "EpubPages.h"

#include <cstdio>

#include "EpubDocuments.h"
#include "Utf8Lines.h"
#include "XmlText.h"

namespace quillan {

namespace {

constexpr std::string_view kPageEnd = "  </body>\n</html>\n";

std::string PageFile(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "c%05zu.xhtml", number);
    return name;
}

}  // namespace

std::string_view ParagraphText(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = WithoutLeadingWhiteSpace(line);
    return WithoutTrailingWhiteSpace(line).empty() ? std::string_view() : line;
}

TextPages::TextPages(PageSink& sink, std::string language, std::size_t largestPage)
    : m_sink(sink), m_language(std::move(language)), m_nLargestPage(largestPage) {}

std::string TextPages::BeginChapter(std::string title, ChapterHeading heading) {
    if (m_pageOpen) EndPage();
    m_title = std::move(title);
    m_heading = heading;
    return PageFile(m_files.size() + 1);
}

void TextPages::Line(std::string_view line) {
    const std::string_view text = ParagraphText(line);
    if (text.empty()) return;
    m_paragraph.clear();
    const char* element = "    <p>";
    if (m_heading == ChapterHeading::Volume) element = "    <h1>";
    if (m_heading == ChapterHeading::Chapter) element = "    <h2>";
    m_paragraph += element;
    AppendXmlEscaped(m_paragraph, text);
    m_paragraph += "</";
    m_paragraph += element + 5;
    m_paragraph += '\n';
    m_heading = ChapterHeading::None;
    if (m_pageOpen && m_pageHasText &&
        m_page.size() + m_paragraph.size() + kPageEnd.size() > m_nLargestPage) {
        EndPage();
    }
    if (!m_pageOpen) StartPage();
    m_page += m_paragraph;
    m_pageHasText = true;
}

void TextPages::Finish() {
    if (m_files.empty() && !m_pageOpen) StartPage();
    if (m_pageOpen) EndPage();
}

void TextPages::StartPage() {
    m_page.clear();
    XmlWriter xml(m_page);
    OpenXhtmlPage(xml, m_language, m_title);
    m_files.push_back(PageFile(m_files.size() + 1));
    m_pageOpen = true;
    m_pageHasText = false;
}

void TextPages::EndPage() {
    m_page += kPageEnd;
    m_sink.Page(m_files.back(), m_page);
    m_pageOpen = false;
}

}  // namespace quillan
