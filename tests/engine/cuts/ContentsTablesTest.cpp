/*
 * Checks which headings in a close run are marked as entries of a table of contents, and when that
 * can be decided at all. The tests build a deque with Headings and hand it to MarkContents or
 * FirstUndecidedTable. MarkContents writes its verdict into the headings themselves, so Contents
 * reads their flags back after the call. FirstUndecidedTable returns an index instead, and the
 * size of the deque once no table is left waiting.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ContentsTables.h"

namespace quillan {
namespace {

// Headings of the given texts; `closely` says of each whether only blank
// lines stand between it and the one before.
std::deque<Heading> Headings(const std::vector<std::pair<std::string, bool>>& lines) {
    std::deque<Heading> headings;
    std::uint64_t offset = 0;
    for (const auto& [text, closely] : lines) {
        Heading heading;
        heading.offset = offset;
        heading.text = text;
        heading.followsHeadingClosely = closely;
        headings.push_back(heading);
        // Offsets rise as 0, 100, 200 within one call and start again at 0 in the next, so the
        // headings that the last test appends both carry 0.
        offset += 100;
    }
    return headings;
}

std::vector<bool> Contents(const std::deque<Heading>& headings) {
    std::vector<bool> contents;
    for (const Heading& heading : headings) contents.push_back(heading.contents);
    return contents;
}

TEST(ContentsTables, ARunOfThreeIsATableAndItsLastLineTheFirstChapter) {
    std::deque<Heading> headings =
        Headings({{"第一章 甲", false}, {"第二章 乙", true}, {"第三章 丙", true}});
    MarkContents(headings, 0, headings.size(), true);
    EXPECT_EQ(Contents(headings), (std::vector<bool>{true, true, false}));
}

TEST(ContentsTables, ARunOfTwoIsNoTable) {
    std::deque<Heading> headings = Headings({{"第一章 甲", false}, {"第二章 乙", true}});
    MarkContents(headings, 0, headings.size(), true);
    EXPECT_EQ(Contents(headings), (std::vector<bool>{false, false}));
}

TEST(ContentsTables, TheLastEntryIsListedWhenTheHeadingsAfterSayItAgain) {
    // The fourth heading has an ideographic space where the first has an ASCII one, and it must
    // still count as the same heading said again. That repetition turns the third line from first
    // chapter into entry.
    std::deque<Heading> headings = Headings({{"第一章 甲", false},
                                             {"第二章 乙", true},
                                             {"第三章 丙", true},
                                             {"第一章　甲", false},
                                             {"第二章 乙", false}});
    MarkContents(headings, 0, headings.size(), true);
    EXPECT_EQ(Contents(headings), (std::vector<bool>{true, true, true, false, false}));
}

TEST(ContentsTables, WithoutTextAfterItEveryLineOfTheTableIsAnEntry) {
    std::deque<Heading> headings =
        Headings({{"第一章 甲", false}, {"第二章 乙", true}, {"第三章 丙", true}});
    MarkContents(headings, 0, headings.size(), false);
    EXPECT_EQ(Contents(headings), (std::vector<bool>{true, true, true}));
}

TEST(ContentsTables, ATableWaitsForTwoHeadingsAfterIt) {
    std::deque<Heading> headings =
        Headings({{"序章", false}, {"第一章 甲", false}, {"第二章 乙", true}, {"第三章 丙", true}});
    EXPECT_EQ(FirstUndecidedTable(headings, 0), 1u);
    headings.push_back(Headings({{"第一章 甲", false}}).front());
    EXPECT_EQ(FirstUndecidedTable(headings, 0), 1u);
    headings.push_back(Headings({{"第二章 乙", false}}).front());
    // The size is read after both additions, so the expected answer is 6, one past the last
    // heading.
    EXPECT_EQ(FirstUndecidedTable(headings, 0), headings.size());
}

}  // namespace
}  // namespace quillan
