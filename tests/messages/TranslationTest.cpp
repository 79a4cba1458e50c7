// Texts in the language in use: English without a catalogue, or where it
// lacks a text, or when the catalogue is missing or broken; and values put
// in their numbered places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CatalogueBytes.h"
#include "ProgramCatalogue.h"
#include "TempFolder.h"
#include "Translation.h"
#include "WideText.h"

namespace quillan {
namespace {

using quillan::testing::CatalogueOf;
using quillan::testing::kChineseHeader;

// One plain text and one with a plural. "too many arguments" and "{1} piece" are left out on
// purpose of the tests that need a text the catalogue lacks.
std::optional<MessageCatalogue> SmallCatalogue() {
    return MessageCatalogue::Parse(
        CatalogueOf({{"", kChineseHeader},
                     {"{1} and {2} cannot go together", "{1} 与 {2} 不能同时使用"},
                     {std::string("{1} heading found\n") + '\0' + "{1} headings found\n",
                      "找到 {1} 个标题\n"}}));
}

TEST(Translation, IsEnglishWithoutACatalogue) {
    EXPECT_EQ(Translate("{1} and {2} cannot go together"), L"{1} and {2} cannot go together");
    // Without a catalogue the English rule picks the form: the singular for 1 alone, so 0 takes
    // the plural as 2 does.
    EXPECT_EQ(TranslatePlural("{1} heading found\n", "{1} headings found\n", 1),
              L"{1} heading found\n");
    EXPECT_EQ(TranslatePlural("{1} heading found\n", "{1} headings found\n", 0),
              L"{1} headings found\n");
    EXPECT_EQ(TranslatePlural("{1} heading found\n", "{1} headings found\n", 2),
              L"{1} headings found\n");
}

TEST(Translation, TakesTheCatalogueInUseAndEnglishWhereItHasNoText) {
    {
        // The catalogue is in use only until the end of this block. The line after the block shows
        // that English comes back, which the other tests rely on.
        const ScopedCatalogue chinese(SmallCatalogue());
        EXPECT_EQ(Translate("{1} and {2} cannot go together"), L"{1} 与 {2} 不能同时使用");
        EXPECT_EQ(TranslatePlural("{1} heading found\n", "{1} headings found\n", 5),
                  L"找到 {1} 个标题\n");
        EXPECT_EQ(Translate("too many arguments"), L"too many arguments");
        // A text the catalogue lacks goes by the English rule, not by the catalogue's single form,
        // so 2 gives the English plural.
        EXPECT_EQ(TranslatePlural("{1} piece", "{1} pieces", 2), L"{1} pieces");
    }
    EXPECT_EQ(Translate("{1} and {2} cannot go together"), L"{1} and {2} cannot go together");
}

TEST(Translation, AMissingOrBrokenCatalogueFileLeavesEnglish) {
    quillan::testing::TempFolder folder;
    const std::filesystem::path broken = folder.Path() / "broken.mo";
    std::string bytes = CatalogueOf({{"", kChineseHeader}, {"too many arguments", "参数过多"}});
    // Six bytes are the closing NUL and five of the twelve bytes of the last translation, so its
    // table entry now reaches past the end.
    bytes.resize(bytes.size() - 6);
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is read. Binary keeps Windows from changing line feeds.
    std::ofstream(broken, std::ios::binary) << bytes;
    EXPECT_FALSE(ReadCatalogueFile(folder.Path() / "missing.mo"));
    EXPECT_FALSE(ReadCatalogueFile(folder.Path()));  // a folder
    EXPECT_FALSE(ReadCatalogueFile(broken));
    // A failed read gives an empty optional, and putting that in use must be the same as having no
    // catalogue.
    const ScopedCatalogue none(ReadCatalogueFile(broken));
    EXPECT_EQ(Translate("too many arguments"), L"too many arguments");
}

TEST(Translation, EnglishHasNoCatalogueToFind) {
    EXPECT_FALSE(ProgramCatalogue(Language::English));
}

TEST(Translation, FormatPutsEachValueInItsNumberedPlace) {
    struct Case {
        std::wstring_view pattern;
        std::wstring expected;
    };
    // Only a number from 1 to the count of values, between its own braces, is replaced; whatever
    // else looks like a place is kept as written. With two values {3} stays, and so does a number
    // too large for 32 bits. In "{{1}}" the inner {1} is replaced and the outer braces remain.
    const Case cases[] = {
        {L"{1} and {2} cannot go together", L"--size and --parts cannot go together"},
        {L"{2} 与 {1}", L"--parts 与 --size"},
        {L"{1}{1}", L"--size--size"},
        {L"no values", L"no values"},
        {L"", L""},
        {L"{3} has no value", L"{3} has no value"},
        {L"{0} is no number of a value", L"{0} is no number of a value"},
        {L"{} {x} { {1", L"{} {x} { {1"},
        {L"{12345678901234567890}", L"{12345678901234567890}"},
        {L"ends in {", L"ends in {"},
        {L"{{1}}", L"{--size}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.pattern, {L"--size", L"--parts"}), c.expected)
            << Utf8FromWide(c.pattern);
    }
    // Values are taken by number and put in as given, so this list can hold three where the cases
    // above have two.
    EXPECT_EQ(Format(L"{1} 的值最大为 {2}，而不是 {3}", {L"--size", L"4194303", L"5000000"}),
              L"--size 的值最大为 4194303，而不是 5000000");
}

}  // namespace
}  // namespace quillan
