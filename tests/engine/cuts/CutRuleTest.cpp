// The cut rules on their own, over text held in memory: each answers where a
// piece ends, and the split follows; the byte cut finder, fed the text in
// stretches, ends them where its rule aims.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ByteCutFinder.h"
#include "CutRule.h"

namespace quillan {
namespace {

// The pieces' ends of a text of `length` bytes, cutting it as the split
// does: from each end on, until the text is used up.
std::vector<std::uint64_t> Ends(CutRule& rule, std::uint64_t length) {
    std::vector<std::uint64_t> ends;
    for (std::uint64_t start = 0; start < length;) {
        const std::uint64_t end = rule.Aim(start);
        EXPECT_GT(end, start);
        start = std::min(end, length);
        ends.push_back(start);
    }
    return ends;
}

using Offsets = std::vector<std::uint64_t>;

// The pieces' ends that a byte cut finder of pieces of `size` bytes gives
// for `text`, fed in stretches of `stretch` bytes.
Offsets Ends(std::uint64_t size, bool bigEndian, const std::string& text, std::size_t stretch) {
    ByteCutFinder finder(std::make_unique<FixedSizeCut>(size), bigEndian);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size() && !finder.Done(); at += stretch) {
        const auto count = static_cast<std::uint32_t>(std::min(stretch, text.size() - at));
        finder.Take({bytes + at, count, count, false});
    }
    finder.Took(0);
    Offsets ends = finder.Cuts();
    ends.push_back(text.size());
    return ends;
}

TEST(CutRuleTest, FixedSizesGoOnUntilTheTextEnds) {
    struct Case {
        std::uint64_t size;
        std::size_t length;
        Offsets ends;
    };
    const Case cases[] = {
        {4, 10, {4, 8, 10}}, {5, 10, {5, 10}},     {1, 3, {1, 2, 3}},
        {100, 7, {7}},       {UINT64_MAX, 7, {7}},  // the aim saturates instead of wrapping
    };
    for (const Case& c : cases) {
        FixedSizeCut rule(c.size);
        EXPECT_EQ(Ends(rule, c.length), c.ends) << "size " << c.size << ", length " << c.length;
    }
}

TEST(CutRuleTest, EqualPartsCutAtMultiplesAndTheLastTakesTheRest) {
    struct Case {
        std::uint64_t size;
        std::uint32_t count;
        std::size_t length;
        Offsets ends;
    };
    const Case cases[] = {
        {3, 3, 10, {3, 6, 10}},
        {1, 5, 5, {1, 2, 3, 4, 5}},
        {5, 2, 11, {5, 11}},
    };
    for (const Case& c : cases) {
        EqualPartsCut rule(c.size, c.count);
        EXPECT_EQ(Ends(rule, c.length), c.ends) << "count " << c.count << ", length " << c.length;
    }
}

// UTF-16 little-endian units; 0xD83D 0xDCD6 is a surrogate pair.
std::string Units(const std::vector<std::uint16_t>& units, bool bigEndian = false) {
    std::string bytes;
    for (const std::uint16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(CutRuleTest, SurrogatePairsStayWholeInEitherByteOrder) {
    const std::uint16_t a = 0x0041, hi = 0xD83D, lo = 0xDCD6;
    struct Case {
        const char* name;
        std::vector<std::uint16_t> units;
        std::uint64_t size;  // bytes
        Offsets ends;
    };
    const Case cases[] = {
        {"no pair at the cut", {a, a, hi, lo, a}, 4, {4, 8, 10}},
        {"the pair moves to the next piece", {a, hi, lo, a, a}, 4, {2, 6, 10}},
        {"a one-unit piece takes the whole pair", {hi, lo, a, hi, lo}, 2, {4, 6, 10}},
        {"a pair that ends the text stays where it is", {a, a, a, hi}, 8, {8}},
        {"a lone high surrogate at the end is not moved", {a, hi}, 4, {4}},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases) {
            // Stretches that end inside a unit, at a pair's middle or hold it all.
            for (const std::size_t stretch : {1, 2, 3, 5, 64}) {
                EXPECT_EQ(Ends(c.size, bigEndian, Units(c.units, bigEndian), stretch), c.ends)
                    << c.name << (bigEndian ? ", big-endian" : "") << ", stretch " << stretch;
            }
        }
    }
}

// Every piece gives up at most the two bytes of a pair, and its own cut does
// not move the later ones: nothing piles up in the last piece.
TEST(CutRuleTest, ShortPiecesOfManyPairsLeaveNoShortfallForTheLastPiece) {
    std::vector<std::uint16_t> units;
    for (int i = 0; i < 3000; ++i) {
        units.insert(units.end(), {0xD83D, 0xDCD6});
        if (i % 3 == 0) units.push_back(0x4E0A);
    }
    const std::string text = Units(units);
    const Offsets ends = Ends(6, false, text, 4096);  // pieces of three units
    std::uint64_t start = 0;
    for (const std::uint64_t end : ends) {
        EXPECT_GE(end - start, 4u);
        EXPECT_LE(end - start, 6u);
        start = end;
    }
    EXPECT_EQ(ends.back(), text.size());
}

}  // namespace
}  // namespace quillan
