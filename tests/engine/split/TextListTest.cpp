// The compact list of a split's piece names and headings: every text comes
// back as it was added, however much it shares with the one before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextList.h"

namespace quillan {
namespace {

// Texts that share all, part or none of the one before, its start or its
// end, are empty, are a start of the one before, and are long enough for
// counts of two bytes, across many whole texts to read from.
std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (int index = 0; index < 100; ++index) {
        texts.push_back("out/Story" + std::to_string(index) + " 第" + std::to_string(index) +
                        "章.txt");
        if (index % 7 == 0) texts.push_back(texts.back());
        if (index % 11 == 0) texts.push_back("");
        if (index % 13 == 0) texts.push_back(texts.back().substr(0, 5));
        if (index % 17 == 0) texts.push_back(std::string(300 + index, 'a') + "章");
    }
    // Starts and ends that the text before shares, and that overlap in it.
    for (const char* text : {"aXa", "aa", "a", "aa", "aXa", "aXXa", "章a章", "章章"}) {
        texts.push_back(text);
    }
    return texts;
}

TEST(TextList, GivesBackEveryTextAsAdded) {
    const std::vector<std::string> texts = Texts();
    TextList list;
    for (const std::string& text : texts) list.Add(text);
    ASSERT_EQ(list.Size(), texts.size());
    for (std::size_t index = 0; index < texts.size(); ++index) {
        EXPECT_EQ(list.At(index), texts[index]) << index;
    }
    EXPECT_THROW(list.At(texts.size()), std::out_of_range);
}

// The last texts removed, one of them a whole one, others come in their
// places and are told from the ones before as the first were.
TEST(TextList, TakesNewTextsAfterTheLastAreRemoved) {
    const std::vector<std::string> texts = Texts();
    TextList list;
    for (const std::string& text : texts) list.Add(text);
    for (std::size_t removed = 0; removed < 20; ++removed) list.RemoveLast();
    ASSERT_EQ(list.Size(), texts.size() - 20);
    list.Add("out/Story99 第99章 (2).txt");
    list.Add("out/Story99 第99章 (3).txt");
    for (std::size_t index = 0; index + 20 < texts.size(); ++index) {
        EXPECT_EQ(list.At(index), texts[index]) << index;
    }
    EXPECT_EQ(list.At(texts.size() - 20), "out/Story99 第99章 (2).txt");
    EXPECT_EQ(list.At(texts.size() - 19), "out/Story99 第99章 (3).txt");
    TextList emptied;
    emptied.Add("a");
    emptied.RemoveLast();
    emptied.RemoveLast();
    emptied.Add("b");
    EXPECT_EQ(emptied.Size(), 1u);
    EXPECT_EQ(emptied.At(0), "b");
}

}  // namespace
}  // namespace quillan
