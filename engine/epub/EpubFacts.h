// The metadata of a split's EPUB books: their title, author and language,
// as asked or as the book's front matter and the source's name tell, and
// when the book was last changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Chapters.h"
#include "ChineseScript.h"
#include "ImageSize.h"
#include "SplitPlan.h"
#include "TextEncoding.h"

namespace quillan {

// What every book of one split shares: its metadata but the identifier,
// which each book's own text gives.
struct EpubBookFacts {
    std::string title;
    std::string author;
    std::string language;
    std::string modified;  // CCYY-MM-DDThh:mm:ssZ
    std::optional<std::wstring> coverPath;
    std::string coverMediaType;  // image/jpeg or image/png
    ImageSize coverSize;
    std::string extraStyle;  // the reader's own CSS, after the books' style sheet
    bool vertical = false;
    // The front matter's lines (white space trimmed) that named the title
    // and the author: a title page shows those in their place.
    std::vector<std::string> namingLines;
};

// Whether the text before the first heading is longer than a blurb under
// the title: a front part of its own in the contents. Told by its lines,
// which are the same in every encoding.
bool LongFrontMatter(const BookChapters& book);

// What the source's text is, as far as its books' facts need it.
struct SourceText {
    TextEncoding encoding;
    ChineseScript script;  // of the text's own characters
};

// The facts that the request, the book's front matter, the source's name,
// encoding and script tell; `modifiedAt` in seconds since 1970.
EpubBookFacts FactsOfBook(const SplitRequest& request, const BookChapters& book,
                          const SourceText& source, std::int64_t modifiedAt);

// The books' language: the one asked; else that of the script the books'
// text is written in, which a conversion between the scripts decides when
// it is asked (`convertedTo`) and the source's own characters otherwise;
// else zh-TW for Big5, which holds traditional characters alone, and zh-CN.
std::string BookLanguage(const std::optional<std::string>& asked,
                         std::optional<ChineseScript> convertedTo, const SourceText& source);

// When the book was last changed: SOURCE_DATE_EPOCH, when it holds a number
// of seconds since 1970, else the source's modification time.
std::int64_t ModificationTime(const std::wstring& sourcePath);

}  // namespace quillan
