/*
 * Checks how text in several encodings is cut into characters, and how encoding names are
 * recognised. A table pins the length and validity of the character at the front of a byte
 * sequence. The next test builds on that: it walks whole texts with CharacterAt and takes the
 * starts it finds as the truth for LastCharacterStart, so a wrong length in the first shows up in
 * both. Names are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextEncoding.h"

namespace quillan {
namespace {

struct CharacterCase {
    // std::nullopt stands for an encoding that is not known; each byte then counts as a valid
    // character of length 1.
    std::optional<TextEncoding> encoding;
    std::string bytes;  // the character and what follows it
    // For an invalid character this is how far to step on: 1 byte, or 2 for a UTF-16 surrogate
    // without its partner.
    std::uint32_t length;
    bool valid;
    const char* what;
};

// The UTF-16 rows give std::string an explicit size because their bytes can include zeros, at
// which a plain literal would be cut off.
const CharacterCase kCharacters[] = {
    {TextEncoding::Gb18030, "A", 1, true, "ASCII"},
    {TextEncoding::Gb18030, "\xD6\xD0", 2, true, "two bytes"},
    {TextEncoding::Gb18030, "\x81\x40", 2, true, "trail 40"},
    {TextEncoding::Gb18030, "\x81\x7F", 1, false, "trail 7F is none"},
    {TextEncoding::Gb18030, "\x81\x39\xEE\x39", 4, true, "four bytes"},
    {TextEncoding::Gb18030, "\x81\x39\xEE\x3A", 1, false, "fourth byte out of range"},
    {TextEncoding::Gb18030, "\x81\x39\xEE", 1, false, "four-byte form cut short"},
    {TextEncoding::Gb18030, "\x81\x0A", 1, false, "lead before a line feed"},
    {TextEncoding::Gb18030, "\x80", 1, false, "80 leads nothing"},
    {TextEncoding::Gb18030, "\xFF\x40", 1, false, "FF leads nothing"},
    {TextEncoding::Big5, "\xA4\x40", 2, true, "trail in 40-7E"},
    {TextEncoding::Big5, "\xA4\xA1", 2, true, "trail in A1-FE"},
    {TextEncoding::Big5, "\xA4\x80", 1, false, "trail 80 is none"},
    {TextEncoding::Big5, "\xA4", 1, false, "lead at the end"},
    {TextEncoding::Utf8, "\xE4\xB8\xAD", 3, true, "three bytes"},
    {TextEncoding::Utf8, "\xF0\x9F\x98\x80", 4, true, "four bytes"},
    {TextEncoding::Utf8, "\xC0\xAF", 1, false, "overlong"},
    {TextEncoding::Utf8, "\xE0\x80\x80", 1, false, "overlong three"},
    {TextEncoding::Utf8, "\xED\xA0\x80", 1, false, "surrogate"},
    {TextEncoding::Utf8, "\xF4\x90\x80\x80", 1, false, "beyond U+10FFFF"},
    {TextEncoding::Utf8, "\xE4\xB8", 1, false, "cut short"},
    {TextEncoding::Utf8, "\x80", 1, false, "lone continuation"},
    {TextEncoding::Utf16Le, std::string("\x2D\x4E", 2), 2, true, "one unit"},
    {TextEncoding::Utf16Le, std::string("\x3D\xD8\x00\xDE", 4), 4, true, "surrogate pair"},
    {TextEncoding::Utf16Le, std::string("\x3D\xD8\x41\x00", 4), 2, false, "high surrogate alone"},
    {TextEncoding::Utf16Le, std::string("\x00\xDE", 2), 2, false, "low surrogate alone"},
    {TextEncoding::Utf16Be, std::string("\xD8\x3D\xDE\x00", 4), 4, true, "pair, big-endian"},
    {TextEncoding::Utf16Be, std::string("\x00", 1), 1, false, "half a unit"},
    {std::nullopt, "\xD6\xD0", 1, true, "encoding not known: a byte"},
};

TEST(TextEncoding, TellsEachCharacterAndItsLength) {
    for (const CharacterCase& c : kCharacters) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const Character character = CharacterAt(c.encoding, bytes, c.bytes.size());
        EXPECT_EQ(character.length, c.length) << c.what;
        EXPECT_EQ(character.valid, c.valid) << c.what;
    }
}

// Going back to a place where a character surely starts gives the same
// starts as walking from the beginning.
TEST(TextEncoding, FindsTheLastCharacterStartAsAWalkFromTheStartWould) {
    struct Text {
        TextEncoding encoding;
        std::string bytes;
    };
    const Text texts[] = {
        {TextEncoding::Gb18030, "ab\xD6\xD0\x81\x39\xEE\x39\xD6\x0A\xB9\xFA\x80x\xD6\xD0\xD6\xD0"},
        {TextEncoding::Big5, "\xA4\x40\xA4\xA4\x41\xA4\xA4\x0A\xA4\x80\xA4\x40"},
        {TextEncoding::Utf8, "a\xE4\xB8\xAD\xF0\x9F\x98\x80\x80\xE4\xB8z\xE4\xB8\xAD"},
        {TextEncoding::Utf16Le,
         std::string("\x41\x00\x3D\xD8\x00\xDE\x00\xDE\x3D\xD8\x0A\x00", 12)},
    };
    for (const Text& text : texts) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.bytes.data());
        const std::size_t count = text.bytes.size();
        // Each start is the one before plus the length found there. In the first text "a", "b", D6
        // D0 and the four-byte form give 0, 1, 2, 4 and then 8. A length of 0 would keep the loop
        // from ending.
        std::vector<std::size_t> starts{0};
        while (starts.back() < count) {
            starts.push_back(
                starts.back() +
                CharacterAt(text.encoding, bytes + starts.back(), count - starts.back()).length);
        }
        // UTF-16 is asked about at whole units only, so odd offsets are left out.
        const std::size_t step = IsUtf16(text.encoding) ? 2 : 1;
        // The end of the text is asked about too; there the expected start is the count itself,
        // the last entry of the walk.
        for (std::size_t at = 0; at <= count; at += step) {
            std::size_t expected = 0;
            // Starts rise, so the last one not beyond `at` wins: with starts 0, 1, 2, 4, 8, offset
            // 6 lies inside the four-byte character and gives 4.
            for (const std::size_t start : starts) {
                if (start <= at) expected = start;
            }
            EXPECT_EQ(LastCharacterStart(text.encoding, bytes, count, 0, at), expected)
                << text.bytes.size() << " bytes, at " << at;
        }
    }
}

// Several names lead to one encoding, with or without a hyphen; an unknown or empty name gives
// std::nullopt, not a default.
TEST(TextEncoding, KnowsItsNamesWhateverTheirCase) {
    EXPECT_EQ(EncodingNamed(L"GBK"), TextEncoding::Gb18030);
    EXPECT_EQ(EncodingNamed(L"gb2312"), TextEncoding::Gb18030);
    EXPECT_EQ(EncodingNamed(L"CP936"), TextEncoding::Gb18030);
    EXPECT_EQ(EncodingNamed(L"cp950"), TextEncoding::Big5);
    EXPECT_EQ(EncodingNamed(L"UTF8"), TextEncoding::Utf8);
    EXPECT_EQ(EncodingNamed(L"utf-16BE"), TextEncoding::Utf16Be);
    EXPECT_EQ(EncodingNamed(L"shift_jis"), std::nullopt);
    EXPECT_EQ(EncodingNamed(L""), std::nullopt);
}

}  // namespace
}  // namespace quillan
