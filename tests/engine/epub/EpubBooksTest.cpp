// EPUB books written by a split: the zip, the text of their pages, their
// tables of contents, their bytes, and what is left on a failure.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <variant>

#include "CompiledPattern.h"
#include "FaultyFileSystem.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "Transcoded.h"
#include "Utf8Lines.h"
#include "WideText.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Each test runs a whole split on a made-up Chinese text, then opens the zip it wrote and reads
// the package, contents and pages with plain string searches, so the checks depend on the exact
// spelling of tags and attributes. The fixture keeps a source folder, an output folder, the
// options and one observer for the length of a test. Options set for one run stay for the next,
// and the observer's lists grow from run to run unless a test clears them. A split must come
// before the listing helper, which reads the source that the last split wrote.
struct ZipEntry {
    std::string name;
    Bytes bytes;
};

// The entries of the zip at `path`, in order, as libzip reads them.
std::vector<ZipEntry> ReadZip(const std::filesystem::path& path) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the zip's directory with its local headers, so a book
    // whose two records disagree fails to open here instead of being read by luck.
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << path;
    std::vector<ZipEntry> entries;
    // A zip that does not open gives an empty list after the failure is noted. The test goes on,
    // and each lookup by name then reports its own failure.
    if (!archive) return entries;
    for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        Bytes bytes(stat.size, '\0');
        // The entry is asked for in one read of its full size, so a count other than that size
        // means that it inflated short or failed.
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.push_back({stat.name, bytes});
    }
    // Discarding closes the archive without writing anything back, so reading a book cannot change
    // the file that a later check compares byte for byte.
    zip_discard(archive);
    return entries;
}

// The result refers into `entries`, so the list must outlive it: tests keep the book in a
// variable, or use the result within the same expression. An unknown name is a test failure and
// gives an empty text, which is static so that the reference stays good after the return.
const Bytes& EntryNamed(const std::vector<ZipEntry>& entries, const std::string& name) {
    static const Bytes kNone;
    for (const ZipEntry& entry : entries) {
        if (entry.name == name) return entry.bytes;
    }
    ADD_FAILURE() << "no " << name;
    return kNone;
}

// The values of `attribute` in the elements named `element`, in order.
std::vector<std::string> AttributeValues(const Bytes& xml, const std::string& element,
                                         const std::string& attribute) {
    std::vector<std::string> values;
    // The space after the name keeps `a` from matching a longer name that starts with it. It also
    // means that an element without attributes is passed over.
    for (std::size_t at = xml.find("<" + element + " "); at != Bytes::npos;
         at = xml.find("<" + element + " ", at + 1)) {
        // The 2 steps over the equals sign and the opening quote. The search runs on from the
        // element's start without stopping at the end of its tag, so it relies on the element
        // having the attribute.
        const std::size_t from = xml.find(attribute + "=\"", at) + attribute.size() + 2;
        values.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return values;
}

// The ampersand's entity has to come last. `&amp;lt;` stands for the text `&lt;`: the first four
// entities do not match it, and the last turns it into `&lt;`. Were the ampersand decoded first, a
// second pass would make it `<`.
std::string Decoded(std::string text) {
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        // The search goes on after the character just put in, so a decoded ampersand does not join
        // the letters behind it into a new entity: `&amp;amp;` ends as `&amp;`.
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, entity.size(), character);
        }
    }
    return text;
}

// The text of every element `tags` names, in order, entities decoded.
std::vector<std::string> ElementTexts(const Bytes& xml, const std::vector<std::string>& tags) {
    std::vector<std::string> texts;
    // The walk goes by position first and by tag second, so the texts come in the order of the
    // document whatever the order of `tags`. It steps from one `<` to the next, so elements inside
    // other elements are found too.
    for (std::size_t at = xml.find('<'); at != Bytes::npos; at = xml.find('<', at + 1)) {
        for (const std::string& tag : tags) {
            if (xml.compare(at + 1, tag.size(), tag) != 0) continue;
            // The character after the name must end it, or `p` would also match `<package`.
            // Closing tags drop out earlier, as a slash stands where the name would begin.
            const char after = xml[at + 1 + tag.size()];
            if (after != '>' && after != ' ') continue;
            const std::size_t from = xml.find('>', at) + 1;
            texts.push_back(Decoded(xml.substr(from, xml.find("</" + tag + ">", from) - from)));
        }
    }
    return texts;
}

// The pages of the text in the package's reading order: not the contents,
// which is out of it.
std::vector<std::string> SpinePages(const Bytes& opf) {
    // The ids double as file names: callers put `OEBPS/` before one and `.xhtml` after it to find
    // the page.
    std::vector<std::string> pages = AttributeValues(opf, "itemref", "idref");
    EXPECT_FALSE(pages.empty());
    EXPECT_EQ(pages.back(), "nav");
    if (!pages.empty()) pages.pop_back();
    return pages;
}

// A page without the title and author that a title page shows above its text.
Bytes WithoutTitlePage(const Bytes& page) {
    // A page without the block comes back whole, so callers can pass every page through. The cut
    // runs to the first closing div after the block's start, which takes the block to hold no div
    // of its own.
    const std::size_t at = page.find("<div class=\"title-page\">");
    if (at == Bytes::npos) return page;
    const std::string end = "</div>\n";
    return page.substr(0, at) + page.substr(page.find(end, at) + end.size());
}

// The table of contents of a navigation document, without its landmarks.
Bytes ContentsOf(const Bytes& nav) {
    // The landmarks hold links too, which would otherwise be counted as entries of the contents.
    // Without landmarks `find` gives npos, and the whole document is returned.
    return nav.substr(0, nav.find("<nav epub:type=\"landmarks\""));
}

// The labels of the links of a navigation document's table of contents.
std::vector<std::string> ContentsLinks(const Bytes& nav) {
    return ElementTexts(ContentsOf(nav), {"a"});
}

// The variable belongs to the process, not to the test: it stays set after the test ends, and
// replaces a value that was there before.
void SetSourceDate(const char* seconds) {
#ifdef _WIN32
    _putenv_s("SOURCE_DATE_EPOCH", seconds);
#else
    setenv("SOURCE_DATE_EPOCH", seconds, 1);
#endif
}

// Keeps what a run reports, for the checks after it. Written and listed books go into the same
// `created` list, but `contents` grows from listed books alone, so a listing followed by a real
// run leaves one set of contents to compare with the books on disk. Nothing is cleared between
// runs.
class EpubObserver final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* written = std::get_if<events::PieceWritten>(&event)) {
            created.push_back(written->name);
        } else if (const auto* listed = std::get_if<events::BookListed>(&event)) {
            created.push_back(listed->name);
            contents.push_back(listed->contents);
        } else if (const auto* none = std::get_if<events::NoChapters>(&event)) {
            // This takes the event's own flag, so it is true when the run found no chapters and
            // still went on.
            noChapters = none->splitGoesOn;
        } else if (const auto* failed = std::get_if<events::OpenFailed>(&event)) {
            notOpened.push_back(*failed);
        }
    }
    std::vector<events::OpenFailed> notOpened;
    std::vector<std::wstring> created;  // the books written, or listed
    std::vector<std::vector<std::string>> contents;
    bool noChapters = false;
};

// A book with a front matter, two volumes, a 番外, markup characters in a
// paragraph and a chapter of more than 260 KB.
Bytes TestBook() {
    Bytes book = "《测试之书》\n作者：张三\n\n　　一段简介。\n\n第一卷 风起\n\n";
    for (int chapter = 1; chapter <= 3; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 起" + std::to_string(chapter) + "\n";
        for (int line = 0; line < 4; ++line) {
            book += "　　段" + std::to_string(line) + "，<&>\"'符号。\n\n";
        }
    }
    book += "第二卷 云涌\n第4章 大章\n";
    // Each line is over 30 bytes in UTF-8, so the chapter passes 360,000 bytes. The page limit
    // that the tests check is 260 * 1024 = 266,240, so the chapter needs at least two pages.
    for (int line = 0; line < 12000; ++line) {
        book += "\t长长长长长长长长长长" + std::to_string(line) + "  \n";
    }
    book += "番外 小剧场\n  番外内容。\n";
    return book;
}

// Holds the folders, options and observer that the runs of one test share. GoogleTest makes a new
// fixture for each test, so nothing but the environment variable carries over from one test to
// another.
class EpubBookTest : public ::testing::Test {
protected:
    // Fixes the modification date inside the books: 1700000000 seconds after 1970 is 2023-11-14 at
    // 22:13:20 UTC. Without it two runs could differ in their date, and the byte comparisons would
    // fail.
    EpubBookTest() { SetSourceDate("1700000000"); }

    // Writes `source` to a file named after `stem` and splits it into EPUB books. Without a count
    // of chapters the whole text is asked for as one book, and the count in the mode is then the
    // largest there is. The stem matters beyond the file's name: the book is named after it, and
    // takes its title from it when the text gives none.
    SplitResult Write(const Bytes& source, std::optional<std::int32_t> chaptersPerBook = {},
                      const std::wstring& stem = L"book") {
        m_source = m_in.Child(stem + L".txt");
        WriteBytes(m_source, source);
        SplitRequest request{
            m_source, m_out.Prefix(), {{SplitMode::Chapters, chaptersPerBook.value_or(INT32_MAX)}}};
        request.m_nCutAt = CutAt::Chapter;
        request.m_nFormat = PieceFormat::Epub;
        request.m_nPieceEncoding = PieceEncoding::Utf8;
        request.m_epub = m_epub;
        request.m_epub.wholeBook = !chaptersPerBook;
        request.m_headingPattern = m_pattern;
        request.m_givenHeadings = m_given;
        // Each run gets a new plan, so nothing worked out for an earlier source reaches the next.
        SplitPlan plan;
        return RunSplit(plan, request, &m_observer);
    }
    // Books of whole chapters that `mode` sizes (FixedSize, Parts).
    SplitResult WriteSized(const Bytes& source, ModeValue mode, bool listOnly) {
        m_source = m_in.Child(L"book.txt");
        WriteBytes(m_source, source);
        SplitRequest request{m_source, m_out.Prefix(), {mode}};
        request.m_nCutAt = CutAt::Chapter;
        request.m_nFormat = PieceFormat::Epub;
        request.m_nPieceEncoding = PieceEncoding::Utf8;
        request.m_epub = m_epub;
        request.m_epub.listOnly = listOnly;
        SplitPlan plan;
        return RunSplit(plan, request, &m_observer);
    }
    std::vector<ZipEntry> Book(const std::wstring& name = L"book.epub") const {
        return ReadZip(m_out.Path() / name);
    }
    // The headings the listing gives, in order.
    std::vector<std::string> Listed() const {
        SplitRequest request{m_source, L"", {kDefaultMode}};
        const auto listed = ListChapters(request);
        std::vector<std::string> headings;
        for (const Heading& heading : std::get<BookChapters>(listed).headings) {
            if (!heading.contents) headings.push_back(heading.text);
        }
        return headings;
    }

    TempFolder m_in;
    TempFolder m_out;
    std::wstring m_source;
    EpubRequest m_epub;
    std::shared_ptr<const HeadingPattern> m_pattern;
    std::shared_ptr<const std::vector<TocEntry>> m_given;
    EpubObserver m_observer;
};

// A PNG's signature and its IHDR chunk, of 3 by 2 pixels, and its end.
const Bytes kPng(
    "\x89PNG\r\n\x1A\n"
    "\0\0\0\x0DIHDR\0\0\0\x03\0\0\0\x02\x08\x02\0\0\0\x12\x16\xF1\x4D"
    "\0\0\0\0IEND\xAE\x42\x60\x82",
    8 + 25 + 12);
// A JPEG's start, an APP0 segment and its frame header, of 3 by 2 pixels.
const Bytes kJpeg(
    "\xFF\xD8"
    "\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0"
    "\xFF\xC0\0\x0B\x08\0\x02\0\x03\x01\x01\x11\0"
    "\xFF\xD9",
    2 + 18 + 13 + 2);

// An EPUB must begin with its mimetype entry, stored and without an extra field, so that a program
// can tell the format from bytes at fixed places. The test therefore reads the raw file, not
// libzip's view of it.
TEST_F(EpubBookTest, ZipStartsWithTheStoredMimetypeAndNamesAreAscii) {
    ASSERT_EQ(Write(InGb18030(TestBook())).m_nOutcome, SplitOutcome::Completed);
    const Bytes zip = ReadBytes(m_out.Path() / "book.epub");
    // Zip numbers have their low byte first: 08 00 at offset 26 gives 8. Each byte goes through
    // unsigned char, as a plain char of 0x80 or more may be negative and would fill the upper
    // bits.
    const auto at16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(zip[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(zip[at + 1])) << 8;
    };
    ASSERT_GT(zip.size(), 58u);
    EXPECT_EQ(zip.substr(0, 4), Bytes("PK\x03\x04", 4));
    EXPECT_EQ(at16(8), 0u);   // stored
    EXPECT_EQ(at16(26), 8u);  // the name's length
    EXPECT_EQ(at16(28), 0u);  // no extra field
    // The local header takes 30 bytes. The name follows with 8 and the stored content with 20,
    // which makes 28 bytes to read and a file longer than 58.
    EXPECT_EQ(zip.substr(30, 28), "mimetypeapplication/epub+zip");
    for (const ZipEntry& entry : Book()) {
        for (const char c : entry.name)
            EXPECT_LT(static_cast<unsigned char>(c), 0x80) << entry.name;
    }
}

TEST_F(EpubBookTest, PagesHoldTheSourcesLinesWithoutTheirIndent) {
    const Bytes text = TestBook();
    ASSERT_EQ(Write(InGb18030(text)).m_nOutcome, SplitOutcome::Completed);
    const std::vector<ZipEntry> book = Book();
    std::vector<std::string> read;
    // The spine gives the order of reading, so joining the lines of its pages also shows that no
    // page is out of place, even where the long chapter runs over several.
    for (const std::string& id : SpinePages(EntryNamed(book, "OEBPS/content.opf"))) {
        const Bytes& page = EntryNamed(book, "OEBPS/" + id + ".xhtml");
        EXPECT_LE(page.size(), 260u * 1024) << id;
        for (std::string& line : ElementTexts(page, {"h1", "h2", "p"})) read.push_back(line);
    }
    std::vector<std::string> expected;
    // The loop needs the text to end with a line feed. On a last line without one `end` would be
    // npos, and `end + 1` would wrap to 0 and start again.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        // A named string, not a temporary, because `line` is a view into it and is used on the
        // next lines.
        const std::string whole = text.substr(at, end - at);
        const std::string_view line = WithoutLeadingWhiteSpace(whole);
        // Trailing white space decides only whether the line is blank. The line itself is kept
        // with it, so the two spaces that end each line of the long chapter must be in the pages
        // as well.
        if (!WithoutTrailingWhiteSpace(line).empty()) expected.emplace_back(line);
        at = end + 1;
    }
    // The lines that name the book and its author are the title page's
    // title and author.
    ASSERT_GT(expected.size(), 2u);
    EXPECT_EQ(expected[0], "《测试之书》");
    EXPECT_EQ(expected[1], "作者：张三");
    expected[0] = "测试之书";
    expected[1] = "张三";
    EXPECT_EQ(read, expected);
}

TEST_F(EpubBookTest, TablesOfContentsAreTheListedHeadingsNested) {
    ASSERT_EQ(Write(InGb18030(TestBook())).m_nOutcome, SplitOutcome::Completed);
    const std::vector<ZipEntry> book = Book();
    const Bytes& nav = EntryNamed(book, "OEBPS/nav.xhtml");
    const Bytes& ncx = EntryNamed(book, "OEBPS/toc.ncx");
    // The title page first, then the headings.
    std::vector<std::string> entries = Listed();
    // The listing knows nothing of the title page, so its entry is put in front by hand. That
    // makes 8: the title, two volumes, four chapters and 番外.
    entries.insert(entries.begin(), "测试之书");
    EXPECT_EQ(ContentsLinks(nav), entries);
    EXPECT_EQ(ElementTexts(ncx, {"text"}).size(), entries.size() + 1);  // and the book's title
    std::vector<std::string> ncxLabels = ElementTexts(ncx, {"text"});
    ncxLabels.erase(ncxLabels.begin());
    EXPECT_EQ(ncxLabels, entries);
    // Two volumes, each holding its chapters: 番外 in the second.
    EXPECT_EQ(AttributeValues(ContentsOf(nav), "a", "href").size(), 8u);
    // A list opening right after the volume's link, before its item closes, is what makes the
    // chapters children of the volume. The match includes the line break and the indent, so a
    // change of layout in the writer fails here too.
    EXPECT_NE(nav.find("第二卷 云涌</a>\n          <ol>"), Bytes::npos) << nav;
    const Bytes& opf = EntryNamed(book, "OEBPS/content.opf");
    // The 45 characters are the 9 of `urn:uuid:` and the 36 of a UUID. Both tables must carry the
    // package's identifier, and in the ncx it is the content of the first meta element.
    EXPECT_EQ(AttributeValues(ncx, "meta", "content")[0], opf.substr(opf.find("urn:uuid:"), 45));
    EXPECT_NE(opf.find("<dc:title>测试之书</dc:title>"), Bytes::npos);
    EXPECT_NE(opf.find("<dc:creator>张三</dc:creator>"), Bytes::npos);
    EXPECT_NE(opf.find("<meta property=\"dcterms:modified\">2023-11-14T22:13:20Z</meta>"),
              Bytes::npos);
}

// Encoding, byte order mark and line ends must leave no trace in the book. That covers the
// identifier as well, which has to stay the same across these sources and yet change with the
// text.
TEST_F(EpubBookTest, TheSameBookGivesTheSameBytesInEveryEncoding) {
    const Bytes text = TestBook();
    ASSERT_EQ(Write(InGb18030(text)).m_nOutcome, SplitOutcome::Completed);
    const Bytes first = ReadBytes(m_out.Path() / "book.epub");
    // With CR LF line ends too: UTF-16 read as stored, every LF after a CR.
    Bytes crLf;
    for (const char c : text) crLf += c == '\n' ? Bytes("\r\n") : Bytes(1, c);
    const Bytes sources[] = {InGb18030(text),
                             text,
                             "\xEF\xBB\xBF" + text,
                             "\xFF\xFE" + InUtf16(text, TextEncoding::Utf16Le),
                             InGb18030(crLf),
                             "\xEF\xBB\xBF" + crLf,
                             "\xFF\xFE" + InUtf16(crLf, TextEncoding::Utf16Le),
                             "\xFE\xFF" + InUtf16(crLf, TextEncoding::Utf16Be)};
    for (const Bytes& source : sources) {
        // Without this, a run that wrote nothing could pass on the book left by the round before.
        std::filesystem::remove(m_out.Path() / "book.epub");
        ASSERT_EQ(Write(source).m_nOutcome, SplitOutcome::Completed);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two whole books of binary
        // data.
        EXPECT_TRUE(ReadBytes(m_out.Path() / "book.epub") == first);
    }
    // Another text, another identifier.
    const auto identifier = [](const std::vector<ZipEntry>& book) {
        const Bytes& opf = EntryNamed(book, "OEBPS/content.opf");
        return opf.substr(opf.find("urn:uuid:"), 45);
    };
    const std::string before = identifier(Book());
    // One more heading and paragraph at the end are enough to ask for a different identifier.
    ASSERT_EQ(Write(text + "后记\n完\n").m_nOutcome, SplitOutcome::Completed);
    EXPECT_NE(identifier(Book()), before);
}

TEST_F(EpubBookTest, ALineLargerThanAPageIsCutIntoPagesWithNothingLost) {
    Bytes line = "　　";
    // 30000 parts of 8 bytes and 138,890 digits make 378,890 bytes, past the 266,240 of a page
    // even before each `<` grows into an entity. The rising numbers show a part lost, doubled or
    // moved.
    for (int part = 0; part < 30000; ++part) line += "长行<" + std::to_string(part) + ">";
    // A line of white space that is itself larger than a page. It must give no paragraph, and it
    // is not in the expected text.
    Bytes blank(300 * 1024, ' ');
    const Bytes text = "第1章 长\n" + line + "\n" + blank + "\n　　后文。\n第2章 短\n短。\n";
    Bytes crLf;
    for (const char c : text) crLf += c == '\n' ? Bytes("\r\n") : Bytes(1, c);
    const Bytes sources[] = {InGb18030(text), crLf,
                             "\xFF\xFE" + InUtf16(crLf, TextEncoding::Utf16Le)};
    Bytes first;
    for (const Bytes& source : sources) {
        std::filesystem::remove(m_out.Path() / "book.epub");
        ASSERT_EQ(Write(source).m_nOutcome, SplitOutcome::Completed);
        const Bytes bytes = ReadBytes(m_out.Path() / "book.epub");
        if (first.empty()) first = bytes;
        EXPECT_TRUE(bytes == first);
    }
    const std::vector<ZipEntry> book = Book();
    std::string read;
    std::size_t pages = 0;
    for (const std::string& id : SpinePages(EntryNamed(book, "OEBPS/content.opf"))) {
        const Bytes& page = EntryNamed(book, "OEBPS/" + id + ".xhtml");
        EXPECT_LE(page.size(), 260u * 1024) << id;
        // A cut line comes back as several paragraphs, and where the cuts fall is not fixed here.
        // The pieces are therefore joined with nothing between them. Leaving out h1 skips the
        // title page's title.
        for (const std::string& part : ElementTexts(page, {"h2", "p"})) read += part;
        ++pages;
    }
    // The title page, at least two pages for the long line and one for the second chapter make
    // four.
    EXPECT_GT(pages, 3u);
    // `substr(6)` drops the two ideographic spaces of the indent, of 3 bytes each.
    EXPECT_EQ(read, "第1章 长" + line.substr(6) + "后文。第2章 短短。");
}

// No book of the front matter alone: it joins the first. Each book's
// contents open with the headings that hold its first, and its title
// says where in the series and in the book it is.
TEST_F(EpubBookTest, ABookPerPieceOfChaptersEachWithItsOwnContents) {
    ASSERT_EQ(Write(InGb18030(TestBook()), 2).m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(m_out.FileNames(),
              (std::vector<std::wstring>{L"book000.epub", L"book001.epub", L"book002.epub"}));
    // Volumes do not count towards the two chapters per book. The five others, 第1章 to 第4章 and 番外,
    // fall into books of 2, 2 and 1. The second book opens with 第一卷 although that heading stands
    // in the first, because its first chapter belongs to that volume.
    const std::vector<std::vector<std::string>> contents = {
        {"测试之书", "第一卷 风起", "第1章 起1", "第2章 起2"},
        {"第一卷 风起", "第3章 起3", "第二卷 云涌", "第4章 大章"},
        {"第二卷 云涌", "番外 小剧场"}};
    const std::string titles[] = {"测试之书 (1/3)", "测试之书 (2/3) 第一卷 风起 第3章 起3",
                                  "测试之书 (3/3) 第二卷 云涌 番外 小剧场"};
    std::vector<std::string> identifiers;
    for (std::size_t index = 0; index < contents.size(); ++index) {
        const std::vector<ZipEntry> book = Book(m_out.FileNames()[index]);
        EXPECT_EQ(ContentsLinks(EntryNamed(book, "OEBPS/nav.xhtml")), contents[index]);
        const Bytes& opf = EntryNamed(book, "OEBPS/content.opf");
        EXPECT_EQ(ElementTexts(opf, {"dc:title"}), std::vector<std::string>{titles[index]});
        EXPECT_NE(opf.find("<meta refines=\"#series\" property=\"group-position\">" +
                           std::to_string(index + 1) + "</meta>"),
                  Bytes::npos);
        EXPECT_NE(opf.find("<meta name=\"calibre:series\" content=\"测试之书\"/>"), Bytes::npos);
        identifiers.push_back(opf.substr(opf.find("urn:uuid:"), 45));
    }
    // `std::unique` finds only neighbours that are equal, hence the sort. If it reaches the end
    // unmoved, no two books share an identifier, which a reader could otherwise take for one book.
    std::sort(identifiers.begin(), identifiers.end());
    EXPECT_EQ(std::unique(identifiers.begin(), identifiers.end()), identifiers.end());
}

TEST_F(EpubBookTest, BooksOfASizeHoldWholeChaptersAndTheLongOneInParts) {
    m_source = m_in.Child(L"book.txt");
    WriteBytes(m_source, TestBook());
    SplitRequest request{m_source, m_out.Prefix(), {{SplitMode::FixedSize, 100}}};
    request.m_nCutAt = CutAt::Chapter;
    request.m_nFormat = PieceFormat::Epub;
    request.m_nPieceEncoding = PieceEncoding::Utf8;
    SplitPlan plan;
    ASSERT_EQ(RunSplit(plan, request, &m_observer).m_nOutcome, SplitOutcome::Completed);
    const std::vector<std::wstring> names = m_out.FileNames();
    // The long chapter alone is over three times the 100 KB asked for, so it cannot stay in one
    // book, though books are cut at chapters wherever they can be.
    ASSERT_GT(names.size(), 3u);
    std::vector<std::string> headings;
    std::size_t paragraphs = 0;
    for (const std::wstring& name : names) {
        const std::vector<ZipEntry> book = Book(name);
        const std::vector<std::string> entries = ContentsLinks(EntryNamed(book, "OEBPS/nav.xhtml"));
        // This holds as well for a book that begins in the middle of the long chapter: it still
        // needs an entry to open.
        EXPECT_FALSE(entries.empty());
        for (const std::string& id : SpinePages(EntryNamed(book, "OEBPS/content.opf"))) {
            // Each book has a title of its own in an h1, which is not a heading of the source. It
            // has to go before the headings are gathered.
            const Bytes page = WithoutTitlePage(EntryNamed(book, "OEBPS/" + id + ".xhtml"));
            for (const std::string& heading : ElementTexts(page, {"h1", "h2"}))
                headings.push_back(heading);
            paragraphs += ElementTexts(page, {"p"}).size();
        }
    }
    // Equal lists show that a chapter carried into the next book does not repeat its heading on
    // the page there.
    EXPECT_EQ(headings, Listed());
    // The blurb (the title page shows the lines of the title and the
    // author), the chapters, 番外.
    EXPECT_EQ(paragraphs, 1u + 3 * 4 + 12000 + 1);
}

TEST_F(EpubBookTest, ListingNamesTheBooksAndTheirChaptersAndWritesNothing) {
    m_epub.listOnly = true;
    ASSERT_EQ(Write(InGb18030(TestBook()), 2).m_nOutcome, SplitOutcome::Completed);
    EXPECT_TRUE(m_out.FileNames().empty());
    ASSERT_EQ(m_observer.created.size(), 3u);
    // A listed name is the full path that the book would have, with the same number in it as the
    // written one.
    EXPECT_EQ(m_observer.created[2], m_out.Prefix() + L"book002.epub");
    EXPECT_EQ(m_observer.contents[1],
              (std::vector<std::string>{"第一卷 风起", "第3章 起3", "第二卷 云涌", "第4章 大章"}));
}

TEST_F(EpubBookTest, ABookWithoutHeadingsIsOneChapterNamedAfterIt) {
    ASSERT_EQ(Write("　　只有一段。\n\n第二段。\n", std::nullopt, L"plain").m_nOutcome,
              SplitOutcome::Completed);
    // Finding no headings is reported, but it does not stop the split.
    EXPECT_TRUE(m_observer.noChapters);
    const std::vector<ZipEntry> book = Book(L"plain.epub");
    EXPECT_EQ(ContentsLinks(EntryNamed(book, "OEBPS/nav.xhtml")),
              std::vector<std::string>{"plain"});
    // Under the book's title, set as its title page.
    const Bytes& page = EntryNamed(book, "OEBPS/c00001.xhtml");
    EXPECT_EQ(ElementTexts(page, {"h1", "h2", "p"}),
              (std::vector<std::string>{"plain", "只有一段。", "第二段。"}));
    EXPECT_NE(page.find("<h1 class=\"book-title\">plain</h1>"), Bytes::npos) << page;
}

// Without a request the language follows the script of the text, whatever its encoding. A
// requested language wins even where the text would give another tag. The checks use the second
// page because the first is the title page.
TEST_F(EpubBookTest, TheLanguageIsThatOfTheTextsOwnCharacters) {
    struct Case {
        const char* what;
        Bytes source;
        std::optional<std::string> asked;
        std::string language;
    };
    const Bytes traditional = "第一章 開始\n　　這是繁體的書，說的話都在這裡。\n";
    const Bytes simplified = "第一章 开始\n　　这是简体的书，说的话都在这里。\n";
    const Case cases[] = {
        {"traditional in UTF-8", traditional, std::nullopt, "zh-TW"},
        {"traditional in UTF-16", "\xFF\xFE" + InUtf16(traditional, TextEncoding::Utf16Le),
         std::nullopt, "zh-TW"},
        {"simplified in GB18030", InGb18030(simplified), std::nullopt, "zh-CN"},
        {"traditional, another language asked", traditional, "zh-Hant", "zh-Hant"},
    };
    for (const Case& c : cases) {
        // Set in every round, also to nothing, so that a language asked for in one case does not
        // stay for the next.
        m_epub.language = c.asked;
        ASSERT_EQ(Write(c.source).m_nOutcome, SplitOutcome::Completed) << c.what;
        const std::vector<ZipEntry> book = Book();
        EXPECT_EQ(ElementTexts(EntryNamed(book, "OEBPS/content.opf"), {"dc:language"}),
                  std::vector<std::string>{c.language})
            << c.what;
        EXPECT_NE(EntryNamed(book, "OEBPS/c00002.xhtml").find("xml:lang=\"" + c.language + "\""),
                  Bytes::npos)
            << c.what;
        // The text read for its script is read again whole.
        EXPECT_EQ(ElementTexts(EntryNamed(book, "OEBPS/c00002.xhtml"), {"p"}).size(), 1u) << c.what;
    }
}

// The title and author set large on the first page, the blurb under them,
// in the contents; a front matter longer than a blurb is a part of its own.
TEST_F(EpubBookTest, ATitlePageLeadsTheContentsAndALongFrontPartHasItsEntry) {
    Bytes longFront = "《长夜》\n作者：李四\n";
    // 45 lines are more than the title page takes as a blurb, so they become a part with its own
    // entry and page. That moves the first chapter from the second page to the third.
    for (int line = 0; line < 45; ++line)
        longFront += "　　前言第" + std::to_string(line) + "行。\n";
    const Bytes chapters = "第一章 开始\n　　正文。\n";
    struct Case {
        const char* what;
        Bytes source;
        std::vector<std::string> contents;
        std::vector<std::string> titlePage;  // its text, title block first
        std::string textStart;
    };
    const Case cases[] = {
        {"a blurb",
         "《长夜》\n作者：李四\n\n　　简介一段。\n" + chapters,
         {"长夜", "第一章 开始"},
         {"长夜", "李四", "简介一段。"},
         "c00002.xhtml"},
        {"no front matter", chapters, {"book", "第一章 开始"}, {"book"}, "c00002.xhtml"},
        {"a long front part",
         longFront + chapters,
         {"长夜", "前言", "第一章 开始"},
         {"长夜", "李四"},
         "c00003.xhtml"},
    };
    for (const Case& c : cases) {
        // The observer lives through all the cases. Clearing it leaves the lists of this case's
        // listing alone for the comparison with the book.
        m_observer.contents.clear();
        m_epub.listOnly = true;
        ASSERT_EQ(Write(c.source).m_nOutcome, SplitOutcome::Completed) << c.what;
        m_epub.listOnly = false;
        ASSERT_EQ(Write(c.source).m_nOutcome, SplitOutcome::Completed) << c.what;
        const std::vector<ZipEntry> book = Book();
        const Bytes& nav = EntryNamed(book, "OEBPS/nav.xhtml");
        EXPECT_EQ(ContentsLinks(nav), c.contents) << c.what;
        EXPECT_EQ(m_observer.contents, std::vector<std::vector<std::string>>{c.contents}) << c.what;
        const Bytes& page = EntryNamed(book, "OEBPS/c00001.xhtml");
        EXPECT_EQ(ElementTexts(page, {"h1", "h2", "p"}), c.titlePage) << c.what;
        EXPECT_NE(page.find("<div class=\"title-page\">\n      <h1 class=\"book-title\">"),
                  Bytes::npos)
            << c.what;
        EXPECT_NE(nav.find("<a epub:type=\"titlepage\" href=\"c00001.xhtml\">"), Bytes::npos)
            << c.what;
        EXPECT_NE(nav.find("<a epub:type=\"bodymatter\" href=\"" + c.textStart + "\">"),
                  Bytes::npos)
            << c.what;
    }
    // The long front part on its own pages, every line of it.
    const std::vector<std::string> front =
        ElementTexts(EntryNamed(Book(), "OEBPS/c00002.xhtml"), {"h1", "h2", "p"});
    // This reads the book of the last case, so the long front part must stay last in the table. 45
    // texts mean 45 paragraphs and no heading: 前言 is a label of the contents, not a line on the
    // page.
    ASSERT_EQ(front.size(), 45u);
    EXPECT_EQ(front.back(), "前言第44行。");
}

// A heading titled shorter than its line, which runs on into the
// chapter's first verse: the title is the heading and the contents' label,
// the rest of the line the first paragraph.
TEST_F(EpubBookTest, ARunOnHeadingLineIsItsTitleAndAParagraph) {
    m_given = std::make_shared<const std::vector<TocEntry>>(
        std::vector<TocEntry>{{1, "第一章 初见", 1}, {3, "第二章 别离", 2}});
    ASSERT_EQ(Write("第一章 初见　那天下着雨。\n　　他来了。\n第二章 别离\n　　完。\n").m_nOutcome,
              SplitOutcome::Completed);
    const std::vector<ZipEntry> book = Book();
    EXPECT_EQ(ContentsLinks(EntryNamed(book, "OEBPS/nav.xhtml")),
              (std::vector<std::string>{"book", "第一章 初见", "第二章 别离"}));
    EXPECT_EQ(ElementTexts(EntryNamed(book, "OEBPS/c00002.xhtml"), {"h2", "p"}),
              (std::vector<std::string>{"第一章 初见", "那天下着雨。", "他来了。"}));
    EXPECT_EQ(ElementTexts(EntryNamed(book, "OEBPS/c00003.xhtml"), {"h2", "p"}),
              (std::vector<std::string>{"第二章 别离", "完。"}));
}

TEST_F(EpubBookTest, NothingIsLeftWhenTheBookCannotBeWritten) {
    // With the output folder gone, the run must fail without making the folder again.
    std::filesystem::remove_all(m_out.Path());
    EXPECT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::PieceNotCreated);
    EXPECT_FALSE(std::filesystem::exists(m_out.Path()));
    std::filesystem::create_directory(m_out.Path());
    // A folder where the book would go: the book cannot take its name.
    std::filesystem::create_directory(m_out.Path() / "book.epub");
    // The outcome itself is left open. What is ruled out is a run that reports success and has put
    // a regular file where the folder was.
    EXPECT_FALSE(Write(TestBook()).m_nOutcome == SplitOutcome::Completed &&
                 std::filesystem::is_regular_file(m_out.Path() / "book.epub"));
    // The folder is the one name left, so the temporary files of the failed run are gone too.
    EXPECT_EQ(m_out.FileNames(), std::vector<std::wstring>{L"book.epub"});
}

TEST_F(EpubBookTest, ACoverMustBeAJpegOrPngImage) {
    const std::filesystem::path png = m_in.Path() / "cover.png";
    WriteBytes(png, kPng);
    const std::filesystem::path text = m_in.Path() / "cover.jpg";
    WriteBytes(text, "not an image");
    // The name ends in .jpg but the bytes are text: the content decides, not the extension. The
    // file could be opened, so the refusal comes without an event about a failed opening.
    m_epub.coverPath = text.wstring();
    EXPECT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::CoverNotImage);
    EXPECT_TRUE(m_out.FileNames().empty());
    EXPECT_TRUE(m_observer.notOpened.empty());
    m_epub.coverPath = (m_in.Path() / "missing.jpg").wstring();
    EXPECT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::CoverNotRead);
    EXPECT_TRUE(m_out.FileNames().empty());
    // One event after two refused runs: it comes from the missing file. The text file before it
    // added none.
    ASSERT_EQ(m_observer.notOpened.size(), 1u);
    EXPECT_EQ(m_observer.notOpened[0].file, events::OpenFailed::File::Cover);
    EXPECT_EQ(m_observer.notOpened[0].path, *m_epub.coverPath);
    EXPECT_EQ(m_observer.notOpened[0].why.kind, OpenFailure::Kind::System);
    EXPECT_TRUE(m_observer.notOpened[0].why.code);
    m_epub.coverPath = png.wstring();
    ASSERT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::Completed);
    const std::vector<ZipEntry> book = Book();
    EXPECT_EQ(EntryNamed(book, "OEBPS/cover.png"), ReadBytes(png));
    // Drawn in a box of the image's own shape, which the reader fits to its screen.
    const Bytes& page = EntryNamed(book, "OEBPS/cover.xhtml");
    // The 3 and 2 are the width and height in the image's IHDR chunk, so this also shows that the
    // header was read and the numbers were not swapped.
    EXPECT_NE(page.find("viewBox=\"0 0 3 2\""), Bytes::npos) << page;
    EXPECT_NE(page.find("<image width=\"3\" height=\"2\" xlink:href=\"cover.png\"/>"), Bytes::npos)
        << page;
    EXPECT_NE(EntryNamed(book, "OEBPS/content.opf").find("properties=\"cover-image\""),
              Bytes::npos);
}

// Rules of equal weight in CSS are decided by the later one, so the reader's sheet has to come
// after the book's own to override it. Its bytes are kept as they are, CR LF included.
TEST_F(EpubBookTest, TheReadersStyleSheetFollowsTheBooksAndAMissingOneIsRefused) {
    const std::filesystem::path css = m_in.Path() / "mine.css";
    WriteBytes(css, "p { text-indent: 0; }\r\n");
    m_epub.stylePath = css.wstring();
    m_epub.vertical = true;
    ASSERT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::Completed);
    const std::vector<ZipEntry> book = Book();
    const Bytes& style = EntryNamed(book, "OEBPS/style.css");
    EXPECT_TRUE(style.ends_with("\np { text-indent: 0; }\r\n")) << style;
    EXPECT_NE(style.find("writing-mode: vertical-rl"), Bytes::npos);
    EXPECT_NE(EntryNamed(book, "OEBPS/content.opf").find("page-progression-direction=\"rtl\""),
              Bytes::npos);
    // The book of the first run has to go, or the folder could not show that the refused run wrote
    // nothing.
    std::filesystem::remove_all(m_out.Path());
    std::filesystem::create_directory(m_out.Path());
    m_epub.stylePath = (m_in.Path() / "missing.css").wstring();
    EXPECT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::StyleNotRead);
    EXPECT_TRUE(m_out.FileNames().empty());
    ASSERT_EQ(m_observer.notOpened.size(), 1u);
    EXPECT_EQ(m_observer.notOpened[0].file, events::OpenFailed::File::StyleSheet);
    EXPECT_EQ(m_observer.notOpened[0].path, *m_epub.stylePath);
    EXPECT_TRUE(m_observer.notOpened[0].why.code);
}

TEST_F(EpubBookTest, ACoverWhoseHeaderIsCutShortIsRefused) {
    struct Case {
        const char* name;
        Bytes image;
        bool whole;
    };
    // The PNG is 8 bytes of signature, 25 of IHDR and 12 of IEND. 20 bytes stop after the width,
    // before the height, and 30 stop inside the CRC, which begins at offset 29. The JPEG has 2
    // bytes of start, 18 of APP0 and a frame header of 13, so 20 end right before that header and
    // 26 end within its height. The last case puts a scan, FF DA, where the frame header should
    // come first.
    const Case cases[] = {
        {"a PNG", kPng, true},
        {"a PNG of its signature alone", kPng.substr(0, 8), false},
        {"a PNG cut inside IHDR", kPng.substr(0, 20), false},
        {"a PNG cut before IHDR's CRC", kPng.substr(0, 30), false},
        {"a JPEG", kJpeg, true},
        {"a JPEG of its start alone", kJpeg.substr(0, 4), false},
        {"a JPEG cut after APP0", kJpeg.substr(0, 20), false},
        {"a JPEG cut inside its frame header", kJpeg.substr(0, 26), false},
        {"a JPEG whose data comes before a frame header",
         kJpeg.substr(0, 20) + Bytes("\xFF\xDA\0\x02\xFF\xD9", 6), false},
    };
    for (const Case& c : cases) {
        // An empty folder for each case, so that a book from a whole image does not count against
        // the next one.
        std::filesystem::remove_all(m_out.Path());
        std::filesystem::create_directory(m_out.Path());
        const std::filesystem::path cover =
            m_in.Path() / (c.image.starts_with("\x89PNG") ? "cover.png" : "cover.jpg");
        WriteBytes(cover, c.image);
        m_epub.coverPath = cover.wstring();
        const SplitResult result = Write(TestBook());
        EXPECT_EQ(result.m_nOutcome,
                  c.whole ? SplitOutcome::Completed : SplitOutcome::CoverCutShort)
            << c.name;
        if (c.whole) continue;
        EXPECT_TRUE(m_out.FileNames().empty()) << c.name;
    }
}

// A run needs scratch files beside the book, and a file of the user's may already have a likely
// name. The run must neither write over it nor delete it.
TEST_F(EpubBookTest, TemporaryFilesLeaveEveryFileOfTheirOldNamesAlone) {
    const std::filesystem::path kept = m_in.Path() / "keep";
    WriteBytes(kept, "kept");
    const std::filesystem::path old = m_out.Path() / "book.epub.pages.tmp";
    WriteBytes(old, "a file of its own");
    ASSERT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(ReadBytes(old), "a file of its own");
    // Exactly two names: the book and the old file. The run's own temporary files are gone.
    EXPECT_EQ(m_out.FileNames(), (std::vector<std::wstring>{L"book.epub", L"book.epub.pages.tmp"}));
#ifndef _WIN32
    // A link is never followed, to a file or to a name where none is yet.
    std::filesystem::remove(old);
    // The link points out of the output folder. Had the run opened this name for writing, the
    // content of `kept` would have changed.
    std::filesystem::create_symlink(kept, old);
    ASSERT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(ReadBytes(kept), "kept");
    EXPECT_TRUE(std::filesystem::is_symlink(old));
    EXPECT_EQ(m_out.FileNames(), (std::vector<std::wstring>{L"book.epub", L"book.epub.pages.tmp"}));
#endif
    EXPECT_FALSE(Book().empty());
}

TEST_F(EpubBookTest, ATemporaryFileThatCannotBeMadeIsNamedWithItsReason) {
    constexpr std::int32_t kDenied = 13;  // EACCES; any system code on Windows
    FaultyFileSystem failing;
    failing.FailCreating(kDenied);
    // The faulty file system is in use while this object lives. It is declared after `failing`, so
    // it goes first and does not leave a destroyed one in place.
    const ScopedFileSystem scoped(failing);
    EXPECT_EQ(Write(TestBook()).m_nOutcome, SplitOutcome::PieceNotCreated);
    ASSERT_EQ(m_observer.notOpened.size(), 1u);
    const events::OpenFailed& failed = m_observer.notOpened[0];
    EXPECT_EQ(failed.file, events::OpenFailed::File::Temporary);
    // The temporary file is made in the output folder, under a name with a prefix of its own. The
    // rest of the name is not checked.
    EXPECT_TRUE(failed.path.starts_with(m_out.Prefix() + L".quillan-"))
        << Utf8FromWide(failed.path);
    EXPECT_EQ(failed.why.kind, OpenFailure::Kind::System);
    EXPECT_EQ(failed.why.code, SystemError(kDenied));
    EXPECT_TRUE(m_out.FileNames().empty());
}

#ifndef _WIN32
// The longest names that the system takes: 255 bytes.
TEST_F(EpubBookTest, ABookIsWrittenUnderEveryNameItsDryRunAccepts) {
    // These are lengths of the book's whole name. 256 is the first that is too long, and the dry
    // run must refuse it just as the real run does, or it would promise a book that cannot be
    // made.
    for (const std::size_t bytes : {246u, 250u, 255u, 256u}) {
        // `.epub` takes 5 bytes. The source's `.txt` takes 4, so at 256 the source's name is 251 +
        // 4 = 255 bytes and can still be made: the failure is that of the book.
        const std::wstring stem(bytes - 5, L'a');  // and .epub
        std::filesystem::remove_all(m_out.Path());
        std::filesystem::create_directory(m_out.Path());
        m_epub.listOnly = true;
        const SplitOutcome listed = Write(TestBook(), std::nullopt, stem).m_nOutcome;
        m_epub.listOnly = false;
        const SplitOutcome written = Write(TestBook(), std::nullopt, stem).m_nOutcome;
        EXPECT_EQ(written, listed) << bytes;
        EXPECT_EQ(written, bytes <= 255 ? SplitOutcome::Completed : SplitOutcome::PieceNotCreated)
            << bytes;
        EXPECT_EQ(m_out.FileNames().size(), bytes <= 255 ? 1u : 0u) << bytes;
        std::filesystem::remove(m_source);
    }
}
#endif

// The dc:title and the links of the table of contents of each book written,
// in the order of their names.
struct WrittenBook {
    std::string title;
    std::vector<std::string> links;
    std::vector<std::string> authors;
};
// Opens every file in the folder as a zip, so the folder must hold nothing but books. A package
// without a title gives an empty one, which then fails in the caller's comparison.
std::vector<WrittenBook> WrittenBooks(const TempFolder& folder) {
    std::vector<WrittenBook> books;
    for (const std::wstring& name : folder.FileNames()) {
        const std::vector<ZipEntry> book = ReadZip(folder.Path() / name);
        const std::vector<std::string> titles =
            ElementTexts(EntryNamed(book, "OEBPS/content.opf"), {"dc:title"});
        books.push_back({titles.empty() ? "" : titles.front(),
                         ContentsLinks(EntryNamed(book, "OEBPS/nav.xhtml")),
                         ElementTexts(EntryNamed(book, "OEBPS/content.opf"), {"dc:creator"})});
    }
    return books;
}

TEST_F(EpubBookTest, HeadingsThatXmlCannotShowAreListedByTheirNumbers) {
    // U+0002 is not allowed in XML 1.0, so a heading made of it cannot be written as a label. The
    // pattern must match a whole line, which keeps the 书名 line with its U+0002 from being a
    // heading.
    m_pattern = CompiledPattern("^(\\x02+|第九章.*)$");
    const Bytes source =
        "书名：\x02\n作者：\x03\n　　简介。\n\x02\x02\n　　第一段。\n\x02\n　　第二段。\n第九章 "
        "真\n　　内容。\n";
    m_epub.listOnly = true;
    ASSERT_EQ(Write(source, 1, L"forbid").m_nOutcome, SplitOutcome::Completed);
    m_epub.listOnly = false;
    ASSERT_EQ(Write(source, 1, L"forbid").m_nOutcome, SplitOutcome::Completed);
    const std::vector<WrittenBook> books = WrittenBooks(m_out);
    ASSERT_EQ(books.size(), 3u);
    // The two headings that cannot be shown become 第1章 and 第2章 after their place among the
    // chapters, and the third keeps its text. With one chapter per book the front matter joins the
    // first of three books.
    const std::vector<std::vector<std::string>> links = {
        {"forbid", "第1章"}, {"第2章"}, {"第九章 真"}};
    const std::vector<std::string> titles = {"forbid (1/3)", "forbid (2/3) 第2章",
                                             "forbid (3/3) 第九章 真"};
    for (std::size_t index = 0; index < books.size(); ++index) {
        EXPECT_EQ(books[index].links, links[index]) << index;
        EXPECT_EQ(books[index].title, titles[index]) << index;
        // The front matter's title and author, which XML cannot show, are
        // the file's name and nobody.
        EXPECT_TRUE(books[index].authors.empty()) << index;
    }
    EXPECT_EQ(m_observer.contents, links);
}

TEST_F(EpubBookTest, BooksCutOutOfTheFrontMatterAreTitledOnceAndListedAsWritten) {
    Bytes longFront = "《长夜》\n作者：某人\n";
    // Each line is 58 bytes and its number, about 18 KB in all, and the two chapters add little.
    // Cuts at 10 KB or at a third of the text therefore fall before the first heading.
    for (int line = 0; line < 300; ++line) {
        longFront += "　　简介第" + std::to_string(line) + "行，这是一段很长的前言内容。\n";
    }
    longFront += "第一章 开始\n　　正文一。\n第二章 继续\n　　正文二。\n";
    struct Case {
        const char* name;
        Bytes source;
        ModeValue mode;
        std::vector<std::string> titles;  // of the books, when the case says them
    };
    // The equal parts carry their number alone, while the books of a size carry the total too. The
    // two cases without titles compare just the links, as listed and as written.
    const Case cases[] = {
        {"three parts",
         longFront,
         {SplitMode::EqualParts, 3},
         {"长夜 (1)", "长夜 (2)", "长夜 (3)"}},
        {"pieces of 10 KB", longFront, {SplitMode::FixedSize, 10}, {"长夜 (1/2)", "长夜 (2/2)"}},
        {"a chapter in parts", TestBook(), {SplitMode::FixedSize, 100}, {}},
        {"three parts of a chapter", TestBook(), {SplitMode::EqualParts, 3}, {}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_out.Path());
        std::filesystem::create_directory(m_out.Path());
        m_observer.contents.clear();
        ASSERT_EQ(WriteSized(c.source, c.mode, true).m_nOutcome, SplitOutcome::Completed) << c.name;
        ASSERT_EQ(WriteSized(c.source, c.mode, false).m_nOutcome, SplitOutcome::Completed)
            << c.name;
        const std::vector<WrittenBook> books = WrittenBooks(m_out);
        // The counts are compared first because the loop reads both lists by the same index.
        ASSERT_EQ(books.size(), m_observer.contents.size()) << c.name;
        for (std::size_t index = 0; index < books.size(); ++index) {
            EXPECT_EQ(books[index].links, m_observer.contents[index]) << c.name << " " << index;
            if (!c.titles.empty()) {
                EXPECT_EQ(books[index].title, c.titles[index]) << c.name;
            }
        }
    }
}

// When most of a book lies before its first heading, that front part is no
// mere blurb under the title: the table of contents reaches it, as written
// and as listed. A short one stays on the title page.
TEST_F(EpubBookTest, ListsAFrontPartThatHoldsMostOfTheBook) {
    const auto front = [](int lines) {
        Bytes text = "《长夜》\n";
        for (int line = 0; line < lines; ++line) text += "　　天色暗了下来，他说了很多话。\n";
        return text;
    };
    const Bytes chapters = "第一章 开始\n　　正文一。\n第二章 继续\n　　正文二。\n";
    struct Case {
        int frontLines;
        std::vector<std::string> links;
    };
    // 4000 lines of 49 bytes make 196,000, and 20 make 980. Both outweigh the two chapters, which
    // are 72 bytes together, so a larger share alone does not earn a front part its entry: the
    // short one stays on the title page.
    const Case cases[] = {{4000, {"长夜", "前言", "第一章 开始", "第二章 继续"}},
                          {20, {"长夜", "第一章 开始", "第二章 继续"}}};
    for (const Case& c : cases) {
        std::filesystem::remove_all(m_out.Path());
        std::filesystem::create_directory(m_out.Path());
        m_observer.contents.clear();
        m_epub.listOnly = true;
        ASSERT_EQ(Write(front(c.frontLines) + chapters).m_nOutcome, SplitOutcome::Completed);
        m_epub.listOnly = false;
        ASSERT_EQ(Write(front(c.frontLines) + chapters).m_nOutcome, SplitOutcome::Completed);
        const std::vector<WrittenBook> books = WrittenBooks(m_out);
        ASSERT_EQ(books.size(), 1u) << c.frontLines;
        EXPECT_EQ(books[0].links, c.links) << c.frontLines;
        EXPECT_EQ(m_observer.contents, (std::vector<std::vector<std::string>>{c.links}))
            << c.frontLines;
    }
}

}  // namespace
}  // namespace quillan
