/*
 * Checks that settings survive being written as text and as a file, and that bad input falls back
 * to the defaults. Text goes through SettingsText and ReadSettings, files through SaveSettings and
 * LoadSettings under a folder the test gives. Loading reports no error of its own: a missing,
 * blocked or damaged file shows only as default values, while a failed save is told by its result.
 * Most tests compare whole Settings values, so a field that is lost or wrongly set fails them.
 */
#include <gtest/gtest.h>

#include "Settings.h"
#include "TempFolder.h"

namespace quillan::model {
namespace {

using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

// Every kept choice away from its default.
Settings Changed() {
    Settings settings;
    ReaderChoices& choices = settings.choices;
    choices.kind = OutputKind::Epub;
    // Filled by position. 4194303 is the largest size that is read back; the range case below has
    // 4194304 refused.
    choices.txt = {TxtCut::EqualParts,    4194303, 7, 12, CutPlace::Characters, PieceNaming::Index,
                   PieceEncoding::Gb18030};
    // The title and the cover are left alone here, since they are not kept and the round trip
    // would not give them back.
    choices.epub.wholeBook = false;
    choices.epub.chaptersEach = 3;
    // The value holds an equals sign, as the removal pattern does, so reading has to split a line
    // at its first one only.
    choices.epub.author = "某人 = 作者";
    choices.epub.language = "zh-TW";
    choices.output.folder = L"/书/out";
    choices.conversion = ChineseConfig::S2twp;
    choices.cleaning = {true, true, true, true, true, true, true, "^广告.*=$"};
    settings.openFolder = L"/书";
    return settings;
}

TEST(Settings, DefaultsSuitAReader) {
    const ReaderChoices& choices = DefaultSettings().choices;
    EXPECT_EQ(choices.kind, OutputKind::Txt);
    EXPECT_EQ(choices.txt.cut, TxtCut::ChaptersUnderSize);
    EXPECT_EQ(choices.txt.sizeKilobytes, 500);
    EXPECT_EQ(choices.txt.place, CutPlace::Lines);
    EXPECT_EQ(choices.txt.naming, PieceNaming::Title);
    EXPECT_EQ(choices.txt.encoding, PieceEncoding::Utf8);
    EXPECT_FALSE(choices.output.folder);
    EXPECT_FALSE(choices.conversion);
    EXPECT_FALSE(choices.cleaning.Any());
}

TEST(Settings, TheTextGivesBackWhatWasKept) {
    for (const Settings& settings : {DefaultSettings(), Changed()}) {
        EXPECT_EQ(ReadSettings(SettingsText(settings)), settings);
    }
    // A book's own title and cover are not kept.
    Settings titled = Changed();
    titled.choices.epub.title = "风起";
    titled.choices.epub.coverPath = L"cover.png";
    // Compared with Changed(), not with `titled`: all but the title and the cover comes back.
    EXPECT_EQ(ReadSettings(SettingsText(titled)), Changed());
}

TEST(Settings, AFileKeepsThemUnderTheFolderGiven) {
    TempFolder folder;
    // Nothing has been saved yet, and a missing file reads as the defaults.
    EXPECT_EQ(LoadSettings(folder.Path()), DefaultSettings());
    // The test does not make the settings' folder, so the save has to.
    ASSERT_FALSE(SaveSettings(folder.Path(), Changed()));
    EXPECT_EQ(LoadSettings(folder.Path()), Changed());
    // A second save has to replace the first completely; any line left from it would show as a
    // changed value.
    ASSERT_FALSE(SaveSettings(folder.Path(), DefaultSettings()));
    EXPECT_EQ(LoadSettings(folder.Path()), DefaultSettings());
    // Nothing is left beside the file.
    std::size_t files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(SettingsPath(folder.Path()).parent_path())) {
        // A working file left behind by a save would fail here and in the count.
        EXPECT_EQ(entry.path(), SettingsPath(folder.Path()));
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(Settings, ASaveThatCannotBeMadeSaysSo) {
    TempFolder folder;
    // A file where the settings' folder would be.
    WriteBytes(folder.Path() / "Quillan", "");
    // A true result is the failure. Loading afterwards still gives defaults, as there is no
    // settings file to read.
    EXPECT_TRUE(SaveSettings(folder.Path(), Changed()));
    EXPECT_EQ(LoadSettings(folder.Path()), DefaultSettings());
}

// Each bad line leaves its key at the default and the others as read.
TEST(Settings, WhatIsBadGivesTheDefaults) {
    struct Case {
        const char* what;
        std::string text;
        void (*expect)(Settings&);  // what the good lines change from the defaults
    };
    // The PNG text needs its length of 11, because its zero bytes would otherwise end it early.
    // Keys are read by exact case, so TXT.CUT is unknown. Numbers have to be plain digits within
    // range: +3, 12ab and a leading space are refused, and so are 4194304 and 2147483648, each one
    // past its limit. A bad line does not spoil its key for later: txt.parts fails twice and is
    // then read as 9.
    const Case cases[] = {
        {"empty", "", [](Settings&) {}},
        {"not ours", std::string("\x89PNG\r\n\x1A\n\0\0\0", 11), [](Settings&) {}},
        {"truncated after a key", "format=epub\ntxt.size",
         [](Settings& s) { s.choices.kind = OutputKind::Epub; }},
        {"truncated inside a character", "txt.size=700\nopen.folder=/\xE4\xB9",
         [](Settings& s) { s.choices.txt.sizeKilobytes = 700; }},
        {"unknown keys", "colour=blue\ntxt.to=gb18030\nTXT.CUT=size\n",
         [](Settings& s) { s.choices.txt.encoding = PieceEncoding::Gb18030; }},
        {"unknown values",
         "format=pdf\ntxt.cut=pages\ntxt.at=word\ntxt.names=both\n"
         "txt.to=latin1\nepub.books=many\n",
         [](Settings&) {}},
        {"numbers out of range",
         "txt.size=0\ntxt.size=4194304\ntxt.chapters=-1\ntxt.parts=2147483648\n"
         "epub.chapters=+3\ntxt.parts=12ab\ntxt.chapters= 4\ntxt.parts=9\n",
         [](Settings& s) { s.choices.txt.parts = 9; }},
        {"conversions and cleaning",
         "convert=s2hk\nclean.ads=yes\nclean.unwrap=yes\nclean.ads=no\nclean.blanks=yes\n"
         "clean.remove=^本书首发.*",
         [](Settings& s) {
             // clean.ads is not listed, because its second line turns it off again: the last good
             // line for a key wins.
             s.choices.conversion = ChineseConfig::S2hk;
             s.choices.cleaning.unwrap = true;
             s.choices.cleaning.blanks = true;
             s.choices.cleaning.removePattern = "^本书首发.*";
         }},
        {"a conversion undone", "convert=t2s\nconvert=none\n", [](Settings&) {}},
        {"bad conversions and cleaning",
         "convert=S2T\nconvert=s2x\nconvert=\nclean.urls=1\nclean.titles=true\n"
         "clean.spaces=\nclean.remove=([\nclean.remove=\xC0\n",
         [](Settings&) {}},
        {"a bad language tag", "epub.language=zh_CN\nepub.author=\xFF\n", [](Settings&) {}},
        {"comments, blanks, CR LF and a mark",
         "\xEF\xBB\xBF# txt.size=9\r\n\r\ntxt.size=9\r\nepub.author=\r\noutput.folder=/out\r\n",
         [](Settings& s) {
             // The size comes from the third line, since the first is a comment even behind the
             // mark. The CR has to go before the value is read, or 9 would not be a plain number.
             // An empty author equals the default.
             s.choices.txt.sizeKilobytes = 9;
             s.choices.output.folder = L"/out";
         }},
    };
    for (const Case& c : cases) {
        Settings expected = DefaultSettings();
        c.expect(expected);
        // Each text is read twice, here from memory and below from a file, with the same result
        // expected.
        EXPECT_EQ(ReadSettings(c.text), expected) << c.what;
        TempFolder folder;
        // Nothing is saved in this test, so the folder for the file is made by hand.
        std::filesystem::create_directories(SettingsPath(folder.Path()).parent_path());
        WriteBytes(SettingsPath(folder.Path()), c.text);
        EXPECT_EQ(LoadSettings(folder.Path()), expected) << c.what;
    }
}

}  // namespace
}  // namespace quillan::model
