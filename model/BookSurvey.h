// What the window shows of a book when it is opened: its encoding, size,
// characters and lines, and the chapters the engine finds in it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ChineseConverter.h"
#include "FileSystem.h"
#include "SplitRun.h"
#include "TextCount.h"
#include "TextEncoding.h"
#include "WorkWatch.h"

namespace quillan::model {

// A book as the user opened it, and what the user said of its reading.
struct BookSource {
    std::wstring path;
    std::optional<TextEncoding> encoding;       // nothing: detected
    std::optional<std::string> headingPattern;  // UTF-8 PCRE2; nothing: the built-in rules
};

// A heading of the book. Volumes are level 0 and hold the chapters and other
// headings that follow them, level 1, up to the next volume; before the
// first volume, every heading is level 0.
struct ChapterRow {
    std::uint64_t line = 0;  // from 1
    std::uint32_t level = 0;
    std::string title;         // UTF-8, as the engine read the heading
    std::uint64_t offset = 0;  // of the line's start in the text
    bool volume = false;
};

struct BookSurvey {
    TextEncoding encoding = TextEncoding::Utf8;
    bool encodingDetected = true;  // false: the one the source named
    std::uint64_t sizeBytes = 0;
    TextCounts counts;
    std::vector<ChapterRow> chapters;  // lines of a table of contents left out
    // The pattern took every line that is not blank: no chapter stands out.
    bool everyLineIsAHeading = false;
    // What an EPUB of the book says of itself when the reader says nothing:
    // its front matter's title and author, or its file name's, and the
    // language of its encoding. UTF-8.
    std::string epubTitle;
    std::string epubAuthor;
    std::string epubLanguage;
    // The conversion the titles and what the book says of itself are
    // shown in; nothing: as the book has them.
    std::optional<ChineseConfig> convertedBy;
};

// Why a book could not be surveyed: the engine's outcome (SourceNotOpened,
// SourceEmpty, EncodingUnknown), with the system's reason for an open that
// failed; or Refused, for a heading pattern that does not compile, with
// PCRE2's reason.
struct SurveyFailure {
    SplitOutcome outcome = SplitOutcome::SourceNotOpened;
    std::optional<OpenFailure> openFailure;
    std::optional<PatternError> patternError;
    bool stopped = false;  // at the watch's asking; the outcome then says nothing
};

// The book's survey: one listing of its chapters and one pass that counts
// its text, the watch told of both as one work. A failed read raises
// FileError, as the engine's does.
// With `conversion`, the titles and the book's own title and author are the
// converted ones and the language is the target's; the lines, levels and
// offsets, the counts and the size stay those of the book as it is, where
// its preview is read.
std::variant<BookSurvey, SurveyFailure> SurveyBook(
    const BookSource& source, const WorkWatch& watch = {},
    const std::optional<ChineseConversion>& conversion = std::nullopt);

// The source's heading pattern compiled, nothing for the built-in rules, or
// why it does not compile.
using CompiledHeading = std::variant<std::shared_ptr<const HeadingPattern>, PatternError>;
CompiledHeading CompileHeading(const BookSource& source);

// The rows of the headings that are not lines of a table of contents.
std::vector<ChapterRow> ChapterRows(const BookChapters& book);

}  // namespace quillan::model
