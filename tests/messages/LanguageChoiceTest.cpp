// The language asked for by a locale's environment, a locale name or a
// Windows language id.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LanguageChoice.h"

namespace quillan {
namespace {

using Environment = std::map<std::string, std::string>;

// The lookup is a map instead of the process's environment, so the result does not depend on the
// locale of the machine that runs the test.
Language Chosen(const Environment& environment) {
    return LanguageFromEnvironment([&](const char* name) -> std::optional<std::string> {
        const auto found = environment.find(name);
        // A variable that is not set gives nullopt, one set to nothing an empty string. The two
        // must stay apart here, or the case of the empty LC_ALL would test nothing of its own.
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

TEST(LanguageChoice, ReadsTheEnvironmentAsGettextDoes) {
    struct Case {
        const char* name;
        Environment environment;
        Language language;
    };
    // The locale comes from the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
    // LANGUAGE goes before it, but only where there is a locale other than C or POSIX; C.UTF-8
    // does not count as C here. In "fr:zh_TW:zh_CN" the unknown fr is passed over and zh_TW taken,
    // while in "en:zh_CN" English is a known language and ends the search. A list that yields
    // nothing falls back to the locale.
    const Case cases[] = {
        {"nothing set", {}, Language::English},
        {"the C locale", {{"LANG", "C"}}, Language::English},
        {"C.UTF-8", {{"LANG", "C.UTF-8"}}, Language::English},
        {"a Simplified locale", {{"LANG", "zh_CN.UTF-8"}}, Language::SimplifiedChinese},
        {"a Taiwanese locale", {{"LANG", "zh_TW.UTF-8"}}, Language::TraditionalChinese},
        {"Hong Kong, Big5-HKSCS", {{"LANG", "zh_HK.BIG5-HKSCS"}}, Language::TraditionalChinese},
        {"Singapore", {{"LANG", "zh_SG.GBK"}}, Language::SimplifiedChinese},
        {"a language without a catalogue", {{"LANG", "fr_FR.UTF-8"}}, Language::English},
        {"LC_MESSAGES over LANG",
         {{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}},
         Language::TraditionalChinese},
        {"LC_ALL over LC_MESSAGES",
         {{"LC_ALL", "zh_CN.UTF-8"}, {"LC_MESSAGES", "zh_TW.UTF-8"}},
         Language::SimplifiedChinese},
        {"an empty LC_ALL counts as unset",
         {{"LC_ALL", ""}, {"LANG", "zh_TW.UTF-8"}},
         Language::TraditionalChinese},
        {"LANGUAGE over the locale",
         {{"LANGUAGE", "zh_CN"}, {"LANG", "zh_TW.UTF-8"}},
         Language::SimplifiedChinese},
        {"LANGUAGE with C.UTF-8",
         {{"LANGUAGE", "zh_CN"}, {"LANG", "C.UTF-8"}},
         Language::SimplifiedChinese},
        {"LANGUAGE ignored in the C locale",
         {{"LANGUAGE", "zh_CN"}, {"LANG", "C"}},
         Language::English},
        {"LANGUAGE ignored in the POSIX locale",
         {{"LANGUAGE", "zh_TW"}, {"LC_ALL", "POSIX"}},
         Language::English},
        {"LANGUAGE ignored without a locale", {{"LANGUAGE", "zh_CN"}}, Language::English},
        {"the first known language of the list",
         {{"LANGUAGE", "fr:zh_TW:zh_CN"}, {"LANG", "en_US.UTF-8"}},
         Language::TraditionalChinese},
        {"English first in the list",
         {{"LANGUAGE", "en:zh_CN"}, {"LANG", "zh_CN.UTF-8"}},
         Language::English},
        {"a list of unknown languages gives the locale's",
         {{"LANGUAGE", "fr:de"}, {"LANG", "zh_TW.UTF-8"}},
         Language::TraditionalChinese},
        {"an empty list gives the locale's",
         {{"LANGUAGE", ":"}, {"LANG", "zh_CN.UTF-8"}},
         Language::SimplifiedChinese},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it.
    for (const Case& c : cases) EXPECT_EQ(Chosen(c.environment), c.language) << c.name;
}

TEST(LanguageChoice, TellsTheLanguageOfALocaleName) {
    // An unknown language is nullopt and not English, and that difference lets a LANGUAGE list go
    // on to its next name. Case does not matter, hyphen and underscore are alike, and what follows
    // a dot or an at sign is dropped, so ".UTF-8" names no language. The language must match
    // whole: "zhx" is not Chinese. A bare "zh" is Simplified; the region or the script decides the
    // rest.
    const std::pair<const char*, std::optional<Language>> cases[] = {
        {"zh", Language::SimplifiedChinese},
        {"zh_CN", Language::SimplifiedChinese},
        {"zh-CN", Language::SimplifiedChinese},
        {"zh_Hans", Language::SimplifiedChinese},
        {"ZH_tw.utf8", Language::TraditionalChinese},
        {"zh-TW", Language::TraditionalChinese},
        {"zh_MO", Language::TraditionalChinese},
        {"zh_Hant_HK", Language::TraditionalChinese},
        {"zh_CN@pinyin", Language::SimplifiedChinese},
        {"en_GB.UTF-8", Language::English},
        {"C", Language::English},
        {"POSIX", Language::English},
        {"ja_JP.UTF-8", std::nullopt},
        {"zhx", std::nullopt},
        {"", std::nullopt},
        {".UTF-8", std::nullopt},
    };
    for (const auto& [name, language] : cases) EXPECT_EQ(LanguageOfLocale(name), language) << name;
}

TEST(LanguageChoice, TellsTheLanguageOfAWindowsLanguageId) {
    // The low ten bits of an id are the language and the bits above them the region or script.
    // 0x0804 and 0x0404 share the language 0x04 and differ only above it, so the whole id has to
    // be looked at to tell Simplified from Traditional. Unlike a locale name, an id always gives a
    // language: one without a catalogue, or zero, is English.
    const std::pair<std::uint16_t, Language> cases[] = {
        {0x0804, Language::SimplifiedChinese},   // zh-CN
        {0x1004, Language::SimplifiedChinese},   // zh-SG
        {0x0004, Language::SimplifiedChinese},   // zh-Hans
        {0x0404, Language::TraditionalChinese},  // zh-TW
        {0x0C04, Language::TraditionalChinese},  // zh-HK
        {0x1404, Language::TraditionalChinese},  // zh-MO
        {0x7C04, Language::TraditionalChinese},  // zh-Hant
        {0x0409, Language::English},             // en-US
        {0x0411, Language::English},             // ja-JP: no catalogue
        {0x0000, Language::English},
    };
    for (const auto& [id, language] : cases) {
        // The id is printed in hex, as the table writes it.
        EXPECT_EQ(LanguageFromWindowsLanguageId(id), language) << std::hex << id;
    }
}

TEST(LanguageChoice, NamesTheCatalogueOfEachLanguage) {
    // The names are those of the folders that hold the built catalogues, so a change here must go
    // with a change of the folders.
    EXPECT_EQ(CatalogueName(Language::SimplifiedChinese), "zh_CN");
    EXPECT_EQ(CatalogueName(Language::TraditionalChinese), "zh_TW");
    // The program's texts are English already, so there is no catalogue to name.
    EXPECT_EQ(CatalogueName(Language::English), "");
}

}  // namespace
}  // namespace quillan
