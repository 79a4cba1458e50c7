/*
 * Writes small books to a temporary folder, surveys them and checks what comes back: either a
 * survey with encoding, counts, chapters and the EPUB's details, or a failure with the engine's
 * outcome. A source names a path and may give an encoding and a heading pattern; what is left out
 * is worked out by the survey. The counts and offsets of a survey then serve to read a preview, so
 * they must refer to the book's own text even when the titles shown are converted.
 */
#include <gtest/gtest.h>

#include "BookSurvey.h"
#include "DictionaryFile.h"
#include "ModelBooks.h"
#include "PathText.h"
#include "PreviewText.h"
#include "TempFolder.h"

namespace quillan::model {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::InEncoding;
using testing::SmallBook;

// The name becomes the end of the test's name, where GoogleTest takes no hyphens, hence "Utf16Le".
struct EncodedBook {
    const char* name;
    TextEncoding encoding;
};

class SurveyInEncodings : public ::testing::TestWithParam<EncodedBook> {};

TEST_P(SurveyInEncodings, TellsEncodingSizeCountsAndChapters) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    const Bytes bytes = InEncoding(SmallBook(), GetParam().encoding);
    WriteBytes(path, bytes);

    // Neither encoding nor pattern is given, so the survey has to detect the one and use its own
    // headings for the other.
    const auto surveyed = SurveyBook({path, std::nullopt, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    const auto& survey = std::get<BookSurvey>(surveyed);
    EXPECT_EQ(survey.encoding, GetParam().encoding);
    EXPECT_TRUE(survey.encodingDetected);
    // The size is that of the file and changes with the encoding, while the lines and characters
    // below are the same numbers for all four.
    EXPECT_EQ(survey.sizeBytes, bytes.size());
    // 10 line feeds and a last line without one; every character once,
    // CR LF one, the mark none.
    EXPECT_EQ(survey.counts.lines, 11u);
    EXPECT_EQ(survey.counts.characters, 78u);

    struct Expected {
        std::uint64_t line;
        std::uint32_t level;
        const char* title;
        bool volume;
    };
    // Lines count from 1. A volume is on level 0 and the chapters after it on level 1, until the
    // next volume takes the level back to 0.
    const Expected expected[] = {{2, 0, "第一卷 春", true},
                                 {3, 1, "第一章 风起", false},
                                 {5, 1, "第二章 长夜", false},
                                 {8, 0, "第二卷 秋", true},
                                 {9, 1, "第三章 归来", false}};
    // Asserted, because the loop reads a row for each expected heading.
    ASSERT_EQ(survey.chapters.size(), std::size(expected));
    for (std::size_t index = 0; index < std::size(expected); ++index) {
        const ChapterRow& row = survey.chapters[index];
        EXPECT_EQ(row.line, expected[index].line) << index;
        EXPECT_EQ(row.level, expected[index].level) << index;
        EXPECT_EQ(row.title, expected[index].title) << index;
        EXPECT_EQ(row.volume, expected[index].volume) << index;
    }
    // Offsets rise, and each is where its line begins in the text.
    for (std::size_t index = 1; index < survey.chapters.size(); ++index) {
        EXPECT_LT(survey.chapters[index - 1].offset, survey.chapters[index].offset);
    }
    // The first place noted is the start of the text, so there is one at or before any offset that
    // a preview asks for.
    EXPECT_EQ(survey.counts.places.front().text, 0u);
}

INSTANTIATE_TEST_SUITE_P(Encodings, SurveyInEncodings,
                         ::testing::Values(EncodedBook{"Utf8", TextEncoding::Utf8},
                                           EncodedBook{"Gb18030", TextEncoding::Gb18030},
                                           EncodedBook{"Utf16Le", TextEncoding::Utf16Le},
                                           EncodedBook{"Utf16Be", TextEncoding::Utf16Be}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window shows what an EPUB would be told of itself, from the book's
// front matter, its file name and its encoding.
TEST(SurveyBook, TellsWhatAnEpubOfTheBookWouldSayOfItself) {
    TempFolder folder;
    // The first book names its title and author in lines before the first chapter. The second has
    // no such lines, so its title is the file name without the extension and its author is empty.
    // The language follows the encoding: GB18030 gives zh-CN and Big5 zh-TW.
    const struct {
        const wchar_t* name;
        Bytes text;
        TextEncoding encoding;
        const char* title;
        const char* author;
        const char* language;
    } cases[] = {
        {L"a.txt",
         InEncoding("书名：山河\r\n作者：林青\r\n第一章 风起\r\n清晨。\r\n", TextEncoding::Gb18030),
         TextEncoding::Gb18030, "山河", "林青", "zh-CN"},
        // 第一章 風起, 清晨。, 第二章 長夜, 夜裡。 in Big5.
        {L"風起.txt",
         "\xb2\xc4\xa4\x40\xb3\xb9\x20\xad\xb7\xb0\x5f\r\n\xb2\x4d\xb1\xe1\xa1\x43\r\n"
         "\xb2\xc4\xa4\x47\xb3\xb9\x20\xaa\xf8\xa9\x5d\r\n\xa9\x5d\xb8\xcc\xa1\x43\r\n",
         TextEncoding::Big5, "風起", "", "zh-TW"},
    };
    for (const auto& c : cases) {
        const std::wstring path = folder.Child(c.name);
        // One of the names is Chinese, so the wide text goes through PathOf to become a path.
        WriteBytes(PathOf(path), c.text);
        const auto surveyed = SurveyBook({path, c.encoding, std::nullopt});
        ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed)) << c.title;
        const auto& survey = std::get<BookSurvey>(surveyed);
        EXPECT_EQ(survey.epubTitle, c.title);
        EXPECT_EQ(survey.epubAuthor, c.author) << c.title;
        EXPECT_EQ(survey.epubLanguage, c.language) << c.title;
    }
}

// A conversion changes what the list and the EPUB boxes show, by phrases
// (头发 is 頭髮, 后来 is 後來), and leaves where each heading lies in the
// book, which the preview reads from.
TEST(SurveyBook, AConversionShowsTheConvertedTitlesAtTheBooksOwnPlaces) {
    // A build may leave the conversion out; the test is then skipped, not failed.
    if (!ChineseConversionBuiltIn()) GTEST_SKIP() << "a build without OpenCC";
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(PathOf(path), InEncoding("书名：头发\r\n作者：后来\r\n第一章 后来的头发\r\n"
                                        "她的头发。\r\n第二章 面条\r\n面条。\r\n",
                                        TextEncoding::Gb18030));
    LoadedConverter loaded = LoadChineseConverter(ChineseConfig::S2twp, DictionaryFolders());
    // Loading gives a converter or something else in its place, so this is settled before the
    // converter is taken out.
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ChineseConverter>>(loaded));
    const ChineseConversion conversion{ChineseConfig::S2twp,
                                       std::get<std::shared_ptr<const ChineseConverter>>(loaded)};

    // The same file is surveyed without a conversion as the measure for lines, offsets and counts.
    const auto plain = std::get<BookSurvey>(SurveyBook({path, std::nullopt, std::nullopt}));
    const auto converted =
        std::get<BookSurvey>(SurveyBook({path, std::nullopt, std::nullopt}, {}, conversion));
    ASSERT_EQ(converted.chapters.size(), 2u);
    EXPECT_EQ(converted.chapters[0].title, "第一章 後來的頭髮");
    EXPECT_EQ(converted.chapters[1].title, "第二章 麵條");
    EXPECT_EQ(converted.epubTitle, "頭髮");
    EXPECT_EQ(converted.epubAuthor, "後來");
    // The file is GB18030, which alone would give zh-CN. The conversion to Taiwan's Traditional
    // decides instead.
    EXPECT_EQ(converted.epubLanguage, "zh-TW");
    EXPECT_EQ(converted.convertedBy, ChineseConfig::S2twp);
    EXPECT_FALSE(plain.convertedBy);
    for (std::size_t row = 0; row < 2; ++row) {
        // Offsets stay those of the unconverted text. Taken from the converted one they would
        // point to the wrong bytes wherever a converted character differs in length.
        EXPECT_EQ(converted.chapters[row].line, plain.chapters[row].line);
        EXPECT_EQ(converted.chapters[row].offset, plain.chapters[row].offset);
    }
    // The characters counted are the book's, not those of the converted text.
    EXPECT_EQ(converted.counts.characters, plain.counts.characters);

    const auto preview =
        PreviewAt(path, TextEncoding::Gb18030, plain.counts, plain.chapters[1].offset, {32, 64});
    ASSERT_TRUE(preview);
    const Preview shown = ConvertedPreview(*preview, *conversion.converter);
    // The place must still split the text at the heading once both sides are converted: the second
    // chapter begins exactly there, and the first one's last line ends just before it.
    EXPECT_EQ(shown.text.substr(shown.placeAt), "第二章 麵條\n麵條。\n");
    EXPECT_TRUE(shown.text.substr(0, shown.placeAt).ends_with("她的頭髮。\n"));
}

TEST(SurveyBook, ChaptersBeforeAnyVolumeAreOnTheTopLevel) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    // The prologue and the first chapter come before the volume and so have nothing to lie under:
    // both are on level 0, as is the volume. Only the chapter after it goes down to 1.
    WriteBytes(path, "楔子\n开始。\n第一章 风起\n文。\n第一卷 春\n第二章 长夜\n文。\n");
    const auto surveyed = SurveyBook({path, std::nullopt, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    std::vector<std::uint32_t> levels;
    for (const ChapterRow& row : std::get<BookSurvey>(surveyed).chapters)
        levels.push_back(row.level);
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{0, 0, 0, 1}));
}

TEST(SurveyBook, GoesByTheEncodingAndPatternGiven) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, InEncoding("## 开头\n文。\n## 结尾\n文。\n", TextEncoding::Gb18030));
    // These headings have no number and are found only by the pattern given. The title is the
    // whole line, the matched "## " included.
    const auto surveyed = SurveyBook({path, TextEncoding::Gb18030, std::string("^## ")});
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    const auto& survey = std::get<BookSurvey>(surveyed);
    EXPECT_EQ(survey.encoding, TextEncoding::Gb18030);
    // An encoding that was given is reported as such, not as detected, even though it is the right
    // one.
    EXPECT_FALSE(survey.encodingDetected);
    ASSERT_EQ(survey.chapters.size(), 2u);
    EXPECT_EQ(survey.chapters[1].title, "## 结尾");
    EXPECT_EQ(survey.chapters[1].line, 3u);
}

TEST(SurveyBook, FailuresAreTheEnginesOutcomes) {
    TempFolder folder;
    const std::wstring empty = folder.Child(L"empty.txt");
    WriteBytes(empty, "");
    const std::wstring latin = folder.Child(L"latin.txt");
    // Shift_JIS Japanese: none of the encodings a book comes in.
    Bytes japanese;
    // Twelve bytes repeated 200 times make 2400, so the text is not refused for being short.
    for (int i = 0; i < 200; ++i) japanese += "\x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\x81\x42";
    WriteBytes(latin, japanese);
    // A sound book for the bad pattern, so that nothing but the pattern can make its survey fail.
    const std::wstring good = folder.Child(L"good.txt");
    WriteBytes(good, SmallBook());

    struct Case {
        const char* what;
        BookSource source;
        SplitOutcome outcome;
    };
    // A missing file and a folder have the same outcome, while an empty file is opened and then
    // refused for what it holds.
    const Case cases[] = {
        {"missing",
         {folder.Child(L"missing.txt"), std::nullopt, std::nullopt},
         SplitOutcome::SourceNotOpened},
        {"a folder",
         {folder.Path().wstring(), std::nullopt, std::nullopt},
         SplitOutcome::SourceNotOpened},
        {"empty", {empty, std::nullopt, std::nullopt}, SplitOutcome::SourceEmpty},
        {"Shift_JIS", {latin, std::nullopt, std::nullopt}, SplitOutcome::EncodingUnknown},
        {"bad pattern", {good, std::nullopt, std::string("(unclosed")}, SplitOutcome::Refused},
    };
    for (const Case& c : cases) {
        const auto surveyed = SurveyBook(c.source);
        ASSERT_TRUE(std::holds_alternative<SurveyFailure>(surveyed)) << c.what;
        const auto& failure = std::get<SurveyFailure>(surveyed);
        EXPECT_EQ(failure.outcome, c.outcome) << c.what;
        // Each detail comes with its own outcome and with no other: the reason for a failed
        // opening only when the source was not opened, the pattern's error only when the survey
        // was refused. A caller can go by the outcome to know which one to read.
        EXPECT_EQ(failure.openFailure.has_value(), c.outcome == SplitOutcome::SourceNotOpened)
            << c.what;
        EXPECT_EQ(failure.patternError.has_value(), c.outcome == SplitOutcome::Refused) << c.what;
    }
}

}  // namespace
}  // namespace quillan::model
