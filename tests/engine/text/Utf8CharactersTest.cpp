/*
 * Checks reading, writing and cutting of single UTF-8 characters. Two helpers turn the
 * pointer-based calls into plain values, one decoding the first character of a string and the
 * other encoding a code point, and the round trip joins them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "TextEncoding.h"
#include "Utf8Characters.h"

namespace quillan {
namespace {

char32_t FirstCodePoint(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    return CodePointOfUtf8(bytes, Utf8CharacterAt(bytes, utf8.size()).length);
}

std::string Written(char32_t c) {
    char out[kLongestUtf8Character];
    // PutUtf8 returns how many bytes it wrote, and only those are taken from the buffer, which has
    // no terminator.
    return std::string(out, PutUtf8(c, out));
}

TEST(Utf8Characters, ReadsACharacterOfEachLength) {
    EXPECT_EQ(FirstCodePoint("A"), U'A');
    EXPECT_EQ(FirstCodePoint("\xC3\xA9"), U'é');
    EXPECT_EQ(FirstCodePoint("第一章"), U'第');
    EXPECT_EQ(FirstCodePoint("\xF0\x9F\x93\x96"), U'\U0001F4D6');
}

TEST(Utf8Characters, ReadsTheLeadByteAloneOfABadLength) {
    const std::uint8_t stray[] = {0x80, 0x41};
    // 0x80 can only continue a character, so with length 1 its own value comes back and 0x41 plays
    // no part.
    EXPECT_EQ(CodePointOfUtf8(stray, 1), 0x80u);
}

TEST(Utf8Characters, WritesEachLengthAtItsEdges) {
    EXPECT_EQ(Written(0x7F), "\x7F");
    EXPECT_EQ(Written(0x80), "\xC2\x80");
    EXPECT_EQ(Written(0x7FF), "\xDF\xBF");
    EXPECT_EQ(Written(0x800), "\xE0\xA0\x80");
    EXPECT_EQ(Written(0xFFFF), "\xEF\xBF\xBF");
    EXPECT_EQ(Written(0x10000), "\xF0\x90\x80\x80");
    EXPECT_EQ(Written(0x10FFFF), "\xF4\x8F\xBF\xBF");
}

TEST(Utf8Characters, ReadsBackWhatItWrites) {
    for (const char32_t c : {U'\t', U'\u3000', U'回', U'\uFFFD', U'\U00020000'}) {
        EXPECT_EQ(FirstCodePoint(Written(c)), c);
    }
}

TEST(Utf8Characters, StartsEndAtACharactersEnd) {
    const std::string_view text = "第一章";  // three characters of three bytes
    EXPECT_EQ(Utf8Start(text, 9), text);
    EXPECT_EQ(Utf8Start(text, 20), text);
    // Byte 8 falls inside the third character, which fills bytes 6 to 8, so the start shrinks to 6
    // bytes.
    EXPECT_EQ(Utf8Start(text, 8), "第一");
    EXPECT_EQ(Utf8Start(text, 6), "第一");
    EXPECT_EQ(Utf8Start(text, 2), "");
    EXPECT_EQ(Utf8Start("ab第", 3), "ab");
}

}  // namespace
}  // namespace quillan
