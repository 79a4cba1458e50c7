/*
 * Turns the window's settings into `key=value` text and back, and keeps that text in a file. The
 * tables of names serve both directions, so a value is written and read by the same word. Reading
 * starts from the defaults and lays each acceptable line over them, which is why the readers below
 * leave their target alone instead of reporting a bad value. A key has to be spelled alike in
 * SettingsText and ReadSetting, or its choice is lost at the next start.
 */
#include "Settings.h"

#include <charconv>
#include <fstream>
#include <optional>

#include "ChapterHeadings.h"
#include "ChineseConfig.h"
#include "WideText.h"

namespace quillan::model {

namespace {

// A settings file larger than this is none of ours; what fits is read.
constexpr std::size_t kLongestFile = 64 * 1024;

template <class Value>
struct Named {
    std::string_view name;
    Value value;
};

constexpr Named<OutputKind> kKinds[] = {{"txt", OutputKind::Txt}, {"epub", OutputKind::Epub}};
constexpr Named<TxtCut> kCuts[] = {{"chapters-under-size", TxtCut::ChaptersUnderSize},
                                   {"chapters-each", TxtCut::ChaptersEach},
                                   {"size", TxtCut::Size},
                                   {"parts", TxtCut::EqualParts}};
constexpr Named<CutPlace> kPlaces[] = {{"line", CutPlace::Lines}, {"char", CutPlace::Characters}};
constexpr Named<PieceNaming> kNamings[] = {{"title", PieceNaming::Title},
                                           {"index", PieceNaming::Index}};
constexpr Named<PieceEncoding> kEncodings[] = {{"keep", PieceEncoding::Keep},
                                               {"utf-8", PieceEncoding::Utf8},
                                               {"utf-8-bom", PieceEncoding::Utf8WithMark},
                                               {"gb18030", PieceEncoding::Gb18030}};
constexpr Named<bool> kBooks[] = {{"whole", true}, {"per-chapters", false}};
constexpr Named<bool> kYesNo[] = {{"no", false}, {"yes", true}};
// Pairs each key with the member it sets, so that ReadCleaning and SettingsText go through the
// same list. A new rule needs a row here, and also a place in CleaningChoices::Any and
// CleaningFor, which name the rules one by one.
constexpr Named<bool CleaningChoices::*> kCleanings[] = {
    {"clean.urls", &CleaningChoices::urls},     {"clean.ads", &CleaningChoices::ads},
    {"clean.titles", &CleaningChoices::titles}, {"clean.blanks", &CleaningChoices::blanks},
    {"clean.indent", &CleaningChoices::indent}, {"clean.spaces", &CleaningChoices::spaces},
    {"clean.unwrap", &CleaningChoices::unwrap}};

// A value missing from its table is written as the table's first name, so the order of the rows
// matters there.
template <class Value, std::size_t N>
std::string_view NameOf(const Named<Value> (&names)[N], Value value) {
    for (const Named<Value>& named : names) {
        if (named.value == value) return named.name;
    }
    return names[0].name;
}

// Names must match exactly, case included; with no match `value` stays as it was.
template <class Value, std::size_t N>
void ReadNamed(const Named<Value> (&names)[N], std::string_view text, Value& value) {
    for (const Named<Value>& named : names) {
        if (named.name == text) value = named.value;
    }
}

// The whole text has to be the number: `500` is taken, while `500KB` stops the parse before its
// end and is passed over, as is a number too large for 32 bits. Empty text already fails in
// from_chars, so front() is not reached for it.
void ReadCount(std::string_view text, std::int32_t largest, std::int32_t& value) {
    std::int32_t read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error == std::errc() && end == text.data() + text.size() && read >= 1 && read <= largest &&
        text.front() != '-' && text.front() != '+') {
        value = read;
    }
}

// Refuses control characters below 0x20, tabs included, besides malformed UTF-8. Empty text
// passes, which lets an empty value clear a text or a path.
bool IsUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const Character character = Utf8CharacterAt(bytes + at, text.size() - at);
        if (!character.valid || bytes[at] < 0x20) return false;
        at += character.length;
    }
    return true;
}

void ReadText(std::string_view text, std::string& value) {
    if (IsUtf8(text)) value = text;
}

void ReadPath(std::string_view text, std::wstring& value) {
    if (IsUtf8(text)) value = WideFromUtf8(text);
}

// `none` clears the conversion, a known name sets it, and anything else leaves it unchanged. The
// text is checked as UTF-8 before it is widened.
void ReadConversion(std::string_view text, std::optional<ChineseConfig>& value) {
    if (text == "none") {
        value = std::nullopt;
    } else if (const std::optional<ChineseConfig> config =
                   IsUtf8(text) ? ChineseConfigNamed(WideFromUtf8(text)) : std::nullopt) {
        value = config;
    }
}

// A pattern kept is one that compiled when it was chosen; one that does not
// now (edited by hand) is passed over, as any value not its key's.
void ReadRemovePattern(std::string_view text, std::string& value) {
    if (!IsUtf8(text)) return;
    // Empty means no pattern, so it is stored without being compiled.
    if (!text.empty() &&
        std::holds_alternative<PatternError>(HeadingPattern::Custom(std::string(text)))) {
        return;
    }
    value = text;
}

void ReadCleaning(std::string_view key, std::string_view value, CleaningChoices& cleaning) {
    for (const auto& [name, rule] : kCleanings) {
        if (key == name) ReadNamed(kYesNo, value, cleaning.*rule);
    }
    if (key == "clean.remove") ReadRemovePattern(value, cleaning.removePattern);
}

// An unknown key matches none of the tests and falls through. When a key is repeated, a later
// acceptable value replaces the earlier one.
void ReadSetting(std::string_view key, std::string_view value, Settings& settings) {
    ReaderChoices& choices = settings.choices;
    if (key == "format") ReadNamed(kKinds, value, choices.kind);
    if (key == "txt.cut") ReadNamed(kCuts, value, choices.txt.cut);
    if (key == "txt.size") ReadCount(value, kLargestPieceKilobytes, choices.txt.sizeKilobytes);
    if (key == "txt.chapters") ReadCount(value, INT32_MAX, choices.txt.chaptersEach);
    if (key == "txt.parts") ReadCount(value, INT32_MAX, choices.txt.parts);
    if (key == "txt.at") ReadNamed(kPlaces, value, choices.txt.place);
    if (key == "txt.names") ReadNamed(kNamings, value, choices.txt.naming);
    if (key == "txt.to") ReadNamed(kEncodings, value, choices.txt.encoding);
    if (key == "epub.books") ReadNamed(kBooks, value, choices.epub.wholeBook);
    if (key == "epub.chapters") ReadCount(value, INT32_MAX, choices.epub.chaptersEach);
    if (key == "epub.author") ReadText(value, choices.epub.author);
    if (key == "epub.language" && (value.empty() || IsLanguageTag(value))) {
        choices.epub.language = value;
    }
    if (key == "convert") ReadConversion(value, choices.conversion);
    ReadCleaning(key, value, choices.cleaning);
    // An empty path has to become nothing: OutputFolderFor would take an empty folder that is set
    // as the reader's choice and give a bare relative name, instead of going beside the book.
    if (key == "output.folder") {
        std::wstring folder;
        ReadPath(value, folder);
        choices.output.folder = folder.empty() ? std::nullopt : std::optional(folder);
    }
    if (key == "open.folder") ReadPath(value, settings.openFolder);
}

}  // namespace

Settings DefaultSettings() {
    return {};
}

std::string SettingsText(const Settings& settings) {
    const ReaderChoices& choices = settings.choices;
    std::string text = "# Quillan's readers' window: its last choices.\n";
    // Copies both views at once, so the temporaries passed below, such as those of std::to_string,
    // need to live only until the call returns.
    const auto line = [&text](std::string_view key, std::string_view value) {
        text += std::string(key) + "=" + std::string(value) + "\n";
    };
    line("format", NameOf(kKinds, choices.kind));
    line("txt.cut", NameOf(kCuts, choices.txt.cut));
    line("txt.size", std::to_string(choices.txt.sizeKilobytes));
    line("txt.chapters", std::to_string(choices.txt.chaptersEach));
    line("txt.parts", std::to_string(choices.txt.parts));
    line("txt.at", NameOf(kPlaces, choices.txt.place));
    line("txt.names", NameOf(kNamings, choices.txt.naming));
    line("txt.to", NameOf(kEncodings, choices.txt.encoding));
    line("epub.books", NameOf(kBooks, choices.epub.wholeBook));
    line("epub.chapters", std::to_string(choices.epub.chaptersEach));
    line("epub.author", choices.epub.author);
    line("epub.language", choices.epub.language);
    const std::string conversion =
        choices.conversion ? Utf8FromWide(ChineseConfigName(*choices.conversion)) : "none";
    line("convert", conversion);
    for (const auto& [name, rule] : kCleanings) {
        line(name, NameOf(kYesNo, choices.cleaning.*rule));
    }
    line("clean.remove", choices.cleaning.removePattern);
    line("output.folder", Utf8FromWide(choices.output.folder.value_or(L"")));
    line("open.folder", Utf8FromWide(settings.openFolder));
    return text;
}

Settings ReadSettings(std::string_view text) {
    Settings settings = DefaultSettings();
    // A byte-order mark left by an editor would otherwise become part of the first line, hiding
    // its `#` or spoiling its key.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed. Adding 1 to npos gives 0, which would remove nothing
        // and loop forever, so that case takes all that is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Splits at the first `=` alone, so a value may hold more: `clean.remove=a=b` gives the
        // pattern `a=b`. Blank lines have none and are skipped.
        const std::size_t equals = line.find('=');
        if (line.starts_with('#') || equals == std::string_view::npos) continue;
        ReadSetting(line.substr(0, equals), line.substr(equals + 1), settings);
    }
    return settings;
}

std::filesystem::path SettingsPath(const std::filesystem::path& folder) {
    return folder / "Quillan" / "reader-window.txt";
}

Settings LoadSettings(const std::filesystem::path& folder) {
    std::ifstream file(SettingsPath(folder), std::ios::binary);
    if (!file) return DefaultSettings();
    std::string text(kLongestFile, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with the stream in a failed state, which is
    // expected; gcount() tells how much arrived, and the zeros after it are dropped.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return ReadSettings(text);
}

std::error_code SaveSettings(const std::filesystem::path& folder, const Settings& settings) {
    const std::filesystem::path path = SettingsPath(folder);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) return error;
    // The new text goes to `reader-window.txt.new` in the same folder, so the rename at the end
    // stays within one volume and the old file is untouched until then.
    std::filesystem::path written = path;
    written += ".new";
    {
        std::ofstream file(written, std::ios::binary | std::ios::trunc);
        const std::string text = SettingsText(settings);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Closed before the test because buffered bytes may fail only when flushed. A failed open
        // shows here too, as the stream stays failed. Windows also needs the file closed before it
        // is removed or renamed.
        file.close();
        if (!file) {
            std::filesystem::remove(written, error);
            return std::make_error_code(std::errc::io_error);
        }
    }
    // Replaces the file already there. If this fails, the `.new` file remains, and the next save
    // truncates it.
    std::filesystem::rename(written, path, error);
    return error;
}

}  // namespace quillan::model
