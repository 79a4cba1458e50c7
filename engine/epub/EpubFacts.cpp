#include "EpubFacts.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ChapterWarnings.h"
#include "EpubDocuments.h"
#include "FileSystem.h"
#include "FrontMatterTitle.h"
#include "PieceName.h"
#include "TemporaryFile.h"
#include "WideText.h"
#include "XmlText.h"

namespace quillan {

std::string BookLanguage(const std::optional<std::string>& asked,
                         std::optional<ChineseScript> convertedTo, const SourceText& source) {
    if (asked) return *asked;
    ChineseScript script = convertedTo.value_or(source.script);
    if (script == ChineseScript::Unknown) {
        script = source.encoding == TextEncoding::Big5 ? ChineseScript::Traditional
                                                       : ChineseScript::Simplified;
    }
    return script == ChineseScript::Traditional ? "zh-TW" : "zh-CN";
}

EpubBookFacts FactsOfBook(const SplitRequest& request, const BookChapters& book,
                          const SourceText& source, std::int64_t modifiedAt) {
    const EpubRequest& asked = request.m_epub;
    const std::string stem = Utf8FromWide(SourceStem(request.m_strSourcePath));
    const FrontMatterNames front = NamesInFrontMatter(book.frontLines);
    EpubBookFacts facts;
    facts.title = asked.title ? *asked.title : front.title.value_or(TitleOfFileName(stem));
    // A title that XML cannot show is no title.
    if (!HasXmlText(facts.title)) facts.title = HasXmlText(stem) ? stem : "EPUB";
    facts.author =
        asked.author ? *asked.author : front.author.value_or(AuthorOfFileName(stem).value_or(""));
    if (!HasXmlText(facts.author)) facts.author.clear();
    // The title page shows what the front matter's lines said in their
    // place, unless it shows something else.
    const auto named = [&](const std::optional<std::size_t>& line, bool shown) {
        if (!line || !shown) return;
        const std::string& text = book.frontLines[*line];
        if (std::ranges::find(facts.namingLines, text) == facts.namingLines.end()) {
            facts.namingLines.push_back(text);
        }
    };
    named(front.titleLine, !asked.title && front.title == facts.title);
    named(front.authorLine, !asked.author && front.author == facts.author);
    // A converted book's language is its target's, set in the request as if
    // asked (ConvertedBook.cpp); the text read here is the converted one.
    facts.language = BookLanguage(asked.language, std::nullopt, source);
    facts.modified = UtcTimestamp(modifiedAt);
    facts.coverPath = asked.coverPath;
    facts.vertical = asked.vertical;
    return facts;
}

bool LongFrontMatter(const BookChapters& book) {
    // Some twenty paragraphs, with the blank lines between them.
    constexpr std::uint32_t kLongestBlurbLines = 40;
    const auto first = std::ranges::find_if(
        book.headings, [](const Heading& heading) { return !heading.contents; });
    if (!book.frontMatter || first == book.headings.end()) return false;
    // A few long lines can hold most of a book too, and a reader must reach it.
    return first->line > kLongestBlurbLines + 1 || MostLiesBeforeFirstHeading(book);
}

std::int64_t ModificationTime(const std::wstring& sourcePath) {
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        const std::string_view digits(epoch);
        if (!digits.empty() && digits.size() <= 18 &&
            digits.find_first_not_of("0123456789") == std::string_view::npos) {
            return std::stoll(std::string(digits));
        }
    }
    std::error_code error;
    const auto time = std::filesystem::last_write_time(NativePath(sourcePath), error);
    if (error) return 0;
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

}  // namespace quillan
