#include <gtest/gtest.h>

#include "PieceName.h"
#include "WideText.h"

namespace quillan {
namespace {

TEST(PieceName, AppendsStemIndexAndExtensionToTheOutputText) {
    struct Case {
        std::wstring output;
        std::wstring stem;
        std::int32_t index;
        std::wstring name;
    };
    const Case cases[] = {
        {L"D:\\Out\\", L"Story", 0, L"D:\\Out\\Story000.txt"},
        {L"D:\\Out\\", L"Story", 7, L"D:\\Out\\Story007.txt"},
        {L"out/", L"Story", 999, L"out/Story999.txt"},
        {L"out/", L"Story", 1000, L"out/Story1000.txt"},
        {L"out/", L"Story", 123456, L"out/Story123456.txt"},
        {L"D:\\Out", L"Story", 1, L"D:\\OutStory001.txt"},
        {L"", L"", 0, L"000.txt"},
        {L"100%/", L"%s%d", 2, L"100%/%s%d002.txt"},
        {L"书/", L"小说", 3, L"书/小说003.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(PieceName(c.output, c.stem, c.index), c.name);
}

std::wstring Repeated(std::wstring_view text, std::size_t count) {
    std::wstring repeated;
    for (std::size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
}

std::string Repeated(std::string_view text, std::size_t count) {
    std::string repeated;
    for (std::size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
}

// U+20000, four bytes of UTF-8 and two UTF-16 units.
const std::wstring kFourByteCharacter = WideFromUtf8("\xF0\xA0\x80\x80");

// The title is shortened at a whole character, as little as the limit needs,
// whether the limit counts bytes of UTF-8 (Linux) or UTF-16 units (Windows);
// the folder, stem, index, part and extension stay whole.
TEST(FittedPieceName, ShortensTheTitleAloneToFitTheLimit) {
    constexpr NameLimit kLinux{255, 0};
    constexpr NameLimit kWindows{0, 255};
    constexpr NameLimit kWine{255, 255};
    struct Case {
        const char* what;
        NameLimit limit;
        std::wstring stem;
        std::wstring title;
        std::uint32_t part;
        std::optional<std::wstring> name;  // after the folder "out/"
    };
    const std::wstring stem = Repeated(L"书", 25);  // 75 bytes, 25 units
    const std::wstring farTitle = L"第一章 " + Repeated(kFourByteCharacter, 60);
    const std::wstring longTitle = L"第一章 " + Repeated(L"长", 76);
    const std::wstring spaced = L"第一章 " + Repeated(L"长", 53) + L" " + Repeated(L"长", 40);
    const Case cases[] = {
        {"fits as it is", kLinux, stem, L"第一章 风起", 0, stem + L"000 第一章 风起.txt"},
        // 75 + 3 + 1 + 10 + 4k + 4 bytes: 40 four-byte characters fit.
        {"four-byte title, Linux", kLinux, stem, farTitle, 0,
         stem + L"000 第一章 " + Repeated(kFourByteCharacter, 40) + L".txt"},
        // The part stays: 4 bytes fewer, one character fewer.
        {"four-byte title with a part", kLinux, stem, farTitle, 2,
         stem + L"000 第一章 " + Repeated(kFourByteCharacter, 39) + L" (2).txt"},
        // 25 + 3 + 1 + 4 + 2k + 4 units: the whole title fits.
        {"four-byte title, Windows", kWindows, stem, farTitle, 0,
         stem + L"000 " + farTitle + L".txt"},
        // 25 + 3 + 1 + 4 + k + 5 + 4 units: 213 characters.
        {"long title with a part, Windows", kWindows, stem, L"第一章 " + Repeated(L"长", 240), 12,
         stem + L"000 第一章 " + Repeated(L"长", 213) + L" (12).txt"},
        {"long title, Windows", kWindows, stem, longTitle, 0, stem + L"000 " + longTitle + L".txt"},
        // Under Wine a name must fit both.
        {"long title, Wine", kWine, stem, longTitle, 0,
         stem + L"000 第一章 " + Repeated(L"长", 54) + L".txt"},
        // A space where the cut falls goes with it.
        {"cut after a space", kLinux, stem, spaced, 0,
         stem + L"000 第一章 " + Repeated(L"长", 53) + L".txt"},
        // One byte or unit too many even without a title: no name fits.
        {"stem too long, Linux", kLinux, Repeated(L"a", 249), L"第一章", 0, std::nullopt},
        {"stem too long, Windows", kWindows, Repeated(L"书", 249), L"第一章", 1, std::nullopt},
        // With no room for the title text, the part alone stays.
        {"room for the part alone", kLinux, Repeated(L"a", 244), L"第一章", 1,
         Repeated(L"a", 244) + L"000 (1).txt"},
    };
    for (const Case& c : cases) {
        const std::optional<std::wstring> name =
            FittedPieceName(L"out/", c.stem, 0, {c.title, c.part}, c.limit);
        ASSERT_EQ(name.has_value(), c.name.has_value()) << c.what;
        if (!name) continue;
        EXPECT_EQ(*name, L"out/" + *c.name) << c.what;
        EXPECT_TRUE(NameFits(*name, c.limit)) << c.what;
    }
}

TEST(FittedPieceName, CountsTheLastNameOfThePathOnly) {
    const std::wstring folder = Repeated(L"长", 300) + L"/";
    const std::optional<std::wstring> name =
        FittedPieceName(folder + L"x-", L"Story", 7, {L"第七章 风起", 0}, NameLimit{255, 0});
    EXPECT_EQ(name, folder + L"x-Story007 第七章 风起.txt");
    // The output text's own part of the name counts: 6 bytes are left.
    const std::optional<std::wstring> prefixed =
        FittedPieceName(L"out/" + Repeated(L"x", 240), L"S", 7, {L"第七章", 0}, NameLimit{255, 0});
    EXPECT_EQ(prefixed, L"out/" + Repeated(L"x", 240) + L"S007 第七.txt");
}

struct StemCase {
    std::wstring path;
    std::wstring stem;
    std::wstring folder;
};

TEST(SourceStem, TakesTheNameWithoutFolderAndExtension) {
    const StemCase cases[] = {
        {L"/books/My.Story.txt", L"My.Story", L"/books/"},
        {L"/books/Story", L"Story", L"/books/"},
        {L"/My.Books/Story", L"Story", L"/My.Books/"},
        {L"/books/.txt", L"", L"/books/"},
        {L"/books/Story.TXT", L"Story", L"/books/"},
        {L"/books/Story.log", L"Story", L"/books/"},
        {L"Story.txt", L"Story", L""},
        {L"/Story.txt", L"Story", L"/"},
        {L"/书/三国演义.txt", L"三国演义", L"/书/"},
#ifdef _WIN32
        {L"D:\\Books\\My.Story.txt", L"My.Story", L"D:\\Books\\"},
        {L"D:\\My.Books\\Story", L"Story", L"D:\\My.Books\\"},
        {L"D:Story.txt", L"Story", L"D:"},
        {L"D:\\Story.txt", L"Story", L"D:\\"},
        {L"\\\\?\\D:\\Books\\Story.txt", L"Story", L"\\\\?\\D:\\Books\\"},
        {L"D:\\Books/Story.txt", L"Story", L"D:\\Books/"},
#else
        // On POSIX a backslash and a colon are ordinary characters of a name.
        {L"/books/D:a\\b.txt", L"D:a\\b", L"/books/"},
#endif
    };
    for (const StemCase& c : cases) {
        EXPECT_EQ(SourceStem(c.path), c.stem) << Utf8FromWide(c.path);
        EXPECT_EQ(FolderOf(c.path), c.folder) << Utf8FromWide(c.path);
    }
}

// Built-in headings are at most 40 characters; a custom pattern's may be
// longer.
TEST(TitleForFileName, CutsTheTitleToSixtyCharacters) {
    struct Case {
        std::string heading;
        std::string title;
    };
    const Case cases[] = {
        {"第一章 " + Repeated("长", 66), "第一章 " + Repeated("长", 56)},
        {"第一章" + Repeated(" 长", 40), "第一章" + Repeated(" 长", 28)},
        {"..第一章 风起...", "第一章 风起"},
        {"第一章\t风起\x1F", "第一章_风起_"},
        {"第一章 \xE9\x95", "第一章 __"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleForFileName(c.heading), c.title) << c.heading;
}

TEST(TitleForFileName, KeepsOneSpaceOfARunOfWhiteSpace) {
    struct Case {
        std::string heading;
        std::string title;
    };
    const Case cases[] = {
        {"第一章    风起", "第一章 风起"},
        {"第一章 \t\u3000\u00A0风起  云涌", "第一章 风起 云涌"},
        {"第一章\u3000\u3000风起", "第一章 风起"},
        // A single white-space character stays as it was.
        {"第一章\u3000风起", "第一章\u3000风起"},
        {"第一章\t风起", "第一章_风起"},
        // The run counts as one character toward the sixty.
        {"第一章" + Repeated(" ", 57) + "长", "第一章 长"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleForFileName(c.heading), c.title) << c.heading;
}

// Names reach terminals: no control character of them may begin an escape
// there (ESC, and U+009B, which some terminals take for ESC [).
TEST(TitleForFileName, MakesEveryControlCharacterAnUnderscore) {
    struct Case {
        std::string heading;
        std::string title;
    };
    const Case cases[] = {
        {"第一章\x1B[31m风起", "第一章_[31m风起"},
        {"第一章\x7F风起", "第一章_风起"},
        {"第一章\u0080风起\u0085", "第一章_风起_"},
        {"第一章\u009B31m风起\u009F", "第一章_31m风起_"},
        // The characters on either side of the controls stay.
        {"第一章~风起\u00A0云涌\u00A1", "第一章~风起\u00A0云涌\u00A1"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleForFileName(c.heading), c.title) << c.heading;
}

// Downloaders add links, bracketed ads and slogans to headings; the names
// keep the heading alone, or nothing when nothing else is left.
TEST(TitleForFileName, LeavesOutLinksAndAds) {
    struct Case {
        std::string heading;
        std::string title;
    };
    const Case cases[] = {
        {"第一章 风起[更多精彩，更多好书，尽在新书网]", "第一章 风起"},
        {"第一章 风起【更多好书尽在某某书屋】云涌", "第一章 风起云涌"},
        {"第二章 云涌(本章未完，请翻页)", "第二章 云涌"},
        {"第二章 云涌（本章未完，请翻页）", "第二章 云涌"},
        {"第三章 夜 全本全集精校小说尽在：http://www.example.com/", "第三章 夜"},
        {"第三章 夜全本小说尽在：某某网", "第三章 夜"},
        {"第四章 长夜 https://example.net/book/1.html", "第四章 长夜"},
        {"第四章 长夜 - WWW.Example.COM", "第四章 长夜"},
        {"第五章 雨 (www.example.com)", "第五章 雨"},
        {"第五章 雨 [HTTP://EXAMPLE.ORG]", "第五章 雨"},
        {"第六章 雪【更多精彩", "第六章 雪"},
        {"[更多精彩，尽在某某网]", ""},
        {"http://www.example.com", ""},
        // Brackets, 更多 and 尽在 of a title of its own stay.
        {"第七章 (上)", "第七章 (上)"},
        {"第七章 【风起】", "第七章 【风起】"},
        {"第八章 一切尽在不言中", "第八章 一切尽在不言中"},
        {"第八章 更多的人", "第八章 更多的人"},
        {"第九章 1.0版", "第九章 1.0版"},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleForFileName(c.heading), c.title) << c.heading;
}

}  // namespace
}  // namespace quillan
