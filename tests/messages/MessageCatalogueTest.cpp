// Reading compiled catalogues: their texts and plural forms, in either byte
// order, as msgfmt writes them; and nothing at all from a broken one.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "CatalogueBytes.h"
#include "MessageCatalogue.h"
#include "ProgramCatalogue.h"

namespace quillan {
namespace {

using quillan::testing::CatalogueOf;
using quillan::testing::kChineseHeader;

// The NUL is added as a character, because a single literal with a NUL inside would end there when
// made into a string, and the plural would be lost.
const std::string kPluralEnglish = std::string("{1} piece") + '\0' + "{1} pieces";

TEST(MessageCatalogue, FindsEachTextAndPluralFormInEitherByteOrder) {
    // The same entries are written in both byte orders, so a reader that took the order of the
    // machine for granted would fail in one of the rounds.
    for (const bool bigEndian : {false, true}) {
        const std::optional<MessageCatalogue> catalogue =
            MessageCatalogue::Parse(CatalogueOf({{"", kChineseHeader},
                                                 {"no SOURCE given", "没有给出 SOURCE"},
                                                 {kPluralEnglish, "{1} 个"}},
                                                bigEndian));
        ASSERT_TRUE(catalogue) << bigEndian;
        // Find gives a null pointer for a text it lacks, so this is asserted before the pointer is
        // followed.
        ASSERT_NE(catalogue->Find("no SOURCE given"), nullptr);
        EXPECT_EQ(*catalogue->Find("no SOURCE given"), "没有给出 SOURCE");
        EXPECT_EQ(catalogue->Find("no source given"), nullptr);
        // The header is stored under the empty text, but it describes the catalogue and is no
        // translation. It is neither found nor counted, which is why three entries leave a size of
        // 2.
        EXPECT_EQ(catalogue->Find(""), nullptr);
        // The header's rule is plural=0, so each count takes the only form, 0 and 1000 as well as
        // 1. The lookup goes by the singular alone.
        for (const std::uint64_t count : {0, 1, 2, 1000}) {
            ASSERT_NE(catalogue->FindPlural("{1} piece", count), nullptr) << count;
            EXPECT_EQ(*catalogue->FindPlural("{1} piece", count), "{1} 个");
        }
        EXPECT_EQ(catalogue->Entries().at("{1} piece").englishPlural, "{1} pieces");
        EXPECT_EQ(catalogue->Entries().size(), 2u);
    }
}

TEST(MessageCatalogue, TakesTheFormOfTheCountInALanguageOfTwoForms) {
    // The rule n != 1 gives the number of the form: a count of 1 gives 0, the singular, while 0
    // and 7 both give 1, the form after the NUL.
    const std::optional<MessageCatalogue> catalogue = MessageCatalogue::Parse(
        CatalogueOf({{"",
                      "Content-Type: text/plain; charset=UTF-8\n"
                      "Plural-Forms: nplurals=2; plural=(n != 1);\n"},
                     {kPluralEnglish, std::string("{1} Stück") + '\0' + "{1} Stücke"}}));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(*catalogue->FindPlural("{1} piece", 1), "{1} Stück");
    EXPECT_EQ(*catalogue->FindPlural("{1} piece", 0), "{1} Stücke");
    EXPECT_EQ(*catalogue->FindPlural("{1} piece", 7), "{1} Stücke");
}

TEST(MessageCatalogue, AnEmptyTranslationIsNone) {
    // An untranslated text does not spoil the catalogue. It is read, and the lookup answers as for
    // a text that is absent, so that the caller can show the English.
    const std::optional<MessageCatalogue> catalogue = MessageCatalogue::Parse(
        CatalogueOf({{"", kChineseHeader}, {"too many arguments", ""}, {kPluralEnglish, ""}}));
    ASSERT_TRUE(catalogue);
    EXPECT_EQ(catalogue->Find("too many arguments"), nullptr);
    EXPECT_EQ(catalogue->FindPlural("{1} piece", 3), nullptr);
}

TEST(MessageCatalogue, RefusesWhatIsNoWellFormedCatalogue) {
    // Each broken catalogue but the empty and the GBK one is this one with a single change, so the
    // good one must be read first to show that the change is what gets it refused.
    const std::string good = CatalogueOf({{"", kChineseHeader}, {"is a folder", "是一个文件夹"}});
    ASSERT_TRUE(MessageCatalogue::Parse(good));
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string laterRevision = good;
    // The revision is the little-endian word at bytes 4 to 7, with the major number in its upper
    // half. Byte 6 is the low byte of that half.
    laterRevision[6] = 1;  // major revision 1
    std::string countPastTheEnd = good;
    // The count is the word at byte 8. With 100 texts the first table alone would run to byte 28 +
    // 800 = 828, far past the end.
    countPastTheEnd[8] = 100;
    std::string offsetPastTheEnd = good;
    // 28 is where the table of originals begins, 8 skips the first entry, 4 the second's length,
    // and 1 goes to the second lowest byte of its offset, which becomes at least 0x7F00.
    offsetPastTheEnd[28 + 8 + 4 + 1] = 0x7F;  // the second original's offset
    std::string noNul = good;
    // The last byte is the NUL of the last translation, so its length still fits and only the NUL
    // is gone.
    noNul.pop_back();
    const std::pair<const char*, std::string> cases[] = {
        {"no bytes", ""},
        {"a header cut short", good.substr(0, 20)},
        {"a magic number of no catalogue", badMagic},
        {"a revision this reader does not know", laterRevision},
        {"more texts than the bytes hold", countPastTheEnd},
        {"a text beyond the end", offsetPastTheEnd},
        {"a text without its NUL", noNul},
        {"a catalogue of GBK texts",
         CatalogueOf({{"", "Content-Type: text/plain; charset=GBK\n"}, {"is a folder", "x"}})},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(MessageCatalogue::Parse(bytes)) << name;
}

// The numbers of the values that a text shows: {1}, {2}...
std::multiset<std::string> Placeholders(const std::string& text) {
    // Static, so the pattern is compiled once and not for every text of the catalogues. A multiset
    // keeps repeats, so "{1}{1}" differs from "{1}", but not the order, which a translation may
    // change.
    static const std::regex placeholder(R"(\{[0-9]+\})");
    std::multiset<std::string> found;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), placeholder);
         match != std::sregex_iterator(); ++match) {
        found.insert(match->str());
    }
    return found;
}

// msgfmt's own catalogues, as built: each is read, and every translation
// shows the values of its English text, each as often, and ends a line
// where the English does.
TEST(MessageCatalogue, ReadsTheProgramsCataloguesWhoseTranslationsKeepTheirValues) {
    for (const char* language : {"zh_CN", "zh_TW"}) {
        const std::optional<MessageCatalogue> catalogue = ReadCatalogueFile(
            std::filesystem::path(QUILLAN_CATALOGUE_DIR) / language / "LC_MESSAGES" / "quillan.mo");
        ASSERT_TRUE(catalogue) << language;
        // The checks below pass on a catalogue without entries, so a sound number of them is asked
        // for first.
        EXPECT_GT(catalogue->Entries().size(), 50u) << language;
        for (const auto& [english, entry] : catalogue->Entries()) {
            // Both languages have one form for all counts, and plain texts have one too. Asserted,
            // since the lines below read the first form.
            ASSERT_EQ(entry.forms.size(), 1u) << english;
            EXPECT_EQ(Placeholders(entry.forms[0]), Placeholders(english)) << language << english;
            if (!entry.englishPlural.empty()) {
                EXPECT_EQ(Placeholders(entry.englishPlural), Placeholders(english)) << english;
            }
            EXPECT_EQ(entry.forms[0].ends_with('\n'), english.ends_with('\n')) << english;
        }
    }
}

}  // namespace
}  // namespace quillan
