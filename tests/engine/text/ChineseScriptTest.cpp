// The script of a Chinese text, told by its characters.
#include <gtest/gtest.h>

#include <string>

#include "ChineseScript.h"

namespace quillan {
namespace {

// A character tells only if one script alone writes it, so shared characters, other text and a tie
// all leave the verdict Unknown.
TEST(ChineseScript, MostTellingCharactersDecide) {
    struct Case {
        const char* what;
        std::string text;
        ChineseScript script;
    };
    // In the quotation case 說, 這 and 沒 already outnumber 这 and 个 by three to two, so the book's
    // own script wins.
    const Case cases[] = {
        {"simplified", "　　这个人说：“我们走吧。”", ChineseScript::Simplified},
        {"traditional", "　　這個人說：「我們走吧。」", ChineseScript::Traditional},
        {"characters both scripts write", "第一章 天地人", ChineseScript::Unknown},
        {"no Chinese", "Chapter 1\nThe end.", ChineseScript::Unknown},
        {"as many of each", "这這", ChineseScript::Unknown},
        {"a simplified quotation in a traditional book", "他說：「这个」不對，這裡沒有。",
         ChineseScript::Traditional},
        {"bytes that are no UTF-8 are passed over", "\xE9\x80\xFF\xE4这",
         ChineseScript::Simplified},
        {"a character cut short at the end", "這\xE9\x80", ChineseScript::Traditional},
        {"the last telling characters of the table", "龟别强温", ChineseScript::Simplified},
        {"and their traditional forms", "龜別強溫", ChineseScript::Traditional},
    };
    for (const Case& c : cases) {
        // Counts add up over calls to Add, so each case needs a fresh tally.
        ChineseScriptTally tally;
        tally.Add(c.text);
        EXPECT_EQ(tally.Verdict(), c.script) << c.what;
    }
}

TEST(ChineseScript, ATextCountsTheSameInAnyParts) {
    const std::string text = "這個人說，我們這裡沒有门。";
    ChineseScriptTally whole;
    whole.Add(text);
    // 裡 is in the text but not among the six: a traditional form does not count merely by being
    // one.
    EXPECT_EQ(whole.Traditional(), 6u);  // 這 個 說 們 這 沒
    EXPECT_EQ(whole.Simplified(), 1u);
    // Parts cut between characters, as a book's text is handed on.
    ChineseScriptTally parted;
    // Each character here takes three bytes, so a step of 6 never splits one; substr clips the
    // last part of the 39 bytes to 3.
    for (std::size_t at = 0; at < text.size(); at += 6) parted.Add(text.substr(at, 6));
    EXPECT_EQ(parted.Traditional(), whole.Traditional());
    EXPECT_EQ(parted.Simplified(), whole.Simplified());
}

}  // namespace
}  // namespace quillan
