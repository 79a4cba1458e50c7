#include "PieceName.h"

#include <algorithm>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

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

// The length of the white space (space, tab, no-break or ideographic space)
// at the start of `text`, in bytes, or 0.
std::size_t WhiteSpaceAt(std::string_view text) {
    if (text.starts_with(' ') || text.starts_with('\t')) return 1;
    if (text.starts_with("\u00A0")) return 2;
    return text.starts_with(kIdeographicSpaceUtf8) ? kIdeographicSpaceUtf8.size() : 0;
}

// Each run of two or more white-space characters made one space; a single
// one stays as it is.
std::string WithSingleSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        std::size_t run = 0;
        std::size_t characters = 0;
        for (std::size_t length; (length = WhiteSpaceAt(text.substr(run))) != 0; run += length) {
            ++characters;
        }
        if (characters > 1) {
            result += ' ';
        } else {
            run = run == 0 ? 1 : run;
            result.append(text.substr(0, run));
        }
        text.remove_prefix(run);
    }
    return result;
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

// What downloaders add to a heading: a link, a bracket holding an ad or a
// "turn the page" note, a slogan that tells where more books are.
constexpr std::string_view kAdMarkers[] = {"尽在", "盡在", "更多", "本章未完",
                                           "http", "www",  ".com"};
constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
    {"[", "]"},   {"【", "】"}, {"(", ")"},   {"（", "）"}, {"［", "］"}, {"〔", "〕"},
    {"〖", "〗"}, {"{", "}"},   {"｛", "｝"}, {"<", ">"},   {"＜", "＞"}, {"《", "》"}};
constexpr std::string_view kLinkStarts[] = {"http://", "https://", "www."};
constexpr std::string_view kSloganEnds[] = {"尽在", "盡在"};
constexpr std::string_view kSloganStarts[] = {"全本", "更多"};
// What may stand between a title and what was cut after it.
constexpr std::string_view kLeftBeforeCut[] = {" ",  "\u3000", "\t", "-",  "—", "_", "|", ":",
                                               "：", ",",      "，", "、", "·", "~", "～"};

// `text` with its ASCII letters in lower case, byte for byte.
std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& byte : lower) {
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
    }
    return lower;
}

bool HoldsAdMarker(std::string_view text) {
    const std::string lower = AsciiLower(text);
    for (const std::string_view marker : kAdMarkers) {
        if (lower.find(marker) != std::string::npos) return true;
    }
    return false;
}

// The length of the bracketed ad that begins at `at` (to the end of `text`
// when it is never closed), or 0.
std::size_t BracketedAdAt(std::string_view text, std::size_t at) {
    for (const auto& [open, close] : kBrackets) {
        if (text.substr(at, open.size()) != open) continue;
        const std::size_t closing = text.find(close, at + open.size());
        const std::size_t end =
            closing == std::string_view::npos ? text.size() : closing + close.size();
        const std::string_view inside = text.substr(at + open.size(), end - at - open.size());
        return HoldsAdMarker(inside) ? end - at : 0;
    }
    return 0;
}

std::string WithoutBracketedAds(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t ad = BracketedAdAt(text, at);
        if (ad == 0) kept += text[at];
        at += ad == 0 ? 1 : ad;
    }
    return kept;
}

// Where a link or a slogan begins, from which the rest of `text` is junk.
std::size_t JunkTailAt(std::string_view text) {
    const std::string lower = AsciiLower(text);
    std::size_t tail = text.size();
    for (const std::string_view start : kLinkStarts) tail = std::min(tail, lower.find(start));
    for (const std::string_view end : kSloganEnds) {
        const std::size_t at = text.find(end);
        if (at == std::string_view::npos || at >= tail) continue;
        // 尽在 in a title of its own (一切尽在不言中) is followed by neither.
        const std::string_view after = text.substr(at + end.size());
        const bool pointsOn = after.starts_with("：") || after.starts_with(":") ||
                              tail < text.size() || HoldsAdMarker(after);
        if (!pointsOn) continue;
        // The slogan runs back to the white space or punctuation before it,
        // or to the word that begins such slogans, whichever comes later.
        std::size_t from = 0;
        for (const std::string_view separator : kLeftBeforeCut) {
            const std::size_t before = text.rfind(separator, at);
            if (before != std::string_view::npos) from = std::max(from, before + separator.size());
        }
        for (const std::string_view start : kSloganStarts) {
            const std::size_t opener = text.substr(0, at).rfind(start);
            if (opener != std::string_view::npos) from = std::max(from, opener);
        }
        tail = std::min(tail, from);
    }
    return tail;
}

// `text` without what stood between it and a cut after it.
std::string_view WithoutLeftBeforeCut(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view left : kLeftBeforeCut) {
            if (!text.empty() && text.ends_with(left)) {
                text.remove_suffix(left.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// `heading` without links, bracketed ads and slogans.
std::string WithoutAds(std::string_view heading) {
    std::string text = WithoutBracketedAds(heading);
    const std::size_t tail = JunkTailAt(text);
    if (tail == text.size() && text.size() == heading.size()) return text;
    text.resize(tail);
    return std::string(WithoutLeftBeforeCut(text));
}

}  // namespace

std::string TitleForFileName(std::string_view utf8Heading) {
    const std::string allowed = WithAllowedCharacters(WithSingleSpaces(WithoutAds(utf8Heading)));
    // Cutting may leave a space or a dot at the end, so trim again.
    return std::string(
        TrimmedForFileName(FirstCharacters(TrimmedForFileName(allowed), kLongestTitle)));
}

}  // namespace quillan
