/*
 * Checks how a line of a book is judged a chapter heading, by the built-in rules or by a regular
 * expression the user gives, and how Chinese and Arabic numerals become numbers. Most tests build
 * a HeadingPattern and ask it about one line at a time; those on custom patterns also search a run
 * of lines in one call and expect the same heading. The tests share no state, and the larger ones
 * walk a table of cases, naming the failing case in their output. A pattern that does not compile,
 * and a search that reaches a limit, are told apart from a plain lack of headings.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ChapterHeadings.h"
#include "PieceName.h"

namespace quillan {
namespace {

using ::testing::HasSubstr;

// The count is of copies, not bytes: "长" repeated 37 times is 37 characters but 111 bytes of
// UTF-8. The length tests below depend on that difference. A count of zero gives an empty string.
std::string Repeated(std::string_view text, std::size_t count) {
    std::string repeated;
    for (std::size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
}

struct HeadingCase {
    std::string line;
    std::optional<HeadingKind> kind;  // nothing: no heading
    // Nothing for a keyword heading, even where its line holds a number: "番外 第1章 初见" is expected
    // as a keyword with no number.
    std::optional<std::uint64_t> number;
    std::string title;  // of a heading, for its file name
};

constexpr auto kChapter = HeadingKind::Chapter;
constexpr auto kVolume = HeadingKind::Volume;
constexpr auto kKeyword = HeadingKind::Keyword;
// One name can fill both the kind and the number column, because std::nullopt converts to an empty
// optional of either type.
constexpr std::nullopt_t kNone = std::nullopt;

// Neighbouring rows often mark the two sides of one rule, so change them together. Four spaces
// before 第4章 still leave a heading, while five before 第一章 do not; "第一卷" is a volume, while "第一卷轴"
// runs on into another word and is nothing. The last row has 3 + 38 = 41 characters, one more than
// a heading may have.
const HeadingCase kHeadings[] = {
    // 第N + a chapter unit, a title after it or none.
    {"第一章", kChapter, 1, "第一章"},
    {"  第十二章 风起云涌  ", kChapter, 12, "第十二章 风起云涌"},
    {"第一章风起", kChapter, 1, "第一章风起"},
    {"第3章 What? Yes/No", kChapter, 3, "第3章 What_ Yes_No"},
    {"第１２章：全角数字", kChapter, 12, "第１２章：全角数字"},
    {"第一百零五回 大闹天宫", kChapter, 105, "第一百零五回 大闹天宫"},
    {"第两千零一十节", kChapter, 2010, "第两千零一十节"},
    {"第二十话 夜", kChapter, 20, "第二十话 夜"},
    {"第一〇五篇", kChapter, 105, "第一〇五篇"},
    {"第壹佰贰拾叁章 大写", kChapter, 123, "第壹佰贰拾叁章 大写"},
    {"\u3000\u3000第十万章", kChapter, 100000, "第十万章"},
    {"    第4章", kChapter, 4, "第4章"},
    {"【第一章】初入江湖", kChapter, 1, "【第一章】初入江湖"},
    {"## 第五章 归来", kChapter, 5, "## 第五章 归来"},
    {"#第6章", kChapter, 6, "#第6章"},
    // 第N + a volume unit, then a separator, a closing bracket or the end.
    {"第一卷", kVolume, 1, "第一卷"},
    {"第二部 风云", kVolume, 2, "第二部 风云"},
    {"第三集：决战", kVolume, 3, "第三集：决战"},
    {"第四册、终", kVolume, 4, "第四册、终"},
    {"第12卷:完", kVolume, 12, "第12卷_完"},
    {"「第五卷」", kVolume, 5, "「第五卷」"},
    {"〖第六部〗新生", kVolume, 6, "〖第六部〗新生"},
    // Keywords, alone or with a separator and a title.
    {"序章", kKeyword, kNone, "序章"},
    {"序言：缘起", kKeyword, kNone, "序言：缘起"},
    {"序", kKeyword, kNone, "序"},
    {"楔子 往事", kKeyword, kNone, "楔子 往事"},
    {"引子\u3000雨夜", kKeyword, kNone, "引子\u3000雨夜"},
    {"前言", kKeyword, kNone, "前言"},
    // The label 正文 before a chapter's heading is no part of its title.
    {"正文 第一章 开始", kKeyword, kNone, "第一章 开始"},
    {"尾声、再会", kKeyword, kNone, "尾声、再会"},
    {"『后记』 致谢", kKeyword, kNone, "『后记』 致谢"},
    {"终章", kKeyword, kNone, "终章"},
    {"大结局", kKeyword, kNone, "大结局"},
    {"【番外】", kKeyword, kNone, "【番外】"},
    {"番外篇", kKeyword, kNone, "番外篇"},
    {"番外一 重逢", kKeyword, kNone, "番外一 重逢"},
    {"番外12", kKeyword, kNone, "番外12"},
    {"番外 第1章 初见", kKeyword, kNone, "番外 第1章 初见"},
    {"完本感言", kKeyword, kNone, "完本感言"},
    {"上架感言", kKeyword, kNone, "上架感言"},
    {"卷末感言：完结撒花...", kKeyword, kNone, "卷末感言：完结撒花"},
    // English chapters, Arabic or Roman.
    {"Chapter 12", kChapter, 12, "Chapter 12"},
    {"CHAPTER XII", kChapter, 12, "CHAPTER XII"},
    {"Ch. 12", kChapter, 12, "Ch. 12"},
    {"Chapter 3: The Storm", kChapter, 3, "Chapter 3_ The Storm"},
    {"chapter iv - Return", kChapter, 4, "chapter iv - Return"},
    {"CHAPTER XL—Home", kChapter, 40, "CHAPTER XL—Home"},
    {"Chapter 7.", kChapter, 7, "Chapter 7"},
    // Zero written 〇, ○ or 零; traditional units, numerals and keywords.
    {"第一○回 宴桃园", kChapter, 10, "第一○回 宴桃园"},
    {"第二○回", kChapter, 20, "第二○回"},
    {"第一○○回 终", kChapter, 100, "第一○○回 终"},
    {"第一百零一章", kChapter, 101, "第一百零一章"},
    {"第一節 開始", kChapter, 1, "第一節 開始"},
    {"第二話", kChapter, 2, "第二話"},
    {"第一冊", kVolume, 1, "第一冊"},
    {"第貳章", kChapter, 2, "第貳章"},
    {"第參章 山", kChapter, 3, "第參章 山"},
    {"第陸章", kChapter, 6, "第陸章"},
    {"第兩百章", kChapter, 200, "第兩百章"},
    {"第壹萬章", kChapter, 10000, "第壹萬章"},
    {"第一萬章", kChapter, 10000, "第一萬章"},
    {"後記", kKeyword, kNone, "後記"},
    {"尾聲 再會", kKeyword, kNone, "尾聲 再會"},
    {"終章", kKeyword, kNone, "終章"},
    {"大結局", kKeyword, kNone, "大結局"},
    // Spaces inside, and a count with its unit but no 第.
    {"第 1 章", kChapter, 1, "第 1 章"},
    {"第 十二 章 风起", kChapter, 12, "第 十二 章 风起"},
    {"第\u3000三\u3000卷", kVolume, 3, "第\u3000三\u3000卷"},
    {"二十四章", kChapter, 24, "二十四章"},
    {"12章 风起", kChapter, 12, "12章 风起"},
    {"　　一百零八回：英雄排座次", kChapter, 108, "一百零八回：英雄排座次"},
    {"五章风起", kChapter, 5, "五章风起"},
    // After the number: a separator, or a title run on without sentence
    // punctuation.
    {"第一章．风起", kChapter, 1, "第一章．风起"},
    {"第一章.风起", kChapter, 1, "第一章.风起"},
    {"第三节 比赛结束的时候，他笑了", kChapter, 3, "第三节 比赛结束的时候，他笑了"},
    {"【尾声】", kKeyword, kNone, "【尾声】"},
    {"【尾声】再会", kKeyword, kNone, "【尾声】再会"},
    {"正文", kKeyword, kNone, "正文"},
    {"〖正文〗第一章", kKeyword, kNone, "〖正文〗第一章"},
    // Not headings.
    {"第三节比赛结束的时候，他投进了最后一个球。", kNone, kNone, ""},
    {"第一章写完了。", kNone, kNone, ""},
    {"【尾声】冤家下得忒薄幸，割舍的将人孤另。", kNone, kNone, ""},
    {"〖正文〗", kNone, kNone, ""},
    {"【正文】　", kNone, kNone, ""},
    {"一回生，二回熟。", kNone, kNone, ""},
    {"三回合过后", kNone, kNone, ""},
    {"一回要个束个一链砾世噶国有溘箧撅斧来中祷在饯中罐訾独畦也", kNone, kNone, ""},
    {"十二章风起云涌风起云涌风起云涌风起云", kChapter, 12, "十二章风起云涌风起云涌风起云涌风起云"},
    {"三章节", kNone, kNone, ""},
    {"十二章程", kNone, kNone, ""},
    {"一个人走了", kNone, kNone, ""},
    {"2023年", kNone, kNone, ""},
    {"第 一 次", kNone, kNone, ""},
    {"第一節課", kNone, kNone, ""},
    {"第一回來", kNone, kNone, ""},
    {"第一○○○○○○○○○○○○○○○○○○○○○章", kNone, kNone, ""},
    {"第一次见面", kNone, kNone, ""},
    {"第二天早上", kNone, kNone, ""},
    {"第一节课", kNone, kNone, ""},
    {"第一部分", kNone, kNone, ""},
    {"第一集合", kNone, kNone, ""},
    {"第一卷轴", kNone, kNone, ""},
    {"第一回合", kNone, kNone, ""},
    {"第一回来", kNone, kNone, ""},
    {"第一场比赛", kNone, kNone, ""},
    {"第三者", kNone, kNone, ""},
    {"第章", kNone, kNone, ""},
    {"第十十章", kNone, kNone, ""},
    {"第一部」", kNone, kNone, ""},
    {"他说第一章写得不好", kNone, kNone, ""},
    {"     第一章", kNone, kNone, ""},
    {"正文完", kNone, kNone, ""},
    {"序幕", kNone, kNone, ""},
    {"前言不搭后语", kNone, kNone, ""},
    {"番外十分精彩", kNone, kNone, ""},
    {"Chapters 1", kNone, kNone, ""},
    {"Chapter civil war", kNone, kNone, ""},
    {"Chapter", kNone, kNone, ""},
    {"第一章 \xFF", kNone, kNone, ""},
    {"", kNone, kNone, ""},
    {"第一章" + Repeated("长", 38), kNone, kNone, ""},
};

TEST(ChapterHeadings, TheBuiltInRulesKnowHeadingsAndTheirTitles) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    for (const HeadingCase& c : kHeadings) {
        const std::optional<HeadingMatch> match = pattern.Match(c.line);
        EXPECT_EQ(match.has_value(), c.kind.has_value()) << c.line;
        // Both optionals are dereferenced below, so a row where either is empty must end here. The
        // check above has already recorded a mismatch, and the remaining rows still run. The title
        // of a row that is no heading is therefore never compared.
        if (!match || !c.kind) continue;
        EXPECT_EQ(match->kind, *c.kind) << c.line;
        // Two optionals are compared, so a keyword passes only if the match has no number at all;
        // a number of 0 would fail.
        EXPECT_EQ(match->number, c.number) << c.line;
        // The function gets the raw line, not the match, so it has to drop the indent and replace
        // characters itself: "Chapter 3: The Storm" becomes "Chapter 3_ The Storm", and "Chapter
        // 7." loses its final dot.
        EXPECT_EQ(TitleForFileName(c.line), c.title) << c.line;
    }
}

TEST(ChapterHeadings, ALineOfMoreThanFortyCharactersIsNoHeading) {
    const HeadingPattern pattern = HeadingPattern::BuiltIn();
    // 3 + 37 = 40 characters, the longest line still taken. In UTF-8 it has 120 bytes, so a limit
    // counted in bytes would fail here.
    const std::string forty = "第一章" + Repeated("长", 37);
    const std::string fortyOne = forty + "长";
    // 6 + 40 = 46 characters, too long as well, but prose that would be no heading at any length.
    // It shows that RejectedOnlyForLength answers true only if length is the sole obstacle.
    const std::string paragraph = "他走了很久。" + Repeated("长", 40);

    EXPECT_TRUE(pattern.Match(forty));
    EXPECT_FALSE(pattern.RejectedOnlyForLength(forty));
    // Neither the indent nor trailing white space counts.
    EXPECT_TRUE(pattern.Match(forty + "  \t\u3000"));
    // Indents of one, four, two and four white characters, none deeper than the built-in rules
    // allow, so that only the 40 characters after the indent decide the outcome.
    for (const char* indent : {" ", "    ", "\u3000\u3000", "\t\u3000 \u3000"}) {
        EXPECT_TRUE(pattern.Match(indent + forty)) << indent;
        EXPECT_FALSE(pattern.RejectedOnlyForLength(indent + forty)) << indent;
        EXPECT_FALSE(pattern.Match(indent + fortyOne)) << indent;
        EXPECT_TRUE(pattern.RejectedOnlyForLength(indent + fortyOne)) << indent;
    }

    EXPECT_FALSE(pattern.Match(fortyOne));
    EXPECT_TRUE(pattern.RejectedOnlyForLength(fortyOne));
    EXPECT_FALSE(pattern.RejectedOnlyForLength(paragraph));
}

TEST(ChapterHeadings, ACustomPatternFindsChaptersAnywhereInALine) {
    // The ^ binds to the first alternative only: 第…幕 must begin the line, while 【…】 may stand
    // anywhere in it.
    auto compiled = HeadingPattern::Custom("^第.+幕|【.+】");
    ASSERT_TRUE(std::holds_alternative<HeadingPattern>(compiled));
    // The assertion above must come first, since std::get throws if the variant holds the error
    // instead. The pattern is moved out, so the variant is not to be used afterwards.
    const HeadingPattern pattern = std::move(std::get<HeadingPattern>(compiled));

    const std::optional<HeadingMatch> act = pattern.Match("第三幕 夜");
    ASSERT_TRUE(act);
    EXPECT_EQ(act->kind, HeadingKind::Chapter);
    // A custom pattern reports a chapter without a number, although 三 stands in the line.
    EXPECT_EQ(act->number, std::nullopt);
    // 3 + 40 + 4 = 47 characters: the limit of forty belongs to the built-in rules and does not
    // hold for a custom pattern.
    EXPECT_TRUE(pattern.Match("她说：" + Repeated("长", 40) + "【重要】"));
    EXPECT_FALSE(pattern.RejectedOnlyForLength("她说：" + Repeated("长", 40) + "【重要】"));
    // A custom pattern replaces the built-in rules rather than adding to them, so headings they
    // would take are refused here and in the next check.
    EXPECT_FALSE(pattern.Match("第三章"));
    EXPECT_FALSE(pattern.Match("序章"));
    // The byte FF never occurs in UTF-8. A line holding it gets no match, though the brackets
    // around it fit the pattern.
    EXPECT_FALSE(pattern.Match("【重要\xFF】"));
}

// Compiles a pattern that a test expects to be valid. GoogleTest's ASSERT macros need a function
// returning void, so an error is recorded with ADD_FAILURE and the built-in rules are returned to
// give the caller something to go on with.
HeadingPattern CustomPattern(std::string_view text) {
    auto compiled = HeadingPattern::Custom(text);
    if (const auto* error = std::get_if<PatternError>(&compiled)) {
        ADD_FAILURE() << text << ": " << error->message << " at offset " << error->offset;
        return HeadingPattern::BuiltIn();
    }
    // std::get gives an lvalue reference here, so without std::move the return would ask for a
    // copy.
    return std::move(std::get<HeadingPattern>(compiled));
}

// Patterns users write for Chinese books: \S, \s, \w and . take Chinese
// characters and U+3000, and a group is no obstacle, whether a line is
// matched alone or searched for among many.
TEST(ChapterHeadings, ACustomPatternTakesChineseTextAsUnicodeDoes) {
    struct Case {
        const char* pattern;
        const char* heading;  // a line it takes
        const char* text;     // a line it does not
    };
    const Case cases[] = {
        {"^第\\S+章", "第十二章 风起", "第十二 章"},
        {"^\\s*第.+回", "\u3000\u3000第一回 宴桃园", "他说第一回"},
        {"^(第.+章)", "第一章 山雨欲来", "　第一章"},
        {"^[一二三四五六七八九十]+、", "十二、风起", "十二，风起"},
        {"^\\w+章$", "第一章", "第一章。"},
    };
    for (const Case& c : cases) {
        const HeadingPattern pattern = CustomPattern(c.pattern);
        // Stops the test before FindAcrossLines is called on a pattern that says it cannot be
        // searched that way.
        ASSERT_TRUE(pattern.SearchesAcrossLines()) << c.pattern;
        EXPECT_TRUE(pattern.Match(c.heading)) << c.pattern;
        EXPECT_FALSE(pattern.Match(c.text)) << c.pattern;
        // The line end matters to a pattern with $: in "第一章\r\n" the CR would stand between 章 and
        // the end of the line if only LF counted as one.
        for (const LineEnd lineEnd : {LineEnd::Lf, LineEnd::CrLf}) {
            const std::string end = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
            // The heading's line starts at before.size(). In the first case with LF that is 9 + 1
            // + 13 + 1 = 24, and the lower bound below is 24 - 13 - 1 = 10, the start of the line
            // that must not match.
            const std::string before = std::string("正文。") + end + c.text + end;
            const std::string lines = before + c.heading + end + c.text;
            const LinesMatch found = pattern.FindAcrossLines(lines, 0, lineEnd);
            ASSERT_TRUE(found.at.has_value()) << c.pattern;
            EXPECT_FALSE(found.limitReached);
            // The match lies in the heading's line (\s* may begin it sooner).
            EXPECT_LE(*found.at, before.size()) << c.pattern;
            EXPECT_GE(*found.at, before.size() - std::string_view(c.text).size() - end.size())
                << c.pattern;
        }
    }
}

// A line, or a run of lines, on which PCRE2 reaches a limit gets no answer,
// and says so, rather than passing for a line that is no heading.
TEST(ChapterHeadings, APatternThatReachesALimitSaysSo) {
    // The nested repeats can divide a run of n letters in 2^(n-1) ways, and all are tried when no
    // digit follows. Thirty letters give 2^29 ways, far beyond the 1000 steps that the pattern's
    // own prefix allows.
    const HeadingPattern limited = CustomPattern("(*LIMIT_MATCH=1000)^(\\w+\\s?)+\\d");
    const LineMatch gaveUp = limited.MatchLine(Repeated("a", 30));
    EXPECT_FALSE(gaveUp.heading);
    EXPECT_TRUE(gaveUp.limitReached);
    // Few steps are needed here: \w+ first takes the whole line, then gives characters back until
    // \d can take the 1.
    const LineMatch heading = limited.MatchLine("第1章");
    EXPECT_TRUE(heading.heading);
    EXPECT_FALSE(heading.limitReached);
    const LineMatch none = limited.MatchLine("");
    EXPECT_FALSE(none.heading || none.limitReached);

    // Lines that each take a few steps, and many steps together.
    const HeadingPattern costly = CustomPattern("^(\\w+\\s?)+\\d");
    ASSERT_TRUE(costly.SearchesAcrossLines());
    const LinesMatch found =
        costly.FindAcrossLines(Repeated("aaaaaa\n", 100) + "aaaaaa", 0, LineEnd::Lf);
    EXPECT_TRUE(found.limitReached);
    // An empty position together with limitReached means that the run is undecided, not that it
    // holds no heading; a caller has to look at both.
    EXPECT_FALSE(found.at);
    // The same line matched alone stays within the limit, so going back to single lines can still
    // settle such a run.
    EXPECT_FALSE(costly.MatchLine("aaaaaa").limitReached);
}

TEST(ChapterHeadings, ACustomPatternThatDoesNotCompileTellsWhere) {
    // The group is never closed, so the error is placed at the end of the pattern: 3 + 1 + 3 = 7
    // bytes.
    const auto compiled = HeadingPattern::Custom("第(章");
    ASSERT_TRUE(std::holds_alternative<PatternError>(compiled));
    // The offset counts bytes: 第 is three.
    EXPECT_EQ(std::get<PatternError>(compiled).offset, 7u);
    EXPECT_THAT(std::get<PatternError>(compiled).message, HasSubstr("parenthesis"));
}

TEST(ChapterHeadings, ReadsChineseAndArabicNumerals) {
    struct Case {
        std::string numeral;
        std::optional<std::uint64_t> value;
    };
    // A digit after a unit counts the next lower unit, so 一百五 is 150 and 三万五 is 35000, unless 零
    // stands between: 一万零五 is 10005. Digits without units are read by place, as in 一〇五. Text that
    // is not a numeral to its very end gives nothing, as do 十十, the mixed 1十 and a value one above
    // the largest 64-bit number.
    const Case cases[] = {
        {"十二", 12},
        {"二十", 20},
        {"十", 10},
        {"一百零五", 105},
        {"两千零一十", 2010},
        {"一百五", 150},
        {"一〇五", 105},
        {"二零二三", 2023},
        {"零", 0},
        {"十万", 100000},
        {"三万五", 35000},
        {"一万零五", 10005},
        {"九千九百九十九万九千九百九十九", 99999999},
        {"壹佰贰拾叁", 123},
        {"一○○", 100},
        {"二○", 20},
        {"一百零一", 101},
        {"貳參陸", 236},
        {"兩萬", 20000},
        {"壹萬零伍", 10005},
        {"仟", std::nullopt},
        {"123", 123},
        {"０７", 7},
        {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
        {"18446744073709551616", std::nullopt},
        {"十十", std::nullopt},
        {"一二十", std::nullopt},
        {"一百零", std::nullopt},
        {"零十", std::nullopt},
        {"一万万", std::nullopt},
        {"万", std::nullopt},
        {"1十", std::nullopt},
        {"十二章", std::nullopt},
        {"", std::nullopt},
    };
    // Comparing optionals keeps 零, whose value is 0, apart from text that is no numeral.
    for (const Case& c : cases) EXPECT_EQ(NumeralValue(c.numeral), c.value) << c.numeral;
}

}  // namespace
}  // namespace quillan
