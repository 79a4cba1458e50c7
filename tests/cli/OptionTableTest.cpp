// The table of options that the parser, the help and the completion are
// made from: its names are unique and well formed, each option takes the
// words it offers and refuses others, and the help shows every option in
// its column, in every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "CommandLine.h"
#include "OptionTable.h"
#include "ProgramCatalogue.h"
#include "Translation.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

TEST(OptionTable, NamesAreUniqueAndFoundUnderEachOfThem) {
    std::set<std::wstring_view> names;
    for (const CommandOption& option : OptionTable()) {
        EXPECT_TRUE(option.name.starts_with(L"--")) << Utf8FromWide(std::wstring(option.name));
        EXPECT_TRUE(names.insert(option.name).second) << Utf8FromWide(std::wstring(option.name));
        EXPECT_EQ(FindOption(option.name), &option);
        if (option.shortName.empty()) continue;
        // A short name is a flag's: "-n=3" could mean nothing else.
        EXPECT_EQ(option.value, ValueKind::None) << Utf8FromWide(std::wstring(option.name));
        EXPECT_EQ(option.shortName.size(), 2u);
        EXPECT_TRUE(names.insert(option.shortName).second);
        EXPECT_EQ(FindOption(option.shortName), &option);
    }
    EXPECT_EQ(FindOption(L"--siz"), nullptr);
    EXPECT_EQ(FindOption(L""), nullptr);
}

// What the completion offers, the parser takes; a word it does not offer
// is refused, naming the option.
TEST(OptionTable, EachOptionTakesTheWordsItOffers) {
    for (const CommandOption& option : OptionTable()) {
        const std::string name = Utf8FromWide(std::wstring(option.name));
        const bool offersWords =
            option.value == ValueKind::Word || option.value == ValueKind::Words;
        EXPECT_EQ(offersWords, !option.words.empty()) << name;
        for (const std::wstring_view word : option.words) {
            Options options;
            GivenOptions given;
            EXPECT_EQ(option.set(option, options, given, std::wstring(word)), std::nullopt)
                << name << "=" << Utf8FromWide(std::wstring(word));
        }
        if (!offersWords) continue;
        Options options;
        GivenOptions given;
        const std::optional<std::wstring> refused = option.set(option, options, given, L"bogus");
        ASSERT_TRUE(refused.has_value()) << name;
        EXPECT_NE(refused->find(option.name), std::wstring::npos) << Utf8FromWide(*refused);
    }
}

// The words of an option stand for different values: "--cut=line" does
// not cut where "--cut=char" does.
TEST(OptionTable, TheWordsOfCutNameAndFormatSetWhatTheySay) {
    struct Case {
        std::wstring argument;
        CutAt cut;
        PieceNaming naming;
        PieceFormat format;
    };
    const Case cases[] = {
        {L"--cut=byte", CutAt::Byte, PieceNaming::Index, PieceFormat::Text},
        {L"--cut=char", CutAt::Character, PieceNaming::Index, PieceFormat::Text},
        {L"--cut=line", CutAt::Line, PieceNaming::Index, PieceFormat::Text},
        {L"--cut=chapter", CutAt::Chapter, PieceNaming::Index, PieceFormat::Text},
        {L"--name=title", CutAt::Chapter, PieceNaming::Title, PieceFormat::Text},
        {L"--name=index", CutAt::Chapter, PieceNaming::Index, PieceFormat::Text},
        {L"--format=epub", CutAt::Chapter, PieceNaming::Index, PieceFormat::Epub},
        {L"--format=txt", CutAt::Chapter, PieceNaming::Index, PieceFormat::Text},
    };
    for (const Case& c : cases) {
        // Every case but those of --cut cuts at chapters, where all of them may go.
        std::vector<std::wstring> arguments{c.argument, L"b.txt"};
        if (!c.argument.starts_with(L"--cut")) arguments.insert(arguments.begin(), L"--chapters=2");
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        ASSERT_TRUE(parsed.options.has_value()) << Utf8FromWide(parsed.error);
        EXPECT_EQ(parsed.options->cutAt, c.cut) << Utf8FromWide(c.argument);
        EXPECT_EQ(parsed.options->naming, c.naming) << Utf8FromWide(c.argument);
        EXPECT_EQ(parsed.options->format, c.format) << Utf8FromWide(c.argument);
    }
}

// The lines of the help between "Options:" and the blank line after it.
std::vector<std::wstring> OptionLinesOf(const std::wstring& help, const std::wstring& heading) {
    const std::size_t start = help.find(L"\n" + heading + L"\n");
    EXPECT_NE(start, std::wstring::npos);
    std::vector<std::wstring> lines;
    std::size_t at = start + heading.size() + 2;
    while (at < help.size() && help[at] != L'\n') {
        const std::size_t end = help.find(L'\n', at);
        lines.push_back(help.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::optional<MessageCatalogue> BuiltCatalogue(const char* language) {
    return ReadCatalogueFile(std::filesystem::path(QUILLAN_CATALOGUE_DIR) / language /
                             "LC_MESSAGES" / "quillan.mo");
}

// In every language, each help line of the table is shown in its order:
// the label at the third column, its words from the twentieth, and the
// words' further lines in the same column.
TEST(OptionTable, TheHelpShowsEachLineOfTheTableInItsColumn) {
    struct Language {
        const char* catalogue;  // nullptr: English
        std::wstring heading;
    };
    for (const Language& language : {Language{nullptr, L"Options:"}, Language{"zh_CN", L"选项："},
                                     Language{"zh_TW", L"選項："}}) {
        const ScopedCatalogue in(language.catalogue ? BuiltCatalogue(language.catalogue)
                                                    : std::nullopt);
        const std::vector<std::wstring> lines = OptionLinesOf(UsageText(), language.heading);
        std::size_t at = 0;
        for (const CommandOption& option : OptionTable()) {
            ASSERT_FALSE(option.help.empty()) << Utf8FromWide(std::wstring(option.name));
            for (const HelpRow& row : option.help) {
                EXPECT_TRUE(row.label.starts_with(option.name));
                ASSERT_LT(at, lines.size());
                std::wstring label = L"  " + std::wstring(row.label);
                label.resize(19, L' ');
                EXPECT_TRUE(lines[at].starts_with(label)) << Utf8FromWide(lines[at]);
                EXPECT_NE(lines[at][19], L' ') << Utf8FromWide(lines[at]);
                for (++at; at < lines.size() && lines[at].starts_with(L"   "); ++at) {
                    EXPECT_TRUE(lines[at].starts_with(std::wstring(19, L' ')));
                    EXPECT_NE(lines[at][19], L' ') << Utf8FromWide(lines[at]);
                }
            }
        }
        EXPECT_EQ(at, lines.size()) << (language.catalogue ? language.catalogue : "English");
    }
}

}  // namespace
}  // namespace quillan::cli
