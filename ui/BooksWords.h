// The readers' window's words for what a book's survey and a run tell: the
// facts of a book, why it could not be read, and the report at a run's end,
// in the user's language. Portable: no window is needed to say them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BookSurvey.h"
#include "EngineEvents.h"
#include "ReaderChoices.h"

namespace ui {

using quillan::FileError;
using quillan::OpenFailure;
using quillan::TextEncoding;

// "2.4 MB", "980 KB", "312 bytes".
std::wstring SizeText(std::uint64_t bytes);
// "1,234,567".
std::wstring CountText(std::uint64_t count);
std::wstring EncodingName(TextEncoding encoding);

// The line under the book's encoding: its size, characters, lines, headings.
std::wstring BookFactsText(const quillan::model::BookSurvey& survey);
// Why a book could not be surveyed.
std::wstring SurveyFailureText(const quillan::model::SurveyFailure& failure);
// Why a choice cannot be taken, for the command box.
std::wstring ChoiceFaultText(quillan::model::ChoiceFault fault);
// Why a file could not be opened or made.
std::wstring OpenFailureText(const OpenFailure& failure);
// A read, write or close that failed, with the file and the system's reason.
std::wstring FileErrorText(const FileError& error);

// What became of one book of a run.
struct BookRunEnd {
    std::wstring book;    // its path
    std::wstring folder;  // where its pieces went
    bool epub = false;
    std::optional<quillan::model::RunReport> report;  // nothing: it failed before
    std::wstring failure;                             // why, when it failed before or while it ran
    bool skipped = false;                             // the run was stopped before it
};

// The report at a run's end: a summary line, then a paragraph a book, with
// its warnings and how many lines each cleaning rule took, each a line, CR
// LF between them.
std::wstring RunEndText(const std::vector<BookRunEnd>& books);

// Why the conversion's dictionaries could not be loaded.
std::wstring ConverterFailureText(const quillan::ConverterLoadFailure& failure);

// What cleaning would do to a book: each line it would take or change, with
// its number and the rule in the reader's words, then the count of each
// rule; or why the book could not be read.
std::wstring CleaningPreviewText(const quillan::model::CleaningPreview& preview);

}  // namespace ui
