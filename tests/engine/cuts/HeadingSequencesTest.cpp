// Headings numbered without 第 as lines are read, and the sequences that
// take them: a form counts only as three or more lines in a row with text
// between, never as a list inside a chapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChapterHeadings.h"
#include "HeadingSequences.h"

namespace quillan {
namespace {

struct LineCase {
    std::string line;
    std::optional<SequenceFamily> family;  // nothing: no line of a sequence
    std::optional<std::uint64_t> number;
    std::string form;
    bool runsOn = false;
};

constexpr auto kArabic = SequenceFamily::Arabic;
constexpr auto kChinese = SequenceFamily::Chinese;
constexpr auto kStar = SequenceFamily::Star;

const LineCase kLines[] = {
    {"一 青衫磊落险峰行", kChinese, 1, "一 title"},
    {"五十 教单于折箭", kChinese, 50, "一 title"},
    {"一、首先", kChinese, 1, "一、title"},
    {"十二", kChinese, 12, "一"},
    {"1. 孤城", kArabic, 1, "1. title"},
    {"2．长街", kArabic, 2, "1．title"},
    {"27 title", kArabic, 27, "1 title"},
    {"1、苹果", kArabic, 1, "1、title"},
    {"001", kArabic, 1, "001"},
    {"22", kArabic, 22, "1"},
    {"  ０３　故人", kArabic, 3, "1 title"},
    {"part1 归来", kArabic, 1, "part1 title"},
    {"Part 12", kArabic, 12, "Part1"},
    {"Chapter.844", kArabic, 844, "Chapter.1"},
    {"chapter.9 end", kArabic, 9, "chapter.1 title"},
    {"☆、初见", kStar, std::nullopt, "☆、title"},
    {"（一）", kChinese, 1, "（一）"},
    {"（十二）归来", kChinese, 12, "（一）title"},
    {"(3) 孤城", kArabic, 3, "(1)title"},
    {"（三）他走了。", kChinese, 3, "（一）title", true},
    {"一、首先要把门关好。", kChinese, 1, "一、title", true},
    {"一 " + std::string(45, 'x'), kChinese, 1, "一 title", true},
    // Numbers that are no heading.
    {"2019年3月1日", std::nullopt, std::nullopt, ""},
    {"100元一斤", std::nullopt, std::nullopt, ""},
    {"3.14", std::nullopt, std::nullopt, ""},
    {"12:30 他出门了。", std::nullopt, std::nullopt, ""},
    {"一个人", std::nullopt, std::nullopt, ""},
    {"十十", std::nullopt, std::nullopt, ""},
    {"parts", std::nullopt, std::nullopt, ""},
    {"☆", std::nullopt, std::nullopt, ""},
    {"☆ ☆ ☆", std::nullopt, std::nullopt, ""},
    {"他说", std::nullopt, std::nullopt, ""},
    {"（注）", std::nullopt, std::nullopt, ""},
    {"（一二三", std::nullopt, std::nullopt, ""},
};

TEST(ReadSequenceLine, ReadsTheFormsOfHeadingsNumberedWithout第) {
    for (const LineCase& c : kLines) {
        const std::optional<SequenceLine> read = ReadSequenceLine(c.line);
        ASSERT_EQ(read.has_value(), c.family.has_value()) << c.line;
        if (!read) continue;
        EXPECT_EQ(read->family, *c.family) << c.line;
        EXPECT_EQ(read->number, c.number) << c.line;
        EXPECT_EQ(read->form, c.form) << c.line;
        EXPECT_EQ(read->runsOn, c.runsOn) << c.line;
    }
}

TEST(RunOnTitle, EndsWhereAVerseBeginsAtTheFirstSentencePunctuationOrAfterThirtyCharacters) {
    EXPECT_EQ(RunOnTitle("  第二回 孤城远行 诗曰：山雨欲来。"), "第二回 孤城远行");
    EXPECT_EQ(RunOnTitle("第五十八回潘金莲打狗伤人孟玉楼周贫磨镜诗曰：愁旋释，"),
              "第五十八回潘金莲打狗伤人孟玉楼周贫磨镜");
    EXPECT_EQ(RunOnTitle("一 长街，天色暗了。"), "一 长街");
    const std::string longer = "第三回 " + std::string(40, 'x');
    EXPECT_EQ(RunOnTitle(longer), "第三回 " + std::string(26, 'x'));
}

// Lines offered in order, each at the line number given, with prose
// between them; what each offer gave, as the lines of the headings.
std::vector<std::vector<std::uint64_t>> OfferAll(
    HeadingSequences& sequences, const std::vector<std::pair<std::uint64_t, std::string>>& lines) {
    std::vector<std::vector<std::uint64_t>> gained;
    for (const auto& [line, text] : lines) {
        std::vector<std::uint64_t> taken;
        for (const SequenceHeading& heading :
             sequences.Offer(text, {line * 100, line, false, true, 0})) {
            taken.push_back(heading.heading.line);
        }
        gained.push_back(taken);
    }
    return gained;
}

using Gains = std::vector<std::vector<std::uint64_t>>;

TEST(HeadingSequences, TakesAFormOnceFourLinesNumberChaptersInARow) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSequences sequences(pattern);
    // A list inside the first chapter, close lines, is passed over, and so
    // is a number that does not go on the count.
    const Gains gains = OfferAll(sequences, {{10, "一 风起"},
                                             {14, "一、首先"},
                                             {15, "二、其次"},
                                             {16, "三、最后"},
                                             {30, "二 云涌"},
                                             {33, "一 再说"},
                                             {50, "三 天色"},
                                             {70, "四 长夜"},
                                             {75, "1、苹果"},
                                             {90, "五 归来"},
                                             {95, "七"},
                                             {110, "六 故人"}});
    EXPECT_EQ(gains, (Gains{{}, {}, {}, {}, {}, {}, {}, {10, 30, 50, 70}, {}, {90}, {}, {110}}));
    EXPECT_FALSE(sequences.WaitsFrom().has_value());

    // A book that turns out to number its chapters with 第 takes no more.
    Heading chapter;
    chapter.kind = HeadingKind::Chapter;
    chapter.number = 1;
    chapter.text = "第一章 风起";
    sequences.Took(chapter);
    EXPECT_EQ(OfferAll(sequences, {{130, "七 故人"}}), (Gains{{}}));
}

// Sections numbered inside the chapters (一 二 三, 一、二、三、) are not the
// book's count, though three of them come before its second chapter.
TEST(HeadingSequences, SectionsInsideTheFirstChapterAreNotTheCount) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    const std::pair<const char*, const char*> kBooks[] = {{"1. 标题", ""}, {"一 标题", "、小节"}};
    const char* const kChapters[] = {"1. 标题", "2. 标题", "3. 标题", "4. 标题"};
    const char* const kChinese[] = {"一 标题", "二 标题", "三 标题", "四 标题"};
    for (const auto& [chapterForm, sectionSuffix] : kBooks) {
        HeadingSequences sequences(pattern);
        const bool arabic = std::string_view(chapterForm).starts_with("1");
        std::vector<std::pair<std::uint64_t, std::string>> lines;
        std::uint64_t line = 3;
        for (int chapter = 0; chapter < 4; ++chapter) {
            lines.push_back({line, arabic ? kChapters[chapter] : kChinese[chapter]});
            line += 2;
            for (const char* section : {"一", "二", "三"}) {
                lines.push_back({line, std::string(section) + sectionSuffix});
                line += 8;
            }
        }
        // The fourth chapter, the thirteenth line offered, takes the four.
        Gains expected(lines.size());
        expected[12] = {3, 29, 55, 81};
        EXPECT_EQ(OfferAll(sequences, lines), expected) << chapterForm;
    }
}

TEST(HeadingSequences, HoldsBackTheTextAfterALineThatMayBeginASequenceUntilItIsKnown) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSequences sequences(pattern);
    OfferAll(sequences, {{10, "1. 孤城"}});
    EXPECT_EQ(sequences.WaitsFrom(), 1000u);
    // A list: its first item waits no longer once the second follows it closely.
    OfferAll(sequences, {{20, "1、苹果"}, {21, "2、香蕉"}});
    EXPECT_EQ(sequences.WaitsFrom(), 1000u);
    // Far enough on with nothing that goes on the count, the line is given up.
    sequences.Expire(1000 + 2 * 1024 * 1024);
    EXPECT_FALSE(sequences.WaitsFrom().has_value());
}

TEST(HeadingSequences, ListsAndNumberedSectionsInAChapterOf第NAreNoSequence) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSequences sequences(pattern);
    Heading chapter;
    chapter.kind = HeadingKind::Chapter;
    chapter.number = 1;
    chapter.text = "第一章 风起";
    EXPECT_FALSE(sequences.Took(chapter).has_value());
    const Gains gains = OfferAll(sequences, {{10, "一"}, {20, "二"}, {30, "三"}, {40, "四"}});
    EXPECT_EQ(gains, (Gains{{}, {}, {}, {}}));
}

TEST(HeadingSequences, TakesAHeadingThatRunsOnWhenItsNumberFollowsTheHeadingBefore) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSequences sequences(pattern);
    const std::string poem = "诗曰：" + std::string(40, 'x');
    // The first chapter runs on: the second, one more, confirms it.
    EXPECT_EQ(OfferAll(sequences, {{1, "第一回 风起 " + poem}}), (Gains{{}}));
    Heading second;
    second.kind = HeadingKind::Chapter;
    second.number = 2;
    second.line = 20;
    second.text = "第二回 云涌";
    const std::optional<SequenceHeading> first = sequences.Took(second);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->heading.line, 1u);
    EXPECT_EQ(first->heading.text, "第一回 风起");
    // The third does at once; a fifth after it, or prose, does not.
    EXPECT_EQ(OfferAll(sequences, {{40, "第三回 天色 " + poem},
                                   {60, "第五回 长夜 " + poem},
                                   {70, "第四节比赛结束的时候，他们还落后十分。" + poem}}),
              (Gains{{40}, {}, {}}));
}

TEST(HeadingSequences, TakesHeadingsBehindTheSamePrefixOnceThreeNumberChaptersInARow) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    HeadingSequences sequences(pattern);
    const Gains gains = OfferAll(sequences, {{5, "《》目录 第一回 风起"},
                                             {6, "《书名》第二回 他说"},
                                             {20, "《》目录 第二回 云涌"},
                                             {40, "《》目录 第三回 天色"},
                                             {60, "《》目录 第四回 长夜"},
                                             {70, "（第五回 说的是…）"}});
    EXPECT_EQ(gains, (Gains{{}, {}, {}, {5, 20, 40}, {60}, {}}));
}

TEST(HeadingStyles, NamesTheStylesChosenWithTheirCounts) {
    BookChapters book;
    const auto add = [&](const std::string& text, bool contents = false) {
        Heading heading;
        heading.text = text;
        heading.contents = contents;
        book.headings.push_back(heading);
    };
    using Styles = std::vector<HeadingStyle>;
    EXPECT_EQ(HeadingStyles(book), Styles{});
    add("第一章", true);
    add("楔子");
    add("第一卷 江湖");
    for (const char* chapter : {"一 风起", "二 云涌", "三", "四 天色"}) add(chapter);
    add("番外 一");
    add("番外 二");
    add("后记");
    EXPECT_EQ(HeadingStyles(book), (Styles{{"一 title", true, 4},
                                           {"第N卷", true, 1},
                                           {"楔子", false, 1},
                                           {"番外", false, 2},
                                           {"后记", false, 1}}));

    book.headings.clear();
    for (const char* chapter : {"第一回 风起", "第二回 云涌", "二十四回", "【第四回】"})
        add(chapter);
    add("《》目录 第五回 天色");
    EXPECT_EQ(HeadingStyles(book), (Styles{{"第N回", true, 4}, {"《》目录 第N回", true, 1}}));
}

}  // namespace
}  // namespace quillan
