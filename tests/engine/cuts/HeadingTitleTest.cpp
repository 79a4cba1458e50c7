// The title a heading shows: without what download sites put around it,
// and cleaning a clean title changes nothing.
#include <gtest/gtest.h>

#include "Chapters.h"
#include "HeadingTitle.h"

namespace quillan {
namespace {

TEST(HeadingTitle, DropsLabelsAdsAndRunsOfWhiteSpace) {
    const struct {
        const char* heading;
        const char* title;
    } cases[] = {
        {"第十二章　在遇海月 [更多精彩，更多好书，尽在www.x.com]", "第十二章　在遇海月"},
        {"第三章 夜归 http://www.example.com/1.html", "第三章 夜归"},
        {"正文 第一章 开始", "第一章 开始"},
        {"【正文】 第二章 风起", "第二章 风起"},
        {"第五章   长夜  \u3000 漫漫", "第五章 长夜 漫漫"},
        {"  第六章 归来  ", "第六章 归来"},
        // Words of a title that only look like a label or an ad stay.
        {"正文", "正文"},
        {"正文之前", "正文之前"},
        {"第七章 一切尽在不言中", "第七章 一切尽在不言中"},
        {"第八章 (上)", "第八章 (上)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanTitle(c.heading), c.title) << c.heading;
        EXPECT_EQ(CleanTitle(CleanTitle(c.heading)), c.title) << c.heading;
    }
}

TEST(HeadingTitle, BeginsAfterThePrefixDetectionFound) {
    Heading heading;
    heading.text = "《》目录 第一回 宴桃园  [更多精彩，尽在]";
    EXPECT_EQ(HeadingTitle(heading), CleanTitle(heading.text));
    heading.titleFrom = static_cast<std::uint8_t>(heading.text.find("第"));
    EXPECT_EQ(HeadingTitle(heading), "第一回 宴桃园");
}

}  // namespace
}  // namespace quillan
