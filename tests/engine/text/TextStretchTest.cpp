// A stretch in each of its forms: how many of its bytes hold a part of its
// text, at each end and at every point between, a CR LF pair counting as one
// byte of text, and what is left of it once its start is dropped.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "TextStretch.h"

namespace quillan {
namespace {

TEST(TextStretchTest, TextIsHeldByAsManyBytes) {
    const char text[] = "ab\ncd\n";
    const TextStretch stretch = TextStretch::OfText(text, 6);
    EXPECT_EQ(stretch.count, 6u);
    EXPECT_EQ(stretch.text, 6u);
    EXPECT_FALSE(stretch.crLf);
    for (std::uint32_t n = 0; n <= 6; ++n) {
        EXPECT_EQ(stretch.BytesOfFirst(n), n) << n;
        EXPECT_EQ(stretch.BytesOfAllBut(n), 6 - n) << n;
    }
}

TEST(TextStretchTest, StoredLineEndsHoldOneByteOfTextInTwo) {
    const char stored[] = "ab\r\ncd\r\n";
    const TextStretch stretch = TextStretch::OfStored(stored, 8, 6);
    EXPECT_TRUE(stretch.crLf);
    // The bytes holding the first n bytes of the text "ab\ncd\n", and all
    // of it but its last n.
    const std::vector<std::uint32_t> first = {0, 1, 2, 4, 5, 6, 8};
    const std::vector<std::uint32_t> allBut = {8, 6, 5, 4, 2, 1, 0};
    for (std::uint32_t n = 0; n <= 6; ++n) {
        EXPECT_EQ(stretch.BytesOfFirst(n), first[n]) << n;
        EXPECT_EQ(stretch.BytesOfAllBut(n), allBut[n]) << n;
    }
}

TEST(TextStretchTest, SkippingDropsTheStartOfBothCounts) {
    const char stored[] = "ab\r\ncd\r\n";
    TextStretch stretch = TextStretch::OfStored(stored, 8, 6);
    stretch.Skip(stretch.BytesOfFirst(3), 3);
    EXPECT_EQ(stretch.count, 4u);
    EXPECT_EQ(stretch.text, 3u);
    EXPECT_EQ(std::memcmp(stretch.bytes, "cd\r\n", 4), 0);
    EXPECT_EQ(stretch.BytesOfFirst(stretch.text), 4u);
    stretch.Skip(4, 3);
    EXPECT_EQ(stretch.count, 0u);
    EXPECT_EQ(stretch.text, 0u);
}

}  // namespace
}  // namespace quillan
