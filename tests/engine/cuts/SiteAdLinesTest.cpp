// Which lines are a site's ad, as one may stand between a heading and the
// same heading written again.
#include <gtest/gtest.h>

#include <string>

#include "SiteAdLines.h"

namespace quillan {
namespace {

TEST(SiteAdLinesTest, TakesAShortLineThatNamesADomain) {
    for (const char* line : {"最快更新无错小说阅读，请访问www.xxx.com", "www.biquge.la",
                             "本书首发ｗｗｗ．ｘｘｘ．ｃｏｍ", "笔趣阁 biquge。info 手机阅读",
                             "（m.Shu-Ge.NET）", "请记住本站域名：abc.cn."}) {
        EXPECT_TRUE(IsSiteAd(line)) << line;
    }
}

TEST(SiteAdLinesTest, LeavesProseVerseDialogueAndAdsWithoutADomain) {
    const std::string longLine =
        "网址是www.xxx.com，他说，这个网站上写着第九章的事，可是第九章还没写完，"
        "谁也没读过它的结局，他们只好等着作者在下个月写出来再说。";
    for (const std::string& line :
         {std::string("他说了。"), std::string("最快更新，请收藏本站"),
          std::string("“你去看看他的网站，叫什么来着？”"), std::string("一去二三里，烟村四五家。"),
          std::string("他花了3.5元。"), std::string("He came. Then he left."),
          std::string("v1.2.3"), std::string("a..com"), std::string(".com"), longLine}) {
        EXPECT_FALSE(IsSiteAd(line)) << line;
    }
}

}  // namespace
}  // namespace quillan
