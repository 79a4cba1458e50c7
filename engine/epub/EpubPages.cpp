/*
 * Turns lines of text into numbered XHTML pages, breaking them so as to keep to a largest size in
 * bytes, and hands each to the sink as it ends. BeginChapter comes first for each chapter, then
 * whole lines through Line, or one long line through LinePart and a closing EndLine. Both build
 * the open page in m_page, and the first paragraph after BeginChapter takes the heading's element.
 * Finish must come last, since the last page is handed over only there.
 */
#include "EpubPages.h"

#include "EpubDocuments.h"
#include "Utf8Lines.h"
#include "XmlText.h"

namespace quillan {

namespace {

// Closes what OpenXhtmlPage leaves open. EndPage adds it without measuring, so room for it is kept
// beforehand.
constexpr std::string_view kPageEnd = "  </body>\n</html>\n";

// The most bytes one byte of text becomes: &quot; and &apos;.
constexpr std::size_t kLongestEntity = 6;

std::string_view ElementOf(ChapterHeading heading) {
    if (heading == ChapterHeading::Volume) return "h1";
    if (heading == ChapterHeading::Chapter) return "h2";
    return "p";
}

void AppendOpeningTag(std::string& out, std::string_view element) {
    out += "    <";
    out += element;
    out += '>';
}

// As long as RoomLeft counts it: the element's name and four bytes.
void AppendClosingTag(std::string& out, std::string_view element) {
    out += "</";
    out += element;
    out += ">\n";
}

// The last start of a character at or before `at` in UTF-8 `text`, or its
// end; 0 when none is after the first.
std::size_t CharacterStartBefore(std::string_view text, std::size_t at) {
    // With characters of three bytes, 7 steps back to 6, and 2 steps back to 0.
    if (at >= text.size()) return text.size();
    while (at > 0 && IsContinuationByte(text[at])) --at;
    return at;
}

std::size_t FirstCharacterLength(std::string_view text) {
    std::size_t length = 1;
    while (length < text.size() && IsContinuationByte(text[length])) ++length;
    return length;
}

}  // namespace

// Gives an empty view for a blank line, which Line then skips. White space at the end of a line
// with text is kept.
std::string_view ParagraphText(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = WithoutLeadingWhiteSpace(line);
    return WithoutTrailingWhiteSpace(line).empty() ? std::string_view() : line;
}

TextPages::TextPages(PageSink& sink, std::string language, std::size_t largestPage)
    : m_sink(sink), m_language(std::move(language)), m_nLargestPage(largestPage) {}

// The name is that of a page not yet started: StartPage takes the number when the first content
// arrives.
std::string TextPages::BeginChapter(std::string title, ChapterHeading heading) {
    if (m_pageOpen) EndPage();
    m_title = std::move(title);
    m_heading = heading;
    return PageFileName(m_nPages + 1);
}

void TextPages::TitleBlock(std::string_view title, std::string_view author) {
    if (!m_pageOpen) StartPage();
    m_page += "    <div class=\"title-page\">\n      <h1 class=\"book-title\">";
    AppendXmlEscaped(m_page, title);
    m_page += "</h1>\n";
    if (!author.empty()) {
        m_page += "      <p class=\"book-author\">";
        AppendXmlEscaped(m_page, author);
        m_page += "</p>\n";
    }
    m_page += "    </div>\n";
    m_pageHasText = true;
}

// What follows the title in a chapter's first line: "It rained" for the title "One" and the line
// "One It rained". Empty when the line is the title alone, which is what lets Line call itself
// with m_title without going round again.
std::string_view TextPages::RunOn(std::string_view text) const {
    if (m_heading == ChapterHeading::None || m_title.empty() || !text.starts_with(m_title)) {
        return {};
    }
    return WithoutWhiteSpaceAround(text.substr(m_title.size()));
}

void TextPages::Line(std::string_view line) {
    const std::string_view text = ParagraphText(line);
    if (text.empty()) return;
    // A heading line that runs on past the chapter's title: the title is
    // the heading, the rest the chapter's first paragraph.
    if (const std::string_view rest = RunOn(text); !rest.empty()) {
        Line(m_title);
        Line(rest);
        return;
    }
    const std::string_view element = ElementOf(m_heading);
    m_paragraph.clear();
    AppendOpeningTag(m_paragraph, element);
    AppendXmlEscaped(m_paragraph, text);
    AppendClosingTag(m_paragraph, element);
    const std::size_t more = m_paragraph.size() + kPageEnd.size();
    // A page without text is not ended, as a new one would have no more room.
    if (m_pageOpen && m_pageHasText && m_page.size() + more > m_nLargestPage) EndPage();
    if (!m_pageOpen) StartPage();
    if (m_page.size() + more > m_nLargestPage) {
        // Too long even for a page without text, so it is spread over several. m_heading is still
        // set here, because OpenLongParagraph takes the element from it.
        OpenLongParagraph();
        AddToParagraph(text);
        CloseParagraph();
        return;
    }
    m_heading = ChapterHeading::None;
    m_page += m_paragraph;
    m_pageHasText = true;
}

void TextPages::LinePart(std::string_view part) {
    // An empty m_element means no long paragraph is open, so only the line's first part is
    // searched for the title.
    if (m_element.empty()) {
        if (const std::string_view rest = RunOn(part); !rest.empty()) {
            Line(m_title);
            part = rest;
        }
        OpenLongParagraph();
    }
    AddToParagraph(part);
}

void TextPages::EndLine(std::string_view last) {
    if (m_element.empty()) OpenLongParagraph();
    AddToParagraph(last);
    CloseParagraph();
}

void TextPages::OpenLongParagraph() {
    if (m_pageOpen && m_pageHasText) EndPage();
    if (!m_pageOpen) StartPage();
    m_element = ElementOf(m_heading);
    m_heading = ChapterHeading::None;
    AppendOpeningTag(m_page, m_element);
    m_pageHasText = true;
    m_partOnPage = false;
}

void TextPages::AddToParagraph(std::string_view text) {
    while (!text.empty()) {
        // Room for 100 bytes lets 16 bytes of text through unmeasured, at most 96 once escaped.
        // Less than 6 bytes of room, or a first character longer than the share, leads to the
        // measured path below.
        const std::size_t room = RoomLeft();
        // A part whose every byte would become an entity still fits.
        std::size_t take = CharacterStartBefore(text, room / kLongestEntity);
        if (take == 0) {
            // Near the page's end: a character at a time, while it fits.
            take = FirstCharacterLength(text);
            const std::size_t before = m_page.size();
            AppendXmlEscaped(m_page, text.substr(0, take));
            // The character is taken back and tried again on a new page. One that is the first of
            // its paragraph on the page stays even if it does not fit, or the loop would never
            // end.
            if (m_page.size() - before > room && m_partOnPage) {
                m_page.resize(before);
                AppendClosingTag(m_page, m_element);
                EndPage();
                StartPage();
                AppendOpeningTag(m_page, m_element);
                m_pageHasText = true;
                m_partOnPage = false;
                continue;
            }
        } else {
            AppendXmlEscaped(m_page, text.substr(0, take));
        }
        m_partOnPage = true;
        text.remove_prefix(take);
    }
}

void TextPages::CloseParagraph() {
    AppendClosingTag(m_page, m_element);
    m_element = {};
}

std::size_t TextPages::RoomLeft() const {
    // The 4 is the closing tag's bytes besides the element's name. The comparison below keeps the
    // unsigned subtraction from wrapping round.
    const std::size_t used = m_page.size() + m_element.size() + 4 + kPageEnd.size();
    return used < m_nLargestPage ? m_nLargestPage - used : 0;
}

void TextPages::Finish() {
    // A book without any text still gets one page.
    if (m_nPages == 0 && !m_pageOpen) StartPage();
    if (m_pageOpen) EndPage();
}

void TextPages::StartPage() {
    m_page.clear();
    XmlWriter xml(m_page);
    OpenXhtmlPage(xml, m_language, m_title);
    ++m_nPages;
    m_pageOpen = true;
    m_pageHasText = false;
}

void TextPages::EndPage() {
    m_page += kPageEnd;
    m_sink.Page(PageFileName(m_nPages), m_page);
    m_pageOpen = false;
}

}  // namespace quillan
