// The glance reads Chinese text eight bytes at a time: a full-width letter
// or a character of four bytes must be seen wherever in a line it falls,
// at every offset of a word and in the line's last, overlapping word.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "LineGlance.h"

namespace quillan {
namespace {

LineGlance Glance(const std::string& line, TextEncoding encoding) {
    return GlanceAt(reinterpret_cast<const std::uint8_t*>(line.data()),
                    static_cast<std::uint32_t>(line.size()), encoding);
}

// `count` characters of plain text (中 in GB18030, 中 in Big5) with `odd`
// put at character `at`.
std::string LineWith(const std::string& plain, std::size_t count, std::size_t at,
                     const std::string& odd) {
    std::string line;
    for (std::size_t character = 0; character < count; ++character) {
        line += character == at ? odd : plain;
    }
    return line;
}

TEST(LineGlanceTest, FindsAFullWidthLetterAtEveryPlaceInGb18030) {
    for (std::size_t count = 1; count <= 13; ++count) {
        for (std::size_t at = 0; at < count; ++at) {
            for (const std::string letter : {"\xA3\xC1", "\xA3\xDA", "\xA3\xE1", "\xA3\xFA"}) {
                const LineGlance glance =
                    Glance(LineWith("\xD6\xD0", count, at, letter), TextEncoding::Gb18030);
                EXPECT_TRUE(glance.letters) << count << " " << at;
                EXPECT_FALSE(glance.special) << count << " " << at;
            }
        }
    }
}

TEST(LineGlanceTest, TakesNoOtherFullWidthFormForALetterInGb18030) {
    // ［, ＿, ＠ and ，: the bytes about the letters', none of them one.
    for (const std::string form : {"\xA3\xDB", "\xA3\xDF", "\xA3\xC0", "\xA3\xAC"}) {
        for (std::size_t at = 0; at < 9; ++at) {
            EXPECT_FALSE(Glance(LineWith("\xD6\xD0", 9, at, form), TextEncoding::Gb18030).letters)
                << at;
        }
    }
    // A letter's second byte after another character's first is no letter.
    EXPECT_FALSE(Glance("\xD6\xA3\xC1\xD0\xD6\xD0\xD6\xD0\xD6\xD0", TextEncoding::Gb18030).letters);
}

TEST(LineGlanceTest, FindsAFullWidthLetterAtEveryPlaceInBig5) {
    for (std::size_t count = 1; count <= 13; ++count) {
        for (std::size_t at = 0; at < count; ++at) {
            for (const std::string letter : {"\xA2\xCF", "\xA2\xE9", "\xA3\x43"}) {
                EXPECT_TRUE(
                    Glance(LineWith("\xA4\xA4", count, at, letter), TextEncoding::Big5).letters)
                    << count << " " << at;
            }
        }
    }
    EXPECT_FALSE(Glance(LineWith("\xA4\xA4", 9, 4, "\xA2\xCE"), TextEncoding::Big5).letters);
}

TEST(LineGlanceTest, SeesAZeroWidthCharacterAtEveryPlaceInGb18030) {
    // U+200B and U+FEFF, four bytes each.
    for (const std::string zeroWidth : {"\x81\x36\xA4\x37", "\x84\x31\x95\x33"}) {
        for (std::size_t count = 1; count <= 13; ++count) {
            for (std::size_t at = 0; at < count; ++at) {
                EXPECT_TRUE(
                    Glance(LineWith("\xD6\xD0", count, at, zeroWidth), TextEncoding::Gb18030)
                        .special)
                    << count << " " << at;
            }
        }
    }
    EXPECT_FALSE(Glance(LineWith("\xD6\xD0", 13, 0, "\xD6\xD0"), TextEncoding::Gb18030).special);
}

}  // namespace
}  // namespace quillan
