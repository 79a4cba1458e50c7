// Small reads of UTF-8 text shared by the heading rules, the piece names and
// the front matter: the white space of a line's ends (spaces, tabs and the
// ideographic space that indents Chinese paragraphs) and counting characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillan {

inline constexpr std::string_view kIdeographicSpaceUtf8 = "\u3000";

inline bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The characters of valid UTF-8 `text`: the bytes that begin one.
inline std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) count += IsContinuationByte(byte) ? 0 : 1;
    return count;
}

inline std::string_view WithoutLeadingWhiteSpace(std::string_view line) {
    while (!line.empty()) {
        if (line.front() == ' ' || line.front() == '\t') {
            line.remove_prefix(1);
        } else if (line.starts_with(kIdeographicSpaceUtf8)) {
            line.remove_prefix(kIdeographicSpaceUtf8.size());
        } else {
            break;
        }
    }
    return line;
}

inline std::string_view WithoutTrailingWhiteSpace(std::string_view line) {
    while (!line.empty()) {
        if (line.back() == ' ' || line.back() == '\t') {
            line.remove_suffix(1);
        } else if (line.ends_with(kIdeographicSpaceUtf8)) {
            line.remove_suffix(kIdeographicSpaceUtf8.size());
        } else {
            break;
        }
    }
    return line;
}

inline std::string_view WithoutWhiteSpaceAround(std::string_view line) {
    return WithoutLeadingWhiteSpace(WithoutTrailingWhiteSpace(line));
}

}  // namespace quillan
