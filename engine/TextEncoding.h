// The encodings a book comes in, and where their characters begin and end.
// Characters are found from the start of the text, or from any place where
// one certainly begins; a byte (or UTF-16 unit) that starts no character of
// the encoding is a character of its own, so every byte belongs to exactly
// one character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillan {

enum class TextEncoding { Gb18030, Big5, Utf8, Utf16Le, Utf16Be };

// The encoding that a name on the command line means (case does not
// matter), or nothing for a name that is not known.
std::optional<TextEncoding> EncodingNamed(std::wstring_view name);
// The names EncodingNamed takes, as a user is told them.
inline constexpr std::wstring_view kEncodingNames =
    L"gb18030 (gbk, gb2312, cp936), big5 (cp950), "
    L"utf-8 (utf8), utf-16le, utf-16be";
// The encoding's name as the user is shown it: "GB18030", "UTF-8", ...
std::wstring_view EncodingDisplayName(TextEncoding encoding);

inline bool IsUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The longest character of any of these encodings, in bytes.
inline constexpr std::uint32_t kLongestCharacter = 4;

struct Character {
    std::uint32_t length;  // in bytes, at least 1
    bool valid;            // false: a byte or unit that starts no character
};

// The character that starts at `bytes`, of which `available` bytes (at least
// one) are there to see; a character that would need bytes beyond them is
// not one. `encoding` nothing: an encoding not known, every byte its own.
Character CharacterAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                      std::size_t available);

// Whether a character certainly begins at `bytes[at]`, from that byte and
// those before it in [bytes, bytes + at] alone.
bool CharacterSurelyStartsAt(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                             std::size_t at);

// The last place at or before `at` where a character begins, in the text
// [bytes, bytes + count) of which `known` is a place where one begins
// (known <= at <= count): found by going back to a place where one surely
// begins, no further than `known`, and on from there. For UTF-16, `bytes`
// is at an even offset of the text.
std::size_t LastCharacterStart(std::optional<TextEncoding> encoding, const std::uint8_t* bytes,
                               std::size_t count, std::size_t known, std::size_t at);

}  // namespace quillan
