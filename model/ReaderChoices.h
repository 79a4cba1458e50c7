// What the reader chooses to make of a book: TXT pieces or EPUB books, and
// how; turned into the engine's split request. The defaults suit a reader:
// whole chapters in pieces under 500 KB, named with their titles, in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

#include "BookSurvey.h"
#include "ChineseConfig.h"
#include "ChineseConverter.h"
#include "SplitPlan.h"
#include "TextEncoding.h"

namespace quillan::model {

enum class OutputKind { Txt, Epub };

enum class TxtCut {
    ChaptersUnderSize,  // whole chapters packed into pieces under a size
    ChaptersEach,       // K chapters a piece
    Size,               // pieces of a size
    EqualParts,         // N pieces of equal size
};

// Where a cut by size or parts may fall; a cut by chapters falls before a
// heading, and at a line end in a chapter longer than a piece.
enum class CutPlace { Lines, Characters };

struct TxtChoices {
    TxtCut cut = TxtCut::ChaptersUnderSize;
    std::int32_t sizeKilobytes = kDefaultPieceKilobytes;  // ChaptersUnderSize and Size
    std::int32_t chaptersEach = 1;
    std::int32_t parts = kDefaultPartCount;
    CutPlace place = CutPlace::Lines;
    // Title names only pieces cut at chapters; the others are numbered.
    PieceNaming naming = PieceNaming::Title;
    PieceEncoding encoding = PieceEncoding::Utf8;

    bool operator==(const TxtChoices&) const = default;
};

struct EpubChoices {
    bool wholeBook = true;  // else one book per `chaptersEach` chapters
    std::int32_t chaptersEach = 10;
    // UTF-8; empty: taken from the book.
    std::string title;
    std::string author;
    std::string language;    // a language tag such as zh-CN
    std::wstring coverPath;  // a JPEG or PNG image

    bool operator==(const EpubChoices&) const = default;
};

// Where the pieces go: always a folder named after the book, beside the
// book or in the folder given.
struct OutputPlace {
    std::optional<std::wstring> folder;  // nothing: beside the book

    bool operator==(const OutputPlace&) const = default;
};

// Lines cleaned before any cut, as `quillan --clean` cleans them: each rule
// alone, the joining of hard-wrapped lines, and lines that match a pattern.
// None by default, since every rule takes or changes the book's own lines.
struct CleaningChoices {
    bool urls = false;
    bool ads = false;
    bool titles = false;
    bool blanks = false;
    bool indent = false;
    bool spaces = false;
    bool unwrap = false;
    std::string removePattern;  // UTF-8 PCRE2; empty: none

    bool Any() const {
        return urls || ads || titles || blanks || indent || spaces || unwrap ||
               !removePattern.empty();
    }
    bool operator==(const CleaningChoices&) const = default;
};

struct ReaderChoices {
    OutputKind kind = OutputKind::Txt;
    TxtChoices txt;
    EpubChoices epub;
    OutputPlace output;
    std::optional<ChineseConfig> conversion;  // nothing: the characters stay
    CleaningChoices cleaning;

    bool operator==(const ReaderChoices&) const = default;
};

// The largest size the command line takes: above it a piece's 32-bit byte
// count wraps.
inline constexpr std::int32_t kLargestPieceKilobytes = 0xFFFFFFFF / 1024;

// A choice the split cannot take, for the window to point at.
enum class ChoiceFault { Size, ChaptersEach, Parts, EpubChapters, Language, RemovePattern };
std::optional<ChoiceFault> FindChoiceFault(const ReaderChoices& choices);

// A language tag: letters, digits and inner hyphens.
bool IsLanguageTag(std::string_view tag);

// Whether the pieces are cut at chapters, where titles name them and a
// heading pattern is used.
bool CutsAtChapters(const ReaderChoices& choices);

// The folder the pieces of the book at `sourcePath` go to, named after the
// book (its name without extension; with "_quillan" after it when the book
// has none, which would be the book's own name).
std::wstring OutputFolderFor(const std::wstring& sourcePath, const OutputPlace& place);

// That folder with a separator after it: the start of every piece's name.
std::wstring PiecePrefixFor(const std::wstring& sourcePath, const OutputPlace& place);

// Makes the folder the pieces go to, and any folder above it missing; the
// system's code when it cannot.
std::error_code MakeOutputFolder(const std::wstring& sourcePath, const OutputPlace& place);

// The converter of `config`, loaded from OpenCC's files once and kept for
// the next request of the same configuration; or why it could not be.
LoadedConverter ConverterFor(ChineseConfig config);

// The engine's request for `source` by `choices`, which FindChoiceFault
// passes, converted by `converter` (ConverterFor the choices' conversion)
// where they ask for a conversion; or why the source's heading pattern does
// not compile.
std::variant<SplitRequest, PatternError> RequestFor(
    const BookSource& source, const ReaderChoices& choices,
    const std::shared_ptr<const ChineseConverter>& converter = nullptr);

// The cleaning `choices` ask of the engine for `source`: repeated titles
// follow the source's headings. The pattern to remove is taken as it is.
CleaningRequest CleaningFor(const BookSource& source, const CleaningChoices& choices);

}  // namespace quillan::model
