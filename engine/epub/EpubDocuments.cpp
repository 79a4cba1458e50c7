/*
 * Makes the texts an EPUB archive needs around its pages: container, package document, the two
 * tables of contents, style sheet and cover page, with the identifier and time stamp formats.
 * Nearly all are drawn from one `EpubOutline`, and they refer to each other by file names and ids
 * that must agree. The package document and both tables of contents grow with the book, so they
 * are written through an XmlWriter into a PartedText that hands its text on as it fills. The
 * functions that return such a document as a string merely join those parts.
 */
#include "EpubDocuments.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "XmlText.h"

namespace quillan {

namespace {

constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kOpsNamespace = "http://www.idpf.org/2007/ops";
constexpr std::string_view kXhtmlType = "application/xhtml+xml";

// The id of a page's manifest item: its file's name without folder and extension.
std::string ItemId(std::string_view file) {
    // "text/c00012.xhtml" gives "c00012". A name without a dot is kept whole, as rfind then gives
    // npos.
    const std::size_t slash = file.rfind('/');
    std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return std::string(name.substr(0, name.rfind('.')));
}

// A document's text, handed on in parts of about kPartBytes.
class PartedText {
public:
    // Holds a reference to `parts`, which must outlive this object.
    explicit PartedText(const DocumentParts& parts) : m_parts(parts) {}
    PartedText(const PartedText&) = delete;
    PartedText& operator=(const PartedText&) = delete;

    // The XmlWriter is built on this string and goes on appending to it between parts, so HandOn
    // empties it in place and the object must outlive the writer.
    std::string& Text() { return m_text; }
    // Between two entries of a list.
    void MayHandOn() {
        // Checked between entries, so a part can run past kPartBytes by the length of an entry.
        // Elements may still be open where a part ends: the parts make a document only when joined
        // in order.
        if (m_text.size() >= kPartBytes) HandOn();
    }
    // The text is cleared as soon as the receiver returns. Nothing hands on the rest at
    // destruction, so each document ends with a call of this after its last Close.
    void HandOn() {
        m_parts(m_text);
        m_text.clear();
    }

private:
    static constexpr std::size_t kPartBytes = 64 * 1024;
    const DocumentParts& m_parts;
    std::string m_text;
};

// The whole document that `write` hands on in parts.
template <class Write>
std::string Whole(const EpubOutline& book, Write write) {
    std::string whole;
    // The function object made from the lambda lives until `write` returns, as long as the
    // PartedText that refers to it.
    write(book, [&whole](std::string_view part) { whole += part; });
    return whole;
}

}  // namespace

// Manifest, spine and the default start of the text all get their page names here, so the pages
// must be stored under the same names, numbered from 1. 12 gives "c00012.xhtml"; five digits are
// the least, not the limit, and the buffer holds the longest 64-bit number too.
std::string PageFileName(std::size_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "c%05zu.xhtml", number);
    return name;
}

// Closes the head but leaves `html` and `body` open: the caller adds the content and then owes two
// Close calls.
void OpenXhtmlPage(XmlWriter& xml, std::string_view language, std::string_view title,
                   std::string_view bodyClass) {
    xml.Raw("<!DOCTYPE html>");
    xml.Open("html", {{"xmlns", kXhtmlNamespace},
                      {"xmlns:epub", kOpsNamespace},
                      {"xml:lang", language},
                      {"lang", language}});
    xml.Open("head");
    xml.Element("title", {}, title);
    xml.Empty("link", {{"rel", "stylesheet"}, {"type", "text/css"}, {"href", kEpubStyleFile}});
    xml.Close();
    if (bodyClass.empty()) {
        xml.Open("body");
    } else {
        xml.Open("body", {{"class", bodyClass}});
    }
}

namespace {

void WriteMetadata(XmlWriter& xml, const EpubOutline& book) {
    const EpubMetadata& metadata = book.metadata;
    xml.Open("metadata", {{"xmlns:dc", "http://purl.org/dc/elements/1.1/"}});
    // The id is the one that the package's `unique-identifier` names; the two must change
    // together.
    xml.Element("dc:identifier", {{"id", "book-id"}}, metadata.identifier);
    xml.Element("dc:title", {}, metadata.title);
    if (!metadata.author.empty()) xml.Element("dc:creator", {}, metadata.author);
    xml.Element("dc:language", {}, metadata.language);
    xml.Element("meta", {{"property", "dcterms:modified"}}, metadata.modified);
    if (!metadata.series.name.empty()) {
        // EPUB 3's series, and the one calibre's library and the readers
        // that follow it take.
        const std::string position = std::to_string(metadata.series.position);
        // The id "series" is what the two `refines` entries below point to.
        xml.Element("meta", {{"property", "belongs-to-collection"}, {"id", "series"}},
                    metadata.series.name);
        xml.Element("meta", {{"refines", "#series"}, {"property", "collection-type"}}, "series");
        xml.Element("meta", {{"refines", "#series"}, {"property", "group-position"}}, position);
        xml.Empty("meta", {{"name", "calibre:series"}, {"content", metadata.series.name}});
        xml.Empty("meta", {{"name", "calibre:series_index"}, {"content", position}});
    }
    // Readers of EPUB 2 find the cover by this.
    if (book.cover) xml.Empty("meta", {{"name", "cover"}, {"content", "cover-image"}});
    xml.Close();
}

void WriteManifest(XmlWriter& xml, const EpubOutline& book, PartedText& out) {
    xml.Open("manifest");
    xml.Empty("item", {{"id", "nav"},
                       {"href", kEpubNavigationFile},
                       {"media-type", kXhtmlType},
                       {"properties", "nav"}});
    xml.Empty("item",
              {{"id", "ncx"}, {"href", kEpubNcxFile}, {"media-type", "application/x-dtbncx+xml"}});
    // Nothing refers to this id; the pages reach the style sheet by its file name. The "ncx" id
    // above is different: the spine's `toc` attribute names it.
    xml.Empty("item", {{"id", "style"}, {"href", kEpubStyleFile}, {"media-type", "text/css"}});
    if (book.cover) {
        // The image and the page that shows it are two items. "cover-image" is also the id that
        // the metadata's `cover` entry gives, while the spine lists "cover", the page.
        xml.Empty("item", {{"id", "cover-image"},
                           {"href", book.cover->file},
                           {"media-type", book.cover->mediaType},
                           {"properties", "cover-image"}});
        // The page draws the image in an SVG of the image's own size, which
        // a reader scales to fit its screen.
        xml.Empty("item", {{"id", "cover"},
                           {"href", kEpubCoverPageFile},
                           {"media-type", kXhtmlType},
                           {"properties", "svg"}});
    }
    // The ids are worked out from the page names just as the spine does it, so each `itemref`
    // finds its item without a shared list.
    for (std::size_t number = 1; number <= book.pageCount; ++number) {
        const std::string page = PageFileName(number);
        const std::string id = ItemId(page);
        xml.Empty("item", {{"id", id}, {"href", page}, {"media-type", kXhtmlType}});
        out.MayHandOn();
    }
    xml.Close();
}

// Calls `enter(index, opensList)` for each entry of the table of contents
// in order, `opensList` when the entries after it nest in it, and
// `leave(openedList)` as an entry ends, with those nested in it.
template <class Enter, class Leave>
void WalkToc(const std::vector<EpubTocEntry>& toc, Enter enter, Leave leave) {
    struct Open {
        std::uint32_t level;
        bool list;
    };
    // The entries entered and not yet left, outermost first. Their levels rise strictly from
    // bottom to top, because entries of the same or a deeper level are left before a new one is
    // pushed.
    std::vector<Open> open;
    for (std::size_t index = 0; index < toc.size(); ++index) {
        const std::uint32_t level = toc[index].level;
        // Levels are only compared, so a jump nests one step: with levels 1, 3, 2 both later
        // entries are children of the first. With 1, 2, 2, 1 the third entry first ends the
        // second, and the fourth ends the third and then the first.
        while (!open.empty() && open.back().level >= level) {
            leave(open.back().list);
            open.pop_back();
        }
        // The next entry nests in this one exactly when its level is deeper, so one look ahead is
        // enough. The answer is kept on the stack for `leave`, which must close the list that
        // `enter` opened.
        const bool opensList = index + 1 < toc.size() && toc[index + 1].level > level;
        enter(index, opensList);
        open.push_back({level, opensList});
    }
    // The entries still open at the end are left innermost first, so each `enter` has its `leave`.
    while (!open.empty()) {
        leave(open.back().list);
        open.pop_back();
    }
}

// How deep the entries nest: 1 when none holds another.
std::size_t TocDepth(const std::vector<EpubTocEntry>& toc) {
    // `open` rises on entering and falls on leaving, and `depth` keeps its highest value: levels
    // 1, 2, 2, 1 give 2. An empty table never calls either, hence the least value of 1 at the
    // return.
    std::size_t depth = 0;
    std::size_t open = 0;
    WalkToc(
        toc, [&](std::size_t, bool) { depth = std::max(depth, ++open); }, [&](bool) { --open; });
    return std::max<std::size_t>(depth, 1);
}

// The words of the landmarks and the guide.
constexpr std::string_view kContentsLabel = "目录";
constexpr std::string_view kCoverLabel = "封面";
constexpr std::string_view kTextLabel = "正文";
constexpr std::string_view kTitlePageLabel = "书名页";

std::string TextStart(const EpubOutline& book) {
    // Without a start of its own the text begins at the first page. The guide and the landmarks
    // both ask here, so they lead to the same place.
    return book.textStart.empty() ? PageFileName(1) : book.textStart;
}

// What older readers (Kindle's, EPUB 2's) find the cover, the contents and
// the start of the text by.
void WriteGuide(XmlWriter& xml, const EpubOutline& book) {
    xml.Open("guide");
    if (book.cover) {
        xml.Empty("reference",
                  {{"type", "cover"}, {"title", kCoverLabel}, {"href", kEpubCoverPageFile}});
    }
    if (!book.titlePage.empty()) {
        xml.Empty("reference",
                  {{"type", "title-page"}, {"title", kTitlePageLabel}, {"href", book.titlePage}});
    }
    xml.Empty("reference",
              {{"type", "toc"}, {"title", kContentsLabel}, {"href", kEpubNavigationFile}});
    const std::string start = TextStart(book);
    xml.Empty("reference", {{"type", "text"}, {"title", kTextLabel}, {"href", start}});
    xml.Close();
}

// The same places for readers of EPUB 3, hidden from the contents shown.
void WriteLandmarks(XmlWriter& xml, const EpubOutline& book) {
    xml.Open("nav", {{"epub:type", "landmarks"}, {"id", "landmarks"}, {"hidden", "hidden"}});
    xml.Open("ol");
    if (book.cover) {
        xml.Open("li");
        xml.Element("a", {{"epub:type", "cover"}, {"href", kEpubCoverPageFile}}, kCoverLabel);
        xml.Close();
    }
    if (!book.titlePage.empty()) {
        xml.Open("li");
        xml.Element("a", {{"epub:type", "titlepage"}, {"href", book.titlePage}}, kTitlePageLabel);
        xml.Close();
    }
    xml.Open("li");
    // The fragment is the id that WriteNavigationDocument gives the `nav` of the contents; a
    // change of that id must be made here too.
    xml.Element("a", {{"epub:type", "toc"}, {"href", "nav.xhtml#toc"}}, kContentsLabel);
    xml.Close();
    xml.Open("li");
    const std::string start = TextStart(book);
    xml.Element("a", {{"epub:type", "bodymatter"}, {"href", start}}, kTextLabel);
    // The last entry, the list and the `nav` are closed in turn.
    xml.Close();
    xml.Close();
    xml.Close();
}

}  // namespace

std::string ContainerDocument() {
    std::string out;
    XmlWriter xml(out);
    xml.Open("container",
             {{"version", "1.0"}, {"xmlns", "urn:oasis:names:tc:opendocument:xmlns:container"}});
    xml.Open("rootfiles");
    // The path is counted from the archive's root, so it needs the folder, unlike the names in the
    // package document, which are relative to that document. The two constants are joined as they
    // are, with no slash added.
    const std::string packagePath = std::string(kEpubContentFolder) + std::string(kEpubPackageFile);
    xml.Empty("rootfile",
              {{"full-path", packagePath}, {"media-type", "application/oebps-package+xml"}});
    xml.Close();
    xml.Close();
    return out;
}

std::string PackageDocument(const EpubOutline& book) {
    return Whole(book, WritePackageDocument);
}

void WritePackageDocument(const EpubOutline& book, const DocumentParts& parts) {
    PartedText out(parts);
    XmlWriter xml(out.Text());
    // The package format sets the order of the children: metadata, manifest, spine, guide.
    xml.Open("package", {{"xmlns", "http://www.idpf.org/2007/opf"},
                         {"version", "3.0"},
                         {"unique-identifier", "book-id"},
                         {"xml:lang", book.metadata.language}});
    WriteMetadata(xml, book);
    WriteManifest(xml, book, out);
    if (book.vertical) {
        // Vertical Chinese text runs its columns from right to left, so the pages must turn that
        // way too.
        xml.Open("spine", {{"toc", "ncx"}, {"page-progression-direction", "rtl"}});
    } else {
        xml.Open("spine", {{"toc", "ncx"}});
    }
    // The cover page, when there is one, comes before the numbered pages in the reading order.
    if (book.cover) xml.Empty("itemref", {{"idref", "cover"}});
    for (std::size_t number = 1; number <= book.pageCount; ++number) {
        const std::string id = ItemId(PageFileName(number));
        xml.Empty("itemref", {{"idref", id}});
        out.MayHandOn();
    }
    // Out of the reading order, but where the landmarks and the guide may
    // lead: a reader shows its own contents from the same document.
    xml.Empty("itemref", {{"idref", "nav"}, {"linear", "no"}});
    xml.Close();
    WriteGuide(xml, book);
    xml.Close();
    // Must follow the last Close, or the closing tags would be missing from the document.
    out.HandOn();
}

std::string NavigationDocument(const EpubOutline& book) {
    return Whole(book, WriteNavigationDocument);
}

void WriteNavigationDocument(const EpubOutline& book, const DocumentParts& parts) {
    PartedText out(parts);
    XmlWriter xml(out.Text());
    OpenXhtmlPage(xml, book.metadata.language, kContentsLabel);
    xml.Open("nav", {{"epub:type", "toc"}, {"id", "toc"}});
    xml.Element("h1", {}, kContentsLabel);
    xml.Open("ol");
    WalkToc(
        book.toc,
        [&](std::size_t index, bool opensList) {
            const EpubTocEntry& entry = book.toc[index];
            xml.Open("li");
            xml.Element("a", {{"href", entry.file}}, entry.label);
            // The list stays open for the entries that follow. An entry holding one other becomes
            // li, a, ol, li, a, and the two `leave` calls then close the inner li, the ol and the
            // outer li.
            if (opensList) xml.Open("ol");
        },
        [&](bool openedList) {
            if (openedList) xml.Close();  // the list of the entries in it
            xml.Close();                  // the entry
            out.MayHandOn();
        });
    // Closes the outer list and the `nav` of the contents, so that the landmarks become a second
    // `nav` beside it in the body.
    xml.Close();
    xml.Close();
    WriteLandmarks(xml, book);
    xml.Close();
    xml.Close();
    out.HandOn();
}

std::string NcxDocument(const EpubOutline& book) {
    return Whole(book, WriteNcxDocument);
}

void WriteNcxDocument(const EpubOutline& book, const DocumentParts& parts) {
    PartedText out(parts);
    XmlWriter xml(out.Text());
    xml.Open("ncx", {{"xmlns", "http://www.daisy.org/z3986/2005/ncx/"},
                     {"version", "2005-1"},
                     {"xml:lang", book.metadata.language}});
    xml.Open("head");
    // Must be the same identifier as the package document's, by which a reader knows that the two
    // belong together; both take it from the metadata.
    xml.Empty("meta", {{"name", "dtb:uid"}, {"content", book.metadata.identifier}});
    xml.Empty("meta", {{"name", "dtb:depth"}, {"content", std::to_string(TocDepth(book.toc))}});
    xml.Empty("meta", {{"name", "dtb:totalPageCount"}, {"content", "0"}});
    xml.Empty("meta", {{"name", "dtb:maxPageNumber"}, {"content", "0"}});
    xml.Close();
    xml.Open("docTitle");
    xml.Element("text", {}, book.metadata.title);
    xml.Close();
    xml.Open("navMap");
    // Counts the places in the reading order, from 1.
    std::size_t place = 0;
    WalkToc(
        book.toc,
        [&](std::size_t index, bool) {
            const EpubTocEntry& entry = book.toc[index];
            // Entries that lead to the same page share their place in the
            // reading order, as the NCX requires.
            if (index == 0 || entry.file != book.toc[index - 1].file) ++place;
            // The "n" is needed because an XML id may not begin with a digit. The number is the
            // entry's own, not its place, so entries that share a place still have different ids:
            // files a, a, b give n1, n2, n3 with places 1, 1, 2.
            std::string id = "n";
            id.append(std::to_string(index + 1));
            xml.Open("navPoint", {{"id", id}, {"playOrder", std::to_string(place)}});
            xml.Open("navLabel");
            xml.Element("text", {}, entry.label);
            xml.Close();
            xml.Empty("content", {{"src", entry.file}});
        },
        [&](bool) {
            // One Close is enough whether or not the entry holds others: nested `navPoint`
            // elements stand directly in their parent, without a list around them.
            xml.Close();
            out.MayHandOn();
        });
    xml.Close();
    xml.Close();
    out.HandOn();
}

namespace {
// Declared ahead of its definition below, since StyleSheet calls it first.
std::string BaseStyleSheet();
}  // namespace

std::string StyleSheet(const EpubOutline& book) {
    std::string style = BaseStyleSheet();
    if (book.vertical) {
        // Set as a Chinese book is printed from top to bottom; -epub- for
        // the reading systems of EPUB 3.0.
        style += "html { -epub-writing-mode: vertical-rl; writing-mode: vertical-rl; }\n";
    }
    if (!book.extraStyle.empty()) {
        // The user's rules come last, so that they win over the rules above of equal weight.
        style += book.extraStyle;
        if (!style.ends_with('\n')) style += '\n';
    }
    return style;
}

namespace {

// The `body.cover` rules depend on the class name that CoverPage passes to OpenXhtmlPage.
std::string BaseStyleSheet() {
    // Headings no larger than a long title on a phone's screen allows;
    // the text justified, as printed Chinese books are set.
    return "body { margin: 0 0.5em; }\n"
           "h1, h2 { text-align: center; margin: 1.2em 0 0.8em; line-height: 1.4; }\n"
           "h1 { font-size: 1.4em; }\n"
           "h2 { font-size: 1.3em; }\n"
           "p { text-indent: 2em; margin: 0 0 0.4em; line-height: 1.6; text-align: justify; }\n"
           "div.title-page { text-align: center; padding-top: 20%; }\n"
           "h1.book-title { font-size: 2em; margin: 0 0 1em; }\n"
           "p.book-author { text-indent: 0; text-align: center; font-size: 1.2em; margin: 0 0 "
           "2em; }\n"
           "body.cover { margin: 0; padding: 0; text-align: center; }\n"
           "body.cover svg { display: block; width: 100%; height: 100%; }\n";
}

}  // namespace

std::string CoverPage(const EpubOutline& book) {
    std::string out;
    XmlWriter xml(out);
    OpenXhtmlPage(xml, book.metadata.language, book.metadata.title, "cover");
    // Without a cover this still makes a page, from an EpubCover's default values. The package
    // document lists the cover page only when the outline has a cover.
    const EpubCover cover = book.cover.value_or(EpubCover{});
    // An image of 1200 by 1800 gets the view box "0 0 1200 1800" and is drawn at that size within
    // it, so it fills the box exactly.
    const std::string width = std::to_string(cover.width);
    const std::string height = std::to_string(cover.height);
    // The view box is the image's size: the reader scales the whole image
    // to its screen, keeping its shape and centred (SVG's own rule when
    // none is given), whatever that screen is.
    xml.Open("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                     {"xmlns:xlink", "http://www.w3.org/1999/xlink"},
                     {"version", "1.1"},
                     {"width", "100%"},
                     {"height", "100%"},
                     {"viewBox", "0 0 " + width + " " + height}});
    xml.Element("title", {}, book.metadata.title);
    xml.Empty("image", {{"width", width}, {"height", height}, {"xlink:href", cover.file}});
    // Closes the `svg`, then the `body` and `html` that OpenXhtmlPage left open.
    xml.Close();
    xml.Close();
    xml.Close();
    return out;
}

// Makes a UUID of 128 given bits, of which six are overwritten by the version and the variant. The
// same two numbers give the same name, and two zeros give
// urn:uuid:00000000-0000-8000-8000-000000000000.
std::string UuidUrn(std::uint64_t high, std::uint64_t low) {
    high = (high & ~std::uint64_t{0xF000}) | 0x8000;                         // version 8
    // Clears the top two bits and sets them to 10, so the fourth group begins with 8, 9, a or b: a
    // leading f becomes b.
    low = (low & ~(std::uint64_t{0xC} << 60)) | (std::uint64_t{0x8} << 60);  // RFC 4122 variant
    // The text takes 45 characters, 9 of prefix and 36 of UUID, and the closing null.
    char text[48];
    // `high` fills the first three groups and `low` the last two. The shifts bind tighter than the
    // masks, so each group is shifted down first and then cut to its width.
    std::snprintf(text, sizeof text, "urn:uuid:%08x-%04x-%04x-%04x-%012llx",
                  static_cast<unsigned>(high >> 32), static_cast<unsigned>(high >> 16 & 0xFFFF),
                  static_cast<unsigned>(high & 0xFFFF), static_cast<unsigned>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFULL));
    return text;
}

std::string UtcTimestamp(std::int64_t secondsSinceEpoch) {
    // Days to a civil date, after H. Hinnant's algorithm.
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t seconds = secondsSinceEpoch % 86400;
    // Division rounds toward zero in C++, so a time before 1970 leaves a negative rest. Borrowing
    // a day mends it: -1 becomes day -1 and second 86399, which is 1969-12-31T23:59:59Z.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Moves day 0 from 1970-01-01 to 0000-03-01. With years that begin in March the leap day is
    // the last of its year and does not shift the months before it.
    days += 719468;
    // An era is 400 years, 146097 days, after which the calendar repeats. The subtraction makes
    // the division round down for negative days too, so `dayOfEra` stays from 0 to 146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives a year from 0 to 399.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March as 0, so January is 10 and February 11. Five months from March
    // on have 153 days, and the formula spreads their lengths of 31 and 30 days without a table.
    const std::int64_t shifted = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const std::int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
    // January and February still belong to the year that began the March before, hence the added
    // 1. Time 0 runs through as day 719468, era 4, day of era 135080, year of era 369, day of year
    // 306 and `shifted` 10: day 1, month 1, year 369 + 1600 + 1 = 1970.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(year), static_cast<long long>(month),
                  static_cast<long long>(day), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace quillan
