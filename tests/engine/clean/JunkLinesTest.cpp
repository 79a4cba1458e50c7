// The lines the cleaning rules take for junk, and the prose beside them
// that they must leave: a rule that takes too much deletes a book's text.
#include <gtest/gtest.h>

#include <string>

#include "JunkLines.h"

namespace quillan {
namespace {

struct JunkCase {
    std::u32string line;
    bool onlyALink;
    bool adLine;  // a domain and a slogan both
};

const JunkCase kLines[] = {
    {U"www.biquge.com", true, false},
    {U"  http://m.example.net/book/123.html  ", true, false},
    {U"【www.xbiquge.la】", true, false},
    {U"（ｗｗｗ．ｂｉｑｕｇｅ．ｃｏｍ）", true, false},
    {U"biquge.cc/12/345/", true, false},
    {U"最快更新无弹窗，记住网址：ｗｗｗ．ｂｉｑｕｇｅ．ｃｏｍ", false, true},
    {U"请收藏本站：www.x.com 手机阅读", false, true},
    {U"一秒记住【笔趣阁 www.biquge.la】，精彩小说无弹窗免费阅读！", false, true},
    // Prose that holds a slogan's words, but no domain.
    {U"他只用了一秒记住了那张脸。", false, false},
    {U"他说：“请收藏好这本书。”", false, false},
    {U"本站的人都走了，尽在不言中。", false, false},
    // A domain in prose, or a word that only ends like one.
    {U"他打开了google.com，却什么也没有找到。", false, false},
    {U"Mr.Smith说完就走了。", false, false},
    {U"version 1.5 is out", false, false},
    {U"第十二章 在遇海月", false, false},
};

TEST(JunkLines, TellsLinksAndAdsFromProse) {
    for (const JunkCase& c : kLines) {
        const std::u32string& line = c.line;
        const std::string shown(line.begin(), line.end());  // for the message only
        EXPECT_EQ(IsOnlyALink(line), c.onlyALink) << ::testing::PrintToString(shown);
        EXPECT_EQ(HoldsADomain(line) && HoldsASlogan(line) && line.size() <= kLongestAdLine,
                  c.adLine)
            << ::testing::PrintToString(shown);
    }
}

TEST(JunkLines, KnowsWhiteSpaceZeroWidthAndSentenceEnds) {
    for (const char32_t space : {U' ', U'\t', U'\u00A0', U'\u3000', U'\u2003'}) {
        EXPECT_TRUE(IsWhiteSpace(space)) << static_cast<std::uint32_t>(space);
    }
    for (const char32_t shown : {U'a', U'长', U'，', U'\u200B'}) {
        EXPECT_FALSE(IsWhiteSpace(shown)) << static_cast<std::uint32_t>(shown);
    }
    for (const char32_t hidden : {U'\u200B', U'\u200C', U'\u200D', U'\u2060', U'\uFEFF'}) {
        EXPECT_TRUE(IsZeroWidth(hidden)) << static_cast<std::uint32_t>(hidden);
    }
    for (const char32_t end : {U'。', U'！', U'？', U'”', U'」', U'…'})
        EXPECT_TRUE(EndsASentence(end));
    for (const char32_t on : {U'，', U'、', U'的', U'a'}) EXPECT_FALSE(EndsASentence(on));
}

}  // namespace
}  // namespace quillan
