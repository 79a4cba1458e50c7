/*
 * Writes headings as lines of number, tab and title, and parses such lines back. Reading takes one
 * line at a time: each is split and both halves are checked, then its number is compared with the
 * entry before. The first bad line ends the read with its place, so a partial list is never
 * returned.
 */
#include "TableOfContents.h"

#include <optional>

#include "TextEncoding.h"

namespace quillan {

namespace {

bool IsUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();) {
        const Character character = Utf8CharacterAt(bytes + at, text.size() - at);
        if (!character.valid) return false;
        at += character.length;
    }
    return true;
}

std::optional<std::uint64_t> LineNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 20) return std::nullopt;
    std::uint64_t number = 0;
    for (const char digit : digits) {
        if (digit < '0' || digit > '9') return std::nullopt;
        const auto value = static_cast<std::uint64_t>(digit - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed: after
        // 1844674407370955161 a digit 5 still fits, and a 6 is refused.
        if (number > (UINT64_MAX - value) / 10) return std::nullopt;
        number = number * 10 + value;
    }
    if (number == 0) return std::nullopt;
    return number;
}

std::optional<TocEntry> EntryOf(std::string_view line) {
    // Only the first tab separates, so a title may hold tabs itself.
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> number = LineNumber(line.substr(0, tab));
    const std::string_view title = line.substr(tab + 1);
    if (!number || title.empty() || !IsUtf8(title)) return std::nullopt;
    return TocEntry{*number, std::string(title)};
}

}  // namespace

std::string TocText(const std::vector<TocEntry>& entries) {
    std::string text;
    for (const TocEntry& entry : entries) {
        std::string title = entry.title;
        for (char& byte : title) {
            // UTF-8 never uses these bytes inside a longer character, so replacing single bytes
            // keeps the title valid; a CR LF becomes two spaces.
            if (byte == '\r' || byte == '\n') byte = ' ';
        }
        text += std::to_string(entry.line) + '\t' + title + '\n';
    }
    return text;
}

std::variant<std::vector<TocEntry>, TocError> ReadToc(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<TocEntry> entries;
    std::size_t fileLine = 0;
    while (!text.empty()) {
        // Blank lines count too, so that the number reported is the line's place in the file.
        ++fileLine;
        // An editor that ends lines with a CR alone (classic Mac OS) leaves
        // no line feed: the CR ends the line, as CR LF does, else the whole
        // file would read as one heading whose title holds all the others.
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        const bool pair = end != std::string_view::npos && text.substr(end, 2) == "\r\n";
        // CR LF goes as one end; taken singly, it would add an empty line and put fileLine out.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + (pair ? 2 : 1));
        if (line.empty()) continue;
        std::optional<TocEntry> entry = EntryOf(line);
        if (!entry || (!entries.empty() && entry->line <= entries.back().line)) {
            return TocError{fileLine};
        }
        entry->fileLine = fileLine;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace quillan
