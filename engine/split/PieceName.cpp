#include "PieceName.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "HeadingTitle.h"
#include "TextEncoding.h"
#include "Utf8Lines.h"
#include "WideText.h"

namespace quillan {

namespace {

#ifdef _WIN32
constexpr std::wstring_view kSeparators = L"\\/";
#else
constexpr std::wstring_view kSeparators = L"/";
#endif

// What follows the drive or long-path prefix of a Windows path; on POSIX a
// colon or a backslash is an ordinary character of a name.
std::wstring_view WithoutPrefixes(std::wstring_view path) {
#ifdef _WIN32
    constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
    if (path.substr(0, kLongPathPrefix.size()) == kLongPathPrefix) {
        path.remove_prefix(kLongPathPrefix.size());
    }
    if (path.size() >= 2 && path[1] == L':') path.remove_prefix(2);
#endif
    return path;
}

}  // namespace

std::wstring SourceStem(std::wstring_view sourcePath) {
    std::wstring_view name = WithoutPrefixes(sourcePath);
    const std::size_t lastSeparator = name.find_last_of(kSeparators);
    if (lastSeparator != std::wstring_view::npos) name.remove_prefix(lastSeparator + 1);
    const std::size_t lastDot = name.rfind(L'.');
    return std::wstring(lastDot == std::wstring_view::npos ? name : name.substr(0, lastDot));
}

std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index) {
    return PieceName(outputText, stem, index, L"", kTxtExtension);
}

std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title) {
    return PieceName(outputText, stem, index, title, kTxtExtension);
}

std::wstring PieceName(std::wstring_view outputText, std::wstring_view stem, std::int32_t index,
                       std::wstring_view title, std::wstring_view extension) {
    std::wstring digits = std::to_wstring(index);
    if (index >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), L'0');
    std::wstring name;
    name.reserve(outputText.size() + stem.size() + digits.size() + 1 + title.size() +
                 extension.size());
    name.append(outputText).append(stem).append(digits);
    if (!title.empty()) name.append(L" ").append(title);
    name.append(extension);
    return name;
}

NameLimit SystemNameLimit() {
    constexpr std::size_t kLongestName = 255;
#ifdef _WIN32
    // Wine keeps a name as UTF-8 on a Linux file system and cuts one that is
    // too long there, extension and all.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool underWine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return {underWine ? kLongestName : 0, kLongestName};
#else
    return {kLongestName, 0};
#endif
}

namespace {

bool IsHighSurrogate(wchar_t unit) {
    return (static_cast<std::uint32_t>(unit) & 0xFC00) == 0xD800;
}

bool IsLowSurrogate(wchar_t unit) {
    return (static_cast<std::uint32_t>(unit) & 0xFC00) == 0xDC00;
}

std::size_t Utf16Units(std::wstring_view text) {
    // A wide string of 32-bit characters holds one beyond the Basic
    // Multilingual Plane whole; UTF-16 takes two units for it.
    std::size_t units = text.size();
    if constexpr (sizeof(wchar_t) == 4) {
        for (const wchar_t character : text) {
            units += (static_cast<std::uint32_t>(character) >> 16) != 0;
        }
    }
    return units;
}

// `text` without its last character (both halves of a surrogate pair).
void DropLastCharacter(std::wstring& text) {
    const bool pair = sizeof(wchar_t) == 2 && text.size() >= 2 && IsLowSurrogate(text.back()) &&
                      IsHighSurrogate(text[text.size() - 2]);
    text.resize(text.size() - (pair ? 2 : 1));
}

// Without the spaces (ASCII and ideographic) and dots that shortening left
// at the end, as a title never ends in them.
void TrimEnd(std::wstring& text) {
    constexpr std::wstring_view kTrimmed = L" .\x3000";
    while (!text.empty() && kTrimmed.find(text.back()) != std::wstring_view::npos) text.pop_back();
}

}  // namespace

bool NameFits(std::wstring_view path, NameLimit limit) {
    const std::wstring_view name = path.substr(FolderOf(path).size());
    if (limit.utf16Units != 0 && Utf16Units(name) > limit.utf16Units) return false;
    return limit.utf8Bytes == 0 || Utf8FromWide(name).size() <= limit.utf8Bytes;
}

std::optional<std::wstring> FittedPieceName(std::wstring_view outputText, std::wstring_view stem,
                                            std::int32_t index, const NameTitle& title,
                                            NameLimit limit, std::wstring_view extension) {
    const std::wstring part =
        title.part == 0 ? std::wstring() : L"(" + std::to_wstring(title.part) + L")";
    std::wstring text = title.text;
    for (;;) {
        const std::wstring whole = text.empty() || part.empty() ? text + part : text + L" " + part;
        std::wstring name = PieceName(outputText, stem, index, whole, extension);
        if (NameFits(name, limit)) return name;
        if (text.empty()) return std::nullopt;
        DropLastCharacter(text);
        TrimEnd(text);
    }
}

bool EndsAFolderName(std::wstring_view path) {
#ifdef _WIN32
    constexpr std::wstring_view kEnds = L"\\/:";
#else
    constexpr std::wstring_view kEnds = L"/";
#endif
    return !path.empty() && kEnds.find(path.back()) != std::wstring_view::npos;
}

std::wstring FolderOf(std::wstring_view path) {
    const std::wstring_view rest = WithoutPrefixes(path);
    const std::size_t lastSeparator = rest.find_last_of(kSeparators);
    const std::size_t prefixLength = path.size() - rest.size();
    if (lastSeparator == std::wstring_view::npos) return std::wstring(path.substr(0, prefixLength));
    return std::wstring(path.substr(0, prefixLength + lastSeparator + 1));
}

namespace {

constexpr std::size_t kLongestTitle = 60;  // characters

bool IsForbiddenInFileNames(unsigned char byte) {
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    return byte < 0x20 || kForbidden.find(static_cast<char>(byte)) != std::string_view::npos;
}

// DEL and the C1 controls (U+0080-U+009F, C2 80-C2 9F in UTF-8): names are
// printed to terminals, where U+009B begins an escape as ESC [ does.
bool IsOtherControl(const std::uint8_t* bytes, std::uint32_t length) {
    if (length == 1) return bytes[0] == 0x7F;
    return length == 2 && bytes[0] == 0xC2 && bytes[1] <= 0x9F;
}

// Each character Windows forbids in a name, each control character, and
// each byte that is no UTF-8, made '_'.
std::string WithAllowedCharacters(std::string_view text) {
    std::string allowed;
    allowed.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const Character character = CharacterAt(TextEncoding::Utf8, bytes + at, text.size() - at);
        const bool forbidden = character.length == 1 && IsForbiddenInFileNames(bytes[at]);
        if (!character.valid || forbidden || IsOtherControl(bytes + at, character.length)) {
            allowed += '_';
        } else {
            allowed.append(text.substr(at, character.length));
        }
        at += character.length;
    }
    return allowed;
}

// Without the spaces and dots at either end, which Windows drops from a name
// or hides it for.
std::string_view TrimmedForFileName(std::string_view text) {
    const auto trimsAtFront = [](std::string_view t) {
        return t.starts_with(' ') || t.starts_with('.') || t.starts_with(kIdeographicSpaceUtf8);
    };
    const auto trimsAtBack = [](std::string_view t) {
        return t.ends_with(' ') || t.ends_with('.') || t.ends_with(kIdeographicSpaceUtf8);
    };
    while (trimsAtFront(text)) {
        text.remove_prefix(text.starts_with(kIdeographicSpaceUtf8) ? kIdeographicSpaceUtf8.size()
                                                                   : 1);
    }
    while (trimsAtBack(text)) {
        text.remove_suffix(text.ends_with(kIdeographicSpaceUtf8) ? kIdeographicSpaceUtf8.size()
                                                                 : 1);
    }
    return text;
}

// The first `count` characters of valid UTF-8 `text`.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!IsContinuationByte(text[at]) && characters++ == count) return text.substr(0, at);
    }
    return text;
}

}  // namespace

std::string TitleForFileName(std::string_view utf8Heading) {
    const std::string allowed = WithAllowedCharacters(CleanTitle(utf8Heading));
    // Cutting may leave a space or a dot at the end, so trim again.
    return std::string(
        TrimmedForFileName(FirstCharacters(TrimmedForFileName(allowed), kLongestTitle)));
}

}  // namespace quillan
