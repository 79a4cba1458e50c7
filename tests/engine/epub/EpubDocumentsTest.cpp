/*
 * Checks the steps that turn a plain text into the parts of an EPUB: escaping and writing XML,
 * cutting chapters into XHTML pages, building the navigation, package, cover and style documents,
 * and finding a title and author in opening lines or a file name. The page tests feed a TextPages
 * in a fixed order, BeginChapter, then Line or LinePart with EndLine, then Finish, and read the
 * result from a KeptPages. The document tests start from the outline of OutlineWithVolumes, change
 * what they need in their own copy, and search the text that Flat leaves of the output. The front
 * matter tests are tables of inputs with the names expected. No state is shared between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "EpubDocuments.h"
#include "EpubPages.h"
#include "FrontMatterTitle.h"
#include "Utf8Lines.h"
#include "XmlText.h"

namespace quillan {
namespace {

// Escaping works on single characters and does not look for entities already there, so "&amp;"
// becomes "&amp;amp;" and text must be escaped exactly once. Tab, carriage return and line feed
// are the control characters kept here. Valid characters XML forbids vanish, while broken bytes
// leave a visible mark.
TEST(XmlText, EscapesMarkupAndDropsWhatXmlCannotHold) {
    struct Case {
        std::string text;
        std::string escaped;
    };
    // The control character case is split into two literals because a hex escape takes as many hex
    // digits as follow: "\x1Fb" would be read as one number. In the broken UTF-8 case each bad
    // byte gives its own U+FFFD, so the cut-off sequence E4 B8 becomes two of them, not one.
    const Case cases[] = {
        {"<&>\"'", "&lt;&amp;&gt;&quot;&apos;"},
        {"第一章 a<b", "第一章 a&lt;b"},
        {"tab\tand\r\nends", "tab\tand\r\nends"},
        {"a\x01\x08\x0B\x0C\x1F"
         "b",
         "ab"},                                  // control characters
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},  // U+FFFE, U+FFFF
        {"bad\xFF\xC0 bytes\xE4\xB8",
         "bad\xEF\xBF\xBD\xEF\xBF\xBD bytes\xEF\xBF\xBD\xEF\xBF\xBD"},  // no UTF-8
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},                               // U+FFFD stays
        {"\xF0\x9F\x98\x80 &amp;", "\xF0\x9F\x98\x80 &amp;amp;"},
    };
    for (const Case& c : cases) EXPECT_EQ(XmlEscaped(c.text), c.escaped) << c.text;
}

// Open leaves its element open for children and needs a Close; Element and Empty finish their own.
// Children are indented by two spaces a level, and text stays on the line of its tags so that no
// white space is added to it. The whole output is in the string once the outermost element is
// closed.
TEST(XmlText, WriterNestsElementsAndEscapesAttributes) {
    std::string out;
    XmlWriter xml(out);
    xml.Open("a", {{"x", "1<2"}});
    xml.Element("b", {}, "R&D");
    xml.Empty("c", {{"q", "\"'"}});
    xml.Close();
    EXPECT_EQ(out,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<a x=\"1&lt;2\">\n  <b>R&amp;D</b>\n  <c q=\"&quot;&apos;\"/>\n</a>\n");
}

// Keeps the pages a TextPages makes.
class KeptPages final : public PageSink {
public:
    void Page(const std::string& file, const std::string& xhtml) override {
        files.push_back(file);
        pages.push_back(xhtml);
    }
    // Filled together by Page, so files[i] is the name of the page in pages[i]. Both hold copies
    // and stay valid after the TextPages is done with its own strings.
    std::vector<std::string> files;
    std::vector<std::string> pages;
};

// Returns the lines between the body tags with their indent. The 7 is the six characters of
// "<body>" plus its line break, and the end is taken before the two spaces that indent the closing
// tag, so an empty body gives an empty string. The page must contain both tags.
std::string BodyOf(const std::string& page) {
    const std::size_t from = page.find("<body>") + 7;
    return page.substr(from, page.find("  </body>") - from);
}

// The kind of heading decides the element of a chapter's first line: h1 for a volume, h2 for a
// chapter, a plain paragraph for None. Indent may be spaces, tabs or ideographic spaces. A line of
// nothing else makes no paragraph, and white space at a line's end stays except for the carriage
// return.
TEST(TextPages, ParagraphsLoseTheirIndentAndHeadingsAreHeadings) {
    KeptPages kept;
    TextPages pages(kept, "zh-CN");
    pages.BeginChapter("简介", ChapterHeading::None);
    pages.Line("　　简介 <一>\r");
    pages.BeginChapter("第一卷", ChapterHeading::Volume);
    pages.Line("  第一卷");
    // BeginChapter returns the name of the file the chapter starts in, which a table of contents
    // can link to before the page is complete. Numbers count pages from 1 in five digits, and two
    // chapters came before this one.
    EXPECT_EQ(pages.BeginChapter("第一章 甲", ChapterHeading::Chapter), "c00003.xhtml");
    pages.Line("\t第一章 甲");
    pages.Line("");
    pages.Line(" \t　");
    pages.Line("　　正文 \t");
    pages.Finish();
    ASSERT_EQ(kept.files,
              (std::vector<std::string>{"c00001.xhtml", "c00002.xhtml", "c00003.xhtml"}));
    EXPECT_EQ(BodyOf(kept.pages[0]), "    <p>简介 &lt;一&gt;</p>\n");
    EXPECT_EQ(BodyOf(kept.pages[1]), "    <h1>第一卷</h1>\n");
    EXPECT_EQ(BodyOf(kept.pages[2]), "    <h2>第一章 甲</h2>\n    <p>正文 \t</p>\n");
    EXPECT_NE(kept.pages[2].find("<title>第一章 甲</title>"), std::string::npos);
    EXPECT_EQ(pages.PageCount(), kept.files.size());
}

// A heading line that runs on past its title into the chapter's first
// verse: the title alone is the heading, the rest a paragraph.
TEST(TextPages, AHeadingLineLongerThanItsTitleGoesOnAsAParagraph) {
    struct Case {
        const char* what;
        std::string title;
        std::string line;
        std::string body;
    };
    // The title is split off only where the line begins with it; otherwise the whole line is the
    // heading. In the fourth case the title is seven bytes long and the line two, so the
    // comparison must also hold for a line shorter than its title. White space alone after the
    // title stays in the heading and does not make an empty paragraph.
    const Case cases[] = {
        {"runs on", "第一章 初见", "　　第一章 初见　那天下着雨，<他>来了。",
         "    <h2>第一章 初见</h2>\n    <p>那天下着雨，&lt;他&gt;来了。</p>\n"},
        {"the title alone", "第一章 初见", "第一章 初见", "    <h2>第一章 初见</h2>\n"},
        {"white space after the title", "第一章 初见", "第一章 初见 \t\r",
         "    <h2>第一章 初见 \t</h2>\n"},
        // (The line's characters are left out: XML cannot hold them.)
        {"a title that is no start of the line", "第1章", "\x02\x02", "    <h2></h2>\n"},
        {"a title that is another", "序", "楔子 风起", "    <h2>楔子 风起</h2>\n"},
    };
    for (const Case& c : cases) {
        KeptPages kept;
        TextPages pages(kept, "zh-CN");
        pages.BeginChapter(c.title, ChapterHeading::Chapter);
        pages.Line(c.line);
        // This line begins with the title in most cases, yet must come out as a paragraph: only
        // the first line of a chapter can be its heading.
        pages.Line("第一章 初见 不再是标题");
        pages.Finish();
        ASSERT_EQ(kept.pages.size(), 1u) << c.what;
        EXPECT_EQ(BodyOf(kept.pages[0]), c.body + "    <p>第一章 初见 不再是标题</p>\n") << c.what;
    }
    // A heading line too long to be held whole, given in parts: its rest on
    // pages of its own, as any such paragraph.
    KeptPages kept;
    TextPages pages(kept, "zh-CN");
    pages.BeginChapter("第一章 初见", ChapterHeading::Chapter);
    // The space between title and verse is dropped although the line arrives in parts, and the
    // text of both calls is joined into one paragraph. EndLine gives the last part and ends the
    // line.
    pages.LinePart("第一章 初见 那天");
    pages.EndLine("下着雨。");
    pages.Finish();
    ASSERT_EQ(kept.pages.size(), 2u);
    EXPECT_EQ(BodyOf(kept.pages[0]), "    <h2>第一章 初见</h2>\n");
    EXPECT_EQ(BodyOf(kept.pages[1]), "    <p>那天下着雨。</p>\n");
}

// The limit counts bytes of the whole page, markup included. A paragraph here takes 16 to 18
// bytes, "行0" for example four plus twelve for indent, tags and line break, so the 300 lines come
// to 5290 bytes and need at least three pages of 2000. With the second chapter on its own page
// there are more than three.
TEST(TextPages, AChapterLargerThanAPageGoesOnAtLineEnds) {
    KeptPages kept;
    constexpr std::size_t kLargest = 2000;
    TextPages pages(kept, "zh-CN", kLargest);
    pages.BeginChapter("第一章", ChapterHeading::Chapter);
    pages.Line("第一章");
    std::string text;
    for (int line = 0; line < 300; ++line) {
        const std::string paragraph = "行" + std::to_string(line);
        pages.Line(paragraph);
        text += "    <p>" + paragraph + "</p>\n";
    }
    pages.BeginChapter("第二章", ChapterHeading::Chapter);
    pages.Line("第二章");
    pages.Finish();
    ASSERT_GT(kept.pages.size(), 3u);
    std::string joined;
    // Leaves out the last page, which belongs to the second chapter. Pages that continue a chapter
    // repeat its title in their head but not its heading in the body, so the joined bodies show
    // the heading once and each paragraph whole and in order.
    for (std::size_t page = 0; page + 1 < kept.pages.size(); ++page) {
        EXPECT_LE(kept.pages[page].size(), kLargest);
        EXPECT_NE(kept.pages[page].find("<title>第一章</title>"), std::string::npos);
        joined += BodyOf(kept.pages[page]);
    }
    EXPECT_EQ(joined, "    <h2>第一章</h2>\n" + text);
    EXPECT_EQ(BodyOf(kept.pages.back()), "    <h2>第二章</h2>\n");
}

// The text of a page's paragraphs and headings, entities decoded.
std::string TextOf(const std::string& page) {
    const std::pair<std::string_view, std::string_view> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string body = BodyOf(page);
    std::string text;
    // Elements in the body are found by their indent of four spaces. Text between the tags has its
    // "<" escaped, so the first "</" after a start tag is that element's own end.
    for (std::size_t at = 0; (at = body.find("    <", at)) != std::string::npos;) {
        const std::size_t from = body.find('>', at) + 1;
        const std::size_t to = body.find("</", from);
        std::string part = body.substr(from, to - from);
        // The search goes on one character past the decoded one, so an ampersand just produced is
        // not taken for the start of another entity: "&amp;lt;" gives "&lt;" and stays that way.
        for (std::size_t amp = part.find('&'); amp != std::string::npos;
             amp = part.find('&', amp + 1)) {
            for (const auto& [entity, character] : entities) {
                if (part.compare(amp, entity.size(), entity) == 0) {
                    part.replace(amp, entity.size(), character);
                    break;
                }
            }
        }
        text += part;
        at = to;
    }
    return text;
}

TEST(TextPages, AParagraphLargerThanAPageIsCutBetweenCharacters) {
    constexpr std::size_t kLargest = 1000;
    std::string paragraph;
    // Gives 686 pieces of ten bytes and 14 of an ampersand and a quotation mark, 2772 characters
    // in all. Escaped, those two grow from one byte to five and six, and the paragraph to 7014
    // bytes, at least eight pages of 1000. They show that the cut counts escaped bytes and does
    // not split an entity.
    for (int at = 0; at < 700; ++at) paragraph += at % 50 == 7 ? "&\"" : "甲乙丙a";
    const std::size_t characters = CharacterCount(paragraph);
    struct Case {
        const char* name;
        std::vector<std::size_t> parts;  // characters given to LinePart before EndLine; none: Line
    };
    // What a part list leaves over goes to EndLine: two characters in the second case, one in the
    // third, and 1062 in the last, whose four parts add up to 1710. Calls thus end both inside a
    // page and beyond one.
    const Case cases[] = {
        {"whole", {}},
        {"one part", {characters - 2}},
        {"parts of one character", std::vector<std::size_t>(characters - 1, 1)},
        {"parts of about a page", {300, 300, 900, 210}},
    };
    // The pages of the first case, against which the others are compared byte for byte: where a
    // page is cut must depend on the text alone, not on how it was divided into calls.
    std::vector<std::string> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeptPages kept;
        TextPages pages(kept, "zh-CN", kLargest);
        pages.BeginChapter("第一章", ChapterHeading::Chapter);
        pages.Line("第一章");
        pages.Line("短的一行");
        if (c.parts.empty()) {
            // The indent and carriage return are present only in this form. Line takes them off,
            // so the pages still equal those made from parts that never had them.
            pages.Line("　　" + paragraph + "\r");
        } else {
            std::string_view rest = paragraph;
            for (const std::size_t count : c.parts) {
                std::size_t length = 0;
                for (std::size_t character = 0; character < count; ++character) {
                    // Steps over one whole character: the first byte unconditionally, then its
                    // continuation bytes. For "甲" the length goes 1, 2, 3 and stops at the next
                    // lead byte. The size is tested first, so the end of the text is not read
                    // past. LinePart thus gets whole characters only.
                    do ++length;
                    while (length < rest.size() && IsContinuationByte(rest[length]));
                }
                pages.LinePart(rest.substr(0, length));
                rest.remove_prefix(length);
            }
            pages.EndLine(rest);
        }
        pages.Line("后一行");
        pages.Finish();
        ASSERT_GT(kept.pages.size(), 3u);
        std::string joined;
        for (const std::string& page : kept.pages) {
            EXPECT_LE(page.size(), kLargest);
            joined += TextOf(page);
        }
        EXPECT_EQ(joined, "第一章短的一行" + paragraph + "后一行");
        // The long paragraph starts a page, and the line after it goes on its last.
        EXPECT_EQ(BodyOf(kept.pages[0]), "    <h2>第一章</h2>\n    <p>短的一行</p>\n");
        EXPECT_NE(BodyOf(kept.pages.back()).find("<p>后一行</p>"), std::string::npos);
        // Every page but the last is filled: the next character would not fit.
        for (std::size_t page = 1; page + 2 < kept.pages.size(); ++page) {
            // Six bytes is the most a character of this paragraph can take, a quotation mark
            // written as an entity. A page of 994 bytes or fewer would have had room for any next
            // character and fails here.
            EXPECT_GT(kept.pages[page].size() + 6, kLargest) << page;
        }
        if (first.empty()) first = kept.pages;
        EXPECT_EQ(kept.pages, first);
    }
}

// A blank line makes no paragraph, but the chapter begun still yields its page, so the reading
// order of a book is not empty even when its text is.
TEST(TextPages, ABookWithoutTextHasOneEmptyPage) {
    KeptPages kept;
    TextPages pages(kept, "zh-CN");
    pages.BeginChapter("书", ChapterHeading::None);
    pages.Line("   ");
    pages.Finish();
    ASSERT_EQ(kept.files.size(), 1u);
    EXPECT_EQ(BodyOf(kept.pages[0]), "");
}

// The volumes are at level 0 and the chapters at level 1. The entries cover the special places: a
// chapter before any volume, a volume without chapters, and a volume and its chapter that begin on
// the same page, which is why six entries go with five pages. The name in angle brackets shows
// whether a document escapes it. The empty last field of the metadata means no series.
EpubOutline OutlineWithVolumes() {
    EpubOutline book;
    book.metadata = {"书 <名>", "作者", "zh-CN", "urn:uuid:0", "2023-11-14T22:13:20Z", {}};
    book.pageCount = 5;
    book.toc = {{"序章", 1, "c00001.xhtml"},   {"第一卷", 0, "c00002.xhtml"},
                {"第一章", 1, "c00003.xhtml"}, {"第二卷", 0, "c00004.xhtml"},
                {"第三卷", 0, "c00005.xhtml"}, {"第二章", 1, "c00005.xhtml"}};
    return book;
}

// The document with its lines' indent taken away, one line after another.
std::string Flat(const std::string& document) {
    std::string flat;
    std::size_t at = 0;
    while (at < document.size()) {
        const std::size_t end = document.find('\n', at);
        const std::string line = document.substr(at, end - at);
        flat += line.substr(line.find_first_not_of(' ') == std::string::npos
                                ? line.size()
                                : line.find_first_not_of(' '));
        at = end + 1;
    }
    return flat;
}

// A volume's list item stays open until its chapters' list is closed inside it. The first chapter
// has no volume before it and so stands at the top level, and the second volume, without chapters,
// gets no empty list.
TEST(EpubDocuments, NavigationNestsChaptersInTheVolumeBeforeThem) {
    const std::string nav = Flat(NavigationDocument(OutlineWithVolumes()));
    EXPECT_NE(nav.find("<ol>"
                       "<li><a href=\"c00001.xhtml\">序章</a></li>"
                       "<li><a href=\"c00002.xhtml\">第一卷</a><ol>"
                       "<li><a href=\"c00003.xhtml\">第一章</a></li></ol></li>"
                       "<li><a href=\"c00004.xhtml\">第二卷</a></li>"
                       "<li><a href=\"c00005.xhtml\">第三卷</a><ol>"
                       "<li><a href=\"c00005.xhtml\">第二章</a></li></ol></li>"
                       "</ol></nav>"),
              std::string::npos)
        << nav;
}

// Levels of any depth: each entry in the one before it of a smaller level,
// one that skips a level too; the title page's holds none.
TEST(EpubDocuments, EntriesNestByTheirLevelsAtAnyDepth) {
    EpubOutline book = OutlineWithVolumes();
    book.toc = {{"书", kLeafLevel, "c00001.xhtml"}, {"上部", 0, "c00002.xhtml"},
                {"第一卷", 1, "c00002.xhtml"},      {"第一章", 2, "c00003.xhtml"},
                {"第二章", 2, "c00003.xhtml"},      {"第二卷", 1, "c00004.xhtml"},
                {"下部", 0, "c00005.xhtml"},        {"第三章", 2, "c00005.xhtml"},
                {"后记", 0, "c00005.xhtml"}};
    // The end tag is left to the expected text, since entries below this one come before it.
    const auto li = [](const std::string& label) { return "<li><a href=\"\">" + label + "</a>"; };
    std::string nav = Flat(NavigationDocument(book));
    for (std::size_t at = nav.find(" href=\"c0000"); at != std::string::npos;
         at = nav.find(" href=\"c0000")) {
        // Skips the seven characters of the attribute's start and removes the twelve of a name
        // such as "c00001.xhtml". An emptied attribute no longer matches, so searching from the
        // beginning again comes to an end.
        nav.erase(at + 7, 12);  // the files, which the test is not about
    }
    EXPECT_NE(
        nav.find("<nav epub:type=\"toc\" id=\"toc\"><h1>目录</h1><ol>" + li("书") + "</li>" +
                 li("上部") + "<ol>" + li("第一卷") + "<ol>" + li("第一章") + "</li>" +
                 li("第二章") + "</li></ol></li>" + li("第二卷") + "</li></ol></li>" + li("下部") +
                 "<ol>" + li("第三章") + "</li></ol></li>" + li("后记") + "</li></ol></nav>"),
        std::string::npos)
        << nav;
    const std::string ncx = Flat(NcxDocument(book));
    // The depth counts nested levels in use, here 0, 1 and 2. The title page's entry at kLeafLevel
    // adds none.
    EXPECT_NE(ncx.find("<meta name=\"dtb:depth\" content=\"3\"/>"), std::string::npos) << ncx;
    // The navigation points close as the list items do.
    std::string points;
    for (std::size_t at = ncx.find("<navMap>"); at < ncx.find("</navMap>"); ++at) {
        if (ncx.compare(at, 10, "<navPoint ") == 0) points += '(';
        if (ncx.compare(at, 11, "</navPoint>") == 0) points += ')';
    }
    // Reads as the title page, then the first part holding a volume of two chapters and a volume
    // of none, then the second part with its chapter directly inside, then the afterword. The
    // chapter at level 2 below level 0 opens one level, not two.
    EXPECT_EQ(points, "()((()())())(())()");
}

TEST(EpubDocuments, NcxHasTheSameEntriesNestedAndTheBooksIdentifier) {
    const std::string ncx = Flat(NcxDocument(OutlineWithVolumes()));
    EXPECT_NE(ncx.find("<meta name=\"dtb:uid\" content=\"urn:uuid:0\"/>"
                       "<meta name=\"dtb:depth\" content=\"2\"/>"),
              std::string::npos);
    EXPECT_NE(ncx.find("<docTitle><text>书 &lt;名&gt;</text></docTitle>"), std::string::npos);
    // An entry that leads to the page of the one before shares its place
    // in the reading order.
    const auto point = [](int order, const std::string& label, const std::string& file) {
        const std::string n = std::to_string(order);
        // The sixth entry opens the same file as the fifth and so repeats play order 5, while its
        // id remains n6, because ids must be unique within the document.
        const std::string place = std::to_string(order == 6 ? 5 : order);
        return "<navPoint id=\"n" + n + "\" playOrder=\"" + place + "\"><navLabel><text>" + label +
               "</text></navLabel><content src=\"" + file + "\"/>";
    };
    EXPECT_NE(ncx.find("<navMap>" + point(1, "序章", "c00001.xhtml") + "</navPoint>" +
                       point(2, "第一卷", "c00002.xhtml") + point(3, "第一章", "c00003.xhtml") +
                       "</navPoint></navPoint>" + point(4, "第二卷", "c00004.xhtml") +
                       "</navPoint>" + point(5, "第三卷", "c00005.xhtml") +
                       point(6, "第二章", "c00005.xhtml") + "</navPoint></navPoint></navMap>"),
              std::string::npos)
        << ncx;
}

// The cover appears as two manifest items, the image and the page that shows it, and the page
// comes first in the spine. That page is marked "svg" because EPUB 3 asks for this property on a
// content document with SVG inside it.
TEST(EpubDocuments, PackageNamesItsMetadataPagesAndCover) {
    EpubOutline book = OutlineWithVolumes();
    book.cover = EpubCover{"cover.png", "image/png"};
    const std::string opf = Flat(PackageDocument(book));
    EXPECT_NE(opf.find("unique-identifier=\"book-id\""), std::string::npos);
    EXPECT_NE(opf.find("<dc:identifier id=\"book-id\">urn:uuid:0</dc:identifier>"
                       "<dc:title>书 &lt;名&gt;</dc:title><dc:creator>作者</dc:creator>"
                       "<dc:language>zh-CN</dc:language>"
                       "<meta property=\"dcterms:modified\">2023-11-14T22:13:20Z</meta>"
                       "<meta name=\"cover\" content=\"cover-image\"/>"),
              std::string::npos)
        << opf;
    EXPECT_NE(opf.find("<item id=\"cover-image\" href=\"cover.png\" media-type=\"image/png\" "
                       "properties=\"cover-image\"/>"),
              std::string::npos);
    EXPECT_NE(opf.find("<spine toc=\"ncx\"><itemref idref=\"cover\"/>"
                       "<itemref idref=\"c00001\"/><itemref idref=\"c00002\"/>"),
              std::string::npos);
    EXPECT_NE(opf.find("<item id=\"cover\" href=\"cover.xhtml\" "
                       "media-type=\"application/xhtml+xml\" properties=\"svg\"/>"),
              std::string::npos);
    // An empty author leaves the element out altogether instead of writing an empty one. The same
    // holds for the series, which the package made above lacks because none was set yet.
    book.metadata.author.clear();
    EXPECT_EQ(PackageDocument(book).find("dc:creator"), std::string::npos);
    EXPECT_EQ(opf.find("belongs-to-collection"), std::string::npos);
    // A book of a series says which, and where in it, as EPUB 3 and
    // calibre say it.
    book.metadata.series = {"书 <名>", 2};
    EXPECT_NE(
        Flat(PackageDocument(book))
            .find("<meta property=\"belongs-to-collection\" id=\"series\">书 &lt;名&gt;</meta>"
                  "<meta refines=\"#series\" property=\"collection-type\">series</meta>"
                  "<meta refines=\"#series\" property=\"group-position\">2</meta>"
                  "<meta name=\"calibre:series\" content=\"书 &lt;名&gt;\"/>"
                  "<meta name=\"calibre:series_index\" content=\"2\"/>"),
        std::string::npos);
}

// Where the cover, the contents and the text begin, for readers of EPUB 3
// (landmarks) and older ones (the guide); the text's start, when known,
// past its front matter.
TEST(EpubDocuments, LandmarksAndGuideLeadToTheCoverContentsAndText) {
    struct Case {
        const char* what;
        bool cover;
        std::string textStart;
        std::string guide;
        std::string landmarks;
    };
    // Without a known start of the text both lists fall back to the first page, c00001.xhtml, and
    // without a cover they have no entry for it. The landmarks point to the contents by the id of
    // the list within the navigation document, the guide to the file as a whole.
    const Case cases[] = {
        {"a cover and a front matter", true, "c00002.xhtml",
         "<guide><reference type=\"cover\" title=\"封面\" href=\"cover.xhtml\"/>"
         "<reference type=\"toc\" title=\"目录\" href=\"nav.xhtml\"/>"
         "<reference type=\"text\" title=\"正文\" href=\"c00002.xhtml\"/></guide>",
         "<nav epub:type=\"landmarks\" id=\"landmarks\" hidden=\"hidden\"><ol>"
         "<li><a epub:type=\"cover\" href=\"cover.xhtml\">封面</a></li>"
         "<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">目录</a></li>"
         "<li><a epub:type=\"bodymatter\" href=\"c00002.xhtml\">正文</a></li></ol></nav>"},
        {"neither", false, "",
         "<guide><reference type=\"toc\" title=\"目录\" href=\"nav.xhtml\"/>"
         "<reference type=\"text\" title=\"正文\" href=\"c00001.xhtml\"/></guide>",
         "<nav epub:type=\"landmarks\" id=\"landmarks\" hidden=\"hidden\"><ol>"
         "<li><a epub:type=\"toc\" href=\"nav.xhtml#toc\">目录</a></li>"
         "<li><a epub:type=\"bodymatter\" href=\"c00001.xhtml\">正文</a></li></ol></nav>"},
    };
    for (const Case& c : cases) {
        EpubOutline book = OutlineWithVolumes();
        if (c.cover) book.cover = EpubCover{"cover.jpg", "image/jpeg", 600, 800};
        book.textStart = c.textStart;
        const std::string opf = Flat(PackageDocument(book));
        // The tags on both sides of the expected guide fix its place too: directly after the spine
        // and last in the package. The landmarks are checked in the same way, directly after the
        // contents and last in the body.
        EXPECT_NE(opf.find("</spine>" + c.guide + "</package>"), std::string::npos)
            << c.what << "\n"
            << opf;
        const std::string nav = Flat(NavigationDocument(book));
        EXPECT_NE(nav.find("</ol></nav>" + c.landmarks + "</body>"), std::string::npos)
            << c.what << "\n"
            << nav;
    }
}

// The pixel size of the image becomes the viewBox and the size of the image element, while the svg
// itself fills the page. The picture can so be scaled to any screen without losing its ratio of
// 600 to 800.
TEST(EpubDocuments, TheCoverIsAnSvgOfTheImagesShape) {
    EpubOutline book = OutlineWithVolumes();
    book.cover = EpubCover{"cover.jpg", "image/jpeg", 600, 800};
    const std::string page = Flat(CoverPage(book));
    EXPECT_NE(page.find("<body class=\"cover\"><svg xmlns=\"http://www.w3.org/2000/svg\" "
                        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" "
                        "width=\"100%\" height=\"100%\" viewBox=\"0 0 600 800\">"
                        "<title>书 &lt;名&gt;</title>"
                        "<image width=\"600\" height=\"800\" xlink:href=\"cover.jpg\"/>"
                        "</svg></body>"),
              std::string::npos)
        << page;
    const std::string style = StyleSheet(book);
    for (const char* rule : {"h2 { font-size: 1.3em; }", "text-align: justify;"}) {
        EXPECT_NE(style.find(rule), std::string::npos) << rule;
    }
}

// Vertical books: the text top to bottom, the pages turned right to left;
// the reader's own style sheet after the books', to win where both say.
TEST(EpubDocuments, VerticalBooksAndTheReadersOwnStyle) {
    EpubOutline book = OutlineWithVolumes();
    const std::string plain = StyleSheet(book);
    EXPECT_EQ(plain.find("writing-mode"), std::string::npos);
    EXPECT_NE(PackageDocument(book).find("<spine toc=\"ncx\">"), std::string::npos);
    book.vertical = true;
    book.extraStyle = "p { text-indent: 0; }";
    const std::string style = StyleSheet(book);
    // The additions for vertical text and the extra style are only appended. In CSS the later of
    // two rules of equal weight wins, so the order decides which applies. The extra style is given
    // without a line break and gets one at its end.
    EXPECT_TRUE(style.starts_with(plain));
    EXPECT_NE(style.find("html { -epub-writing-mode: vertical-rl; writing-mode: vertical-rl; }\n"),
              std::string::npos);
    EXPECT_TRUE(style.ends_with("\np { text-indent: 0; }\n")) << style;
    EXPECT_NE(PackageDocument(book).find("<spine toc=\"ncx\" page-progression-direction=\"rtl\">"),
              std::string::npos);
}

// UuidUrn takes 128 bits but overwrites six: the version digit is 8, and the top two bits of the
// fourth group are 10. Zeros therefore give 8000-8000 and ones 8fff-bfff. The times include a leap
// day in a century year divisible by 400, and a second before 1970, where the division into days
// must round down to reach the day before.
TEST(EpubDocuments, IdentifierAndTimestampForms) {
    EXPECT_EQ(UuidUrn(0, 0), "urn:uuid:00000000-0000-8000-8000-000000000000");
    EXPECT_EQ(UuidUrn(~0ULL, ~0ULL), "urn:uuid:ffffffff-ffff-8fff-bfff-ffffffffffff");
    EXPECT_EQ(UtcTimestamp(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(UtcTimestamp(1700000000), "2023-11-14T22:13:20Z");
    EXPECT_EQ(UtcTimestamp(951782400), "2000-02-29T00:00:00Z");
    EXPECT_EQ(UtcTimestamp(-1), "1969-12-31T23:59:59Z");
}

// The forms of the lines that name a book and its author, and which lines
// they are: a title page shows them in place of those lines.
TEST(FrontMatter, EachFormOfTitleAndAuthorAndTheLinesThatGiveThem) {
    struct Case {
        std::vector<std::string> lines;
        std::optional<std::string> title;
        std::optional<std::string> author;
        std::optional<std::size_t> titleLine;
        std::optional<std::size_t> authorLine;
    };
    // Line numbers count from 0, and both are the same where one line gives both names. A labelled
    // author wins over one in brackets, so in the ninth case the bracketed line supplies only the
    // title. Brackets around a note on the edition name no author, and then the line gives no
    // title either. A short line alone is not enough for a title.
    const Case cases[] = {
        {{"《长夜》", "作者：李四"}, "长夜", "李四", 0, 1},
        {{"《长夜》 作者：李四", "简介"}, "长夜", "李四", 0, 0},
        {{"内容简介", "书名：长夜", "著者: 李四"}, "长夜", "李四", 1, 2},
        {{"盗墓笔记◎南派三叔", "　　简介。"}, "盗墓笔记", "南派三叔", 0, 0},
        {{"《盗墓笔记》 ◎ 南派三叔"}, "盗墓笔记", "南派三叔", 0, 0},
        {{"[盗墓笔记 / 南派三叔 著]"}, "盗墓笔记", "南派三叔", 0, 0},
        {{"【盗墓笔记／南派三叔】"}, "盗墓笔记", "南派三叔", 0, 0},
        {{"盗墓笔记【南派三叔】"}, "盗墓笔记", "南派三叔", 0, 0},
        {{"作者：李四", "盗墓笔记【南派三叔】"}, "盗墓笔记", "李四", 1, 0},
        {{"盗墓笔记【精校版】"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {{"他说：这一行◎是句子，不是书名。"},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {{"一个短行"}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const FrontMatterNames names = NamesInFrontMatter(c.lines);
        EXPECT_EQ(names.title, c.title) << c.lines[0];
        EXPECT_EQ(names.author, c.author) << c.lines[0];
        EXPECT_EQ(names.titleLine, c.titleLine) << c.lines[0];
        EXPECT_EQ(names.authorLine, c.authorLine) << c.lines[0];
    }
}

TEST(FrontMatter, TitleAndAuthorOfTheBookAndOfItsFileName) {
    const std::vector<std::string> front = {"内容简介", "书名：《长夜》", "作者：李四"};
    EXPECT_EQ(FrontMatterNamedTitle(front), "长夜");
    EXPECT_EQ(FrontMatterAuthor(front), "李四");
    EXPECT_EQ(FrontMatterNamedTitle({"一个短行"}), std::nullopt);
    // The line begins with the word for author but has no colon after it, so it is ordinary text
    // and names nobody.
    EXPECT_EQ(FrontMatterAuthor({"作者不详的书"}), std::nullopt);
    struct Case {
        std::string stem;
        std::string title;
        std::optional<std::string> author;
    };
    // A title is always returned, the whole stem if no form fits, while the author may be missing.
    // The two are found separately: the second case keeps its stem as title yet yields an author,
    // which ends at the space before the bracket. With a single hyphen the author comes first, in
    // the other paired forms the title does.
    const Case cases[] = {
        {"《长夜》作者：李四", "长夜", "李四"},
        {"长夜 作者:王五 (全本)", "长夜 作者:王五 (全本)", "王五"},
        {"[精校]《星河》", "星河", std::nullopt},
        {"book", "book", std::nullopt},
        {"南派三叔-盗墓笔记", "盗墓笔记", "南派三叔"},
        {"南派三叔 － 盗墓笔记", "盗墓笔记", "南派三叔"},
        {"盗墓笔记◎南派三叔", "盗墓笔记", "南派三叔"},
        {"[盗墓笔记 / 南派三叔 著]", "盗墓笔记", "南派三叔"},
        {"盗墓笔记【南派三叔】", "盗墓笔记", "南派三叔"},
        // Names of Latin letters, two hyphens, a tag of the text: no author.
        {"book-big5", "book-big5", std::nullopt},
        {"上-中-下", "上-中-下", std::nullopt},
        {"盗墓笔记【完结】", "盗墓笔记【完结】", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TitleOfFileName(c.stem), c.title) << c.stem;
        EXPECT_EQ(AuthorOfFileName(c.stem), c.author) << c.stem;
    }
}

}  // namespace
}  // namespace quillan
