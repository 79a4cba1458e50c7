/*
 * Checks a reader's choices and builds from them the request the split engine runs on.
 * FindChoiceFault has to come first, since RequestFor copies sizes and counts without testing them
 * again; for a conversion, ConverterFor supplies the converter that RequestFor is handed.
 * CutsAtChapters settles in one place whether headings matter. The folder functions build on one
 * another, so the folder made and the prefix given to the engine agree. ConverterFor alone keeps
 * state between calls.
 */
#include "ReaderChoices.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "ChapterHeadings.h"
#include "DictionaryFile.h"
#include "PathText.h"
#include "PieceName.h"

namespace quillan::model {

namespace {

bool InRange(std::int32_t value, std::int32_t largest) {
    return value >= 1 && value <= largest;
}

// ChaptersUnderSize and Size give the same mode; the cut place that SetTxt sets beside it tells
// them apart.
ModeValue TxtMode(const TxtChoices& txt) {
    switch (txt.cut) {
        case TxtCut::ChaptersUnderSize:
        case TxtCut::Size:
            return {SplitMode::FixedSize, txt.sizeKilobytes};
        case TxtCut::ChaptersEach:
            return {SplitMode::Chapters, txt.chaptersEach};
        case TxtCut::EqualParts:
            return {SplitMode::EqualParts, txt.parts};
    }
    return kDefaultMode;
}

void SetTxt(SplitRequest& request, const TxtChoices& txt, bool atChapters) {
    request.m_modes = {TxtMode(txt)};
    // A cut by chapters overrides `txt.place`. Naming follows the same test: a Title choice
    // becomes Index when the pieces do not start at headings.
    request.m_nCutAt = atChapters                     ? CutAt::Chapter
                       : txt.place == CutPlace::Lines ? CutAt::Line
                                                      : CutAt::Character;
    request.m_nPieceEncoding = txt.encoding;
    request.m_nNaming = atChapters ? txt.naming : PieceNaming::Index;
}

void SetEpub(SplitRequest& request, const EpubChoices& epub) {
    request.m_nFormat = PieceFormat::Epub;
    request.m_nCutAt = CutAt::Chapter;
    request.m_nPieceEncoding = PieceEncoding::Utf8;
    // A whole book is a cut by chapters with the largest count there is; `chaptersEach` then goes
    // unread, and FindChoiceFault does not check it.
    request.m_modes = {{SplitMode::Chapters, epub.wholeBook ? INT32_MAX : epub.chaptersEach}};
    request.m_epub.wholeBook = epub.wholeBook;
    const auto given = [](const std::string& text) {
        return text.empty() ? std::nullopt : std::optional(text);
    };
    request.m_epub.title = given(epub.title);
    request.m_epub.author = given(epub.author);
    request.m_epub.language = given(epub.language);
    if (!epub.coverPath.empty()) request.m_epub.coverPath = epub.coverPath;
}

}  // namespace

bool IsLanguageTag(std::string_view tag) {
    // The empty test must come first, as front() and back() are undefined on an empty view.
    // `zh-CN` passes; `-zh` and `zh_CN` do not.
    return !tag.empty() && tag.front() != '-' && tag.back() != '-' &&
           std::all_of(tag.begin(), tag.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-';
           });
}

// Returns the first fault met. The removal pattern is tested for both kinds of output, the rest
// only where in use: with EPUB chosen, a TXT part count of 0 goes unreported.
std::optional<ChoiceFault> FindChoiceFault(const ReaderChoices& choices) {
    const std::string& removal = choices.cleaning.removePattern;
    if (!removal.empty() && std::holds_alternative<PatternError>(HeadingPattern::Custom(removal))) {
        return ChoiceFault::RemovePattern;
    }
    if (choices.kind == OutputKind::Epub) {
        if (!choices.epub.wholeBook && !InRange(choices.epub.chaptersEach, INT32_MAX)) {
            return ChoiceFault::EpubChapters;
        }
        if (!choices.epub.language.empty() && !IsLanguageTag(choices.epub.language)) {
            return ChoiceFault::Language;
        }
        return std::nullopt;
    }
    const TxtChoices& txt = choices.txt;
    switch (txt.cut) {
        case TxtCut::ChaptersUnderSize:
        case TxtCut::Size:
            // The limit is 4194303 KB, or 4294966272 bytes, which fits 32 bits; one KB more is
            // 2^32 and would wrap to 0.
            if (!InRange(txt.sizeKilobytes, kLargestPieceKilobytes)) return ChoiceFault::Size;
            break;
        case TxtCut::ChaptersEach:
            if (!InRange(txt.chaptersEach, INT32_MAX)) return ChoiceFault::ChaptersEach;
            break;
        case TxtCut::EqualParts:
            if (!InRange(txt.parts, INT32_MAX)) return ChoiceFault::Parts;
            break;
    }
    return std::nullopt;
}

bool CutsAtChapters(const ReaderChoices& choices) {
    return choices.kind == OutputKind::Epub || choices.txt.cut == TxtCut::ChaptersUnderSize ||
           choices.txt.cut == TxtCut::ChaptersEach;
}

std::wstring OutputFolderFor(const std::wstring& sourcePath, const OutputPlace& place) {
    std::wstring folder = place.folder ? *place.folder : FolderOf(sourcePath);
    // An empty folder gets no separator, which would turn `novel` into a path from the root.
    if (!folder.empty() && !EndsAFolderName(folder)) folder += kFolderSeparator;
    std::wstring name = SourceStem(sourcePath);
    // `C:\Books\novel.txt` gives `C:\Books\novel`, but a book called just `novel` would give its
    // own path, where no folder can be made beside the file.
    if (folder + name == sourcePath) name += L"_quillan";
    return folder + name;
}

std::wstring PiecePrefixFor(const std::wstring& sourcePath, const OutputPlace& place) {
    return OutputFolderFor(sourcePath, place) + kFolderSeparator;
}

std::error_code MakeOutputFolder(const std::wstring& sourcePath, const OutputPlace& place) {
    std::error_code error;
    std::filesystem::create_directories(PathOf(OutputFolderFor(sourcePath, place)), error);
    return error;
}

LoadedConverter ConverterFor(ChineseConfig config) {
    // A window runs one conversion after another on the same choice; its
    // dictionaries take a moment to load and some megabytes to hold, so
    // only the last one is kept.
    static std::mutex guard;
    static std::optional<ChineseConfig> keptConfig;
    static std::shared_ptr<const ChineseConverter> kept;
    // Held through the load too, so a second caller for the same configuration waits and then
    // finds it kept.
    const std::lock_guard lock(guard);
    if (keptConfig == config && kept) return kept;
    LoadedConverter loaded = LoadChineseConverter(config, DictionaryFolders());
    // A failed load leaves what is kept alone, and the next call tries again. Callers still using
    // a replaced converter hold it by their own shared pointer.
    if (const auto* converter = std::get_if<std::shared_ptr<const ChineseConverter>>(&loaded)) {
        keptConfig = config;
        kept = *converter;
    }
    return loaded;
}

CleaningRequest CleaningFor(const BookSource& source, const CleaningChoices& choices) {
    CleaningRequest cleaning;
    cleaning.urls = choices.urls;
    cleaning.ads = choices.ads;
    cleaning.titles = choices.titles;
    cleaning.blanks = choices.blanks;
    cleaning.indent = choices.indent;
    cleaning.spaces = choices.spaces;
    cleaning.unwrap = choices.unwrap;
    if (!choices.removePattern.empty()) cleaning.removals.push_back(choices.removePattern);
    cleaning.headingPattern = source.headingPattern.value_or("");
    return cleaning;
}

std::variant<SplitRequest, PatternError> RequestFor(
    const BookSource& source, const ReaderChoices& choices,
    const std::shared_ptr<const ChineseConverter>& converter) {
    const bool atChapters = CutsAtChapters(choices);
    // Compiled whatever the cut, so a bad pattern is reported even when the pieces are not cut at
    // chapters.
    CompiledHeading heading = CompileHeading(source);
    if (PatternError* error = std::get_if<PatternError>(&heading)) return std::move(*error);
    SplitRequest request;
    request.m_strSourcePath = source.path;
    request.m_strOutputDir = PiecePrefixFor(source.path, choices.output);
    request.m_encoding = source.encoding;
    // Headings are looked for only where the cut goes by them.
    if (atChapters) {
        request.m_headingPattern = std::get<std::shared_ptr<const HeadingPattern>>(heading);
    }
    if (choices.kind == OutputKind::Epub) {
        SetEpub(request, choices.epub);
    } else {
        SetTxt(request, choices.txt, atChapters);
    }
    // Without a converter the request's conversion stays unset and no error is raised, so a failed
    // load must be handled before this call.
    if (choices.conversion && converter) {
        request.m_conversion = ChineseConversion{*choices.conversion, converter};
    }
    request.m_cleaning = CleaningFor(source, choices.cleaning);
    return request;
}

}  // namespace quillan::model
