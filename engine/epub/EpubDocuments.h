// The documents of an EPUB book besides its text: the container file, the
// package document (metadata, manifest, reading order), the navigation
// document and the older readers' NCX table of contents, the style sheet
// and the cover's page. Each is made whole, as UTF-8 XML, from an outline
// of the book. Every name in the book is ASCII and relative to its content
// folder, kEpubContentFolder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

inline constexpr std::string_view kEpubContentFolder = "OEBPS/";
inline constexpr std::string_view kEpubMimeType = "application/epub+zip";
inline constexpr std::string_view kEpubPackageFile = "content.opf";
inline constexpr std::string_view kEpubNavigationFile = "nav.xhtml";
inline constexpr std::string_view kEpubNcxFile = "toc.ncx";
inline constexpr std::string_view kEpubStyleFile = "style.css";
inline constexpr std::string_view kEpubCoverPageFile = "cover.xhtml";

struct EpubMetadata {
    std::string title;       // UTF-8, as are the others
    std::string author;      // empty: none is named
    std::string language;    // a language tag: zh-CN, zh-TW, ...
    std::string identifier;  // urn:uuid:...
    std::string modified;    // CCYY-MM-DDThh:mm:ssZ
    // The series of books one split makes, and this one's place in it.
    struct Series {
        std::string name;  // empty: the book is no part of one
        std::uint32_t position = 0;
    } series;
};

struct EpubCover {
    std::string file;         // cover.jpg or cover.png
    std::string mediaType;    // image/jpeg or image/png
    std::uint32_t width = 0;  // in pixels, as its header says
    std::uint32_t height = 0;
};

// The level of an entry that holds no other: the title page, a front part,
// the chapter of a book without headings.
inline constexpr std::uint32_t kLeafLevel = UINT32_MAX;

// An entry of the table of contents, nested in the entry before it of a
// smaller level: a part holds its volumes, a volume its chapters, at any
// depth.
struct EpubTocEntry {
    // Kept by the caller, as the book's headings are, until the documents
    // are made: a book of many headings holds each once.
    std::string_view label;
    std::uint32_t level = 0;  // 0 the outermost
    std::string file;         // the page the entry leads to
};

struct EpubOutline {
    EpubMetadata metadata;
    std::optional<EpubCover> cover;
    std::size_t pageCount = 0;      // the text's pages, PageFileName(1) on, in reading order
    std::vector<EpubTocEntry> toc;  // in order; not empty
    // The page where the text proper begins, past what comes before the
    // first heading; empty: the first page.
    std::string textStart;
    std::string titlePage;   // empty: none
    bool vertical = false;   // top to bottom, the pages turned right to left
    std::string extraStyle;  // the reader's own CSS, after the style sheet
};

class XmlWriter;

// The file of the text's `number`-th page, from 1: c00001.xhtml, ...
std::string PageFileName(std::size_t number);

// Opens an XHTML page of the book titled `title`: its head, with the style
// sheet, and its body, of the class `bodyClass` if any, which stays open.
void OpenXhtmlPage(XmlWriter& xml, std::string_view language, std::string_view title,
                   std::string_view bodyClass = {});

// Takes a document a part at a time as it is made, so that the documents of
// a book of many chapters are never held whole.
using DocumentParts = std::function<void(std::string_view)>;

std::string ContainerDocument();
std::string PackageDocument(const EpubOutline& book);
std::string NavigationDocument(const EpubOutline& book);
std::string NcxDocument(const EpubOutline& book);
void WritePackageDocument(const EpubOutline& book, const DocumentParts& parts);
void WriteNavigationDocument(const EpubOutline& book, const DocumentParts& parts);
void WriteNcxDocument(const EpubOutline& book, const DocumentParts& parts);
// The books' style sheet, for vertical text when `book` is so, and the
// reader's own after it.
std::string StyleSheet(const EpubOutline& book);
std::string CoverPage(const EpubOutline& book);

// The identifier of a book whose text has the 128-bit hash `high`, `low`:
// urn:uuid: and the hash as a UUID of version 8 (made by its own rule).
std::string UuidUrn(std::uint64_t high, std::uint64_t low);

// `secondsSinceEpoch` as CCYY-MM-DDThh:mm:ssZ.
std::string UtcTimestamp(std::int64_t secondsSinceEpoch);

}  // namespace quillan
