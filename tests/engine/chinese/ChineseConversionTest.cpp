// Conversion between simplified and traditional Chinese with OpenCC's
// dictionaries as this program loads them: the classic phrase cases of each
// configuration as Debian's `opencc` prints them, and the failures of a
// configuration's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "ChineseConverter.h"
#include "DictionaryFile.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan {
namespace {

using namespace quillan::testing;
using namespace std::string_literals;

// Paths as the engine takes them, whatever the test's locale.
std::wstring Wide(const std::filesystem::path& path) {
    // In C++20 u8string() returns char8_t units, which do not convert to std::string, so the bytes
    // are copied by iterator. The result is UTF-8 whatever the platform's narrow encoding is.
    const std::u8string bytes = path.u8string();
    return WideFromUtf8(std::string(bytes.begin(), bytes.end()));
}

// A helper that returns a value cannot use ASSERT, so a failed load is recorded with ADD_FAILURE
// and nullptr comes back while the test runs on. Callers must check for nullptr before they
// convert.
std::shared_ptr<const ChineseConverter> Loaded(ChineseConfig config,
                                               const std::vector<std::wstring>& folders) {
    LoadedConverter loaded = LoadChineseConverter(config, folders);
    if (const auto* failure = std::get_if<ConverterLoadFailure>(&loaded)) {
        ADD_FAILURE() << "not loaded: " << Utf8FromWide(failure->path);
        return nullptr;
    }
    return std::get<std::shared_ptr<const ChineseConverter>>(loaded);
}

std::string Converted(const ChineseConverter& converter, std::string_view text) {
    // Starts empty on each call, so the result holds the text of this conversion alone.
    std::string out;
    converter.Convert(text, out);
    return out;
}

// 头发 is 頭髮 and not 頭發; 皇后 stays while 后来 becomes 後來; 面条 and
// 乾/幹 by phrase; 鼠标/滑鼠 and 软件/軟體 by region.
constexpr const char* kSimplified =
    "我的头发很长，后来皇后吃了面条。\n他用鼠标打开软件，干了一杯，说干部们的衣服都晒干了。\n";
// Holds Taiwan's own words, which tells the phrase configuration from the others: Tw2sp turns
// 滑鼠開啟軟體 into 鼠标打开软件, while T2s and Tw2s change only the characters and give 滑鼠开启软体.
constexpr const char* kTaiwan =
    "我的頭髮很長，後來皇后吃了麵條。\n他用滑鼠開啟軟體，乾了一杯，說幹部們的衣服都曬乾了。\n";
// Holds the forms 喫, 麪 and 説. T2tw must turn the first two into 吃 and 麵 and leave 説 as it is, and
// Hk2s must simplify all three.
constexpr const char* kHongKong =
    "我的頭髮很長，後來皇后喫了麪條。\n他用鼠標打開軟件，乾了一杯，説幹部們的衣服都曬乾了。\n";

struct PhraseCase {
    ChineseConfig config;
    const char* text;
    const char* expected;  // as `opencc -c CONFIG` prints it
};

// The expected texts are recorded output, not a translation by hand: from the simplified text 干了一杯
// gives 幹了一杯, yet 晒干了 gives 曬乾了. S2tw and S2twp differ only in the regional words, 鼠標打開軟件 against
// 滑鼠開啟軟體.
const PhraseCase kPhraseCases[] = {
    {ChineseConfig::S2t, kSimplified,
     "我的頭髮很長，後來皇后喫了麪條。\n他用鼠標打開軟件，幹了一杯，說幹部們的衣服都曬乾了。\n"},
    {ChineseConfig::S2tw, kSimplified,
     "我的頭髮很長，後來皇后吃了麵條。\n他用鼠標打開軟件，幹了一杯，說幹部們的衣服都曬乾了。\n"},
    {ChineseConfig::S2twp, kSimplified,
     "我的頭髮很長，後來皇后吃了麵條。\n他用滑鼠開啟軟體，幹了一杯，說幹部們的衣服都曬乾了。\n"},
    {ChineseConfig::S2hk, kSimplified,
     "我的頭髮很長，後來皇后吃了麪條。\n他用鼠標打開軟件，幹了一杯，説幹部們的衣服都曬乾了。\n"},
    {ChineseConfig::T2s, kTaiwan,
     "我的头发很长，后来皇后吃了面条。\n他用滑鼠开启软体，干了一杯，说干部们的衣服都晒干了。\n"},
    {ChineseConfig::Tw2s, kTaiwan,
     "我的头发很长，后来皇后吃了面条。\n他用滑鼠开启软体，干了一杯，说干部们的衣服都晒干了。\n"},
    {ChineseConfig::Tw2sp, kTaiwan,
     "我的头发很长，后来皇后吃了面条。\n他用鼠标打开软件，干了一杯，说干部们的衣服都晒干了。\n"},
    {ChineseConfig::Hk2s, kHongKong,
     "我的头发很长，后来皇后吃了面条。\n他用鼠标打开软件，干了一杯，说干部们的衣服都晒干了。\n"},
    {ChineseConfig::T2tw, kHongKong,
     "我的頭髮很長，後來皇后吃了麵條。\n他用鼠標打開軟件，乾了一杯，説幹部們的衣服都曬乾了。\n"},
    {ChineseConfig::T2hk, kTaiwan,
     "我的頭髮很長，後來皇后吃了麵條。\n他用滑鼠開啟軟體，乾了一杯，説幹部們的衣服都曬乾了。\n"},
};

// GTEST_SKIP in SetUp keeps the test body from running at all. The aliases of this fixture let the
// tests report under suite names of their own.
class WithOpencc : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ChineseConversionBuiltIn()) GTEST_SKIP() << "this build has no OpenCC";
    }
};

using ChinesePhrases = WithOpencc;

TEST_F(ChinesePhrases, AreConvertedAsOpenccPrintsThem) {
    for (const PhraseCase& c : kPhraseCases) {
        const std::wstring name(ChineseConfigName(c.config));
        const auto converter = Loaded(c.config, DictionaryFolders());
        // Ends the whole loop, since the next line dereferences the converter; a wrong conversion
        // only fails its own case and the rest still run.
        ASSERT_NE(converter, nullptr) << Utf8FromWide(name);
        EXPECT_EQ(Converted(*converter, c.text), c.expected) << Utf8FromWide(name);
    }
}

TEST_F(ChinesePhrases, KeepWhatIsNoText) {
    const auto converter = Loaded(ChineseConfig::S2t, DictionaryFolders());
    ASSERT_NE(converter, nullptr);
    // A NUL byte would end OpenCC's segmentation: the text after it is
    // converted all the same.
    const std::string text = "头发\0头发\r\n\n"s;
    // The s suffix keeps the length of the literal. As a plain C string it would end at the NUL,
    // and the comparison would miss the second 頭髮 and the line ends.
    EXPECT_EQ(Converted(*converter, text), "頭髮\0頭髮\r\n\n"s);
    EXPECT_EQ(Converted(*converter, ""), "");
}

// Where OpenCC's configurations are, for copies of their files.
std::filesystem::path SystemFolder() {
    // The first folder holding s2t.json wins; an empty path means none does, and callers assert on
    // that before copying.
    for (const std::wstring& folder : DictionaryFolders()) {
        // The char8_t view makes the path constructor read the bytes as UTF-8. The temporary
        // string lives until the end of this declaration, by which time the path has its own copy.
        const std::filesystem::path path(
            std::u8string_view(reinterpret_cast<const char8_t*>(Utf8FromWide(folder).c_str())));
        if (std::filesystem::exists(path / "s2t.json")) return path;
    }
    return {};
}

// Besides the two marks below, the contents "half" copy the first half of the system's file. Other
// contents are written literally, so "" makes an empty file.
struct BrokenFiles {
    const char* what;
    // The files of a folder holding s2t: copied from the system's, or made.
    std::vector<std::pair<std::string, std::string>>
        made;  // name, contents ("=" copies, "=+" pads)
    ConverterLoadFailure::Kind kind;
    const char* named;  // the file the failure names
};

// Each row spoils or leaves out one file that the load needs, so the failure can name only that
// one. The row with broken JSON has no dictionaries: the configuration must be refused before a
// dictionary is missed.
const BrokenFiles kBrokenFiles[] = {
    {"no configuration", {}, ConverterLoadFailure::Kind::Missing, "s2t.json"},
    {"no dictionary",
     {{"s2t.json", "="}, {"STCharacters.ocd2", "="}},
     ConverterLoadFailure::Kind::Missing,
     "STPhrases.ocd2"},
    {"a dictionary of another kind",
     {{"s2t.json", "="}, {"STPhrases.ocd2", "not a dictionary"}, {"STCharacters.ocd2", "="}},
     ConverterLoadFailure::Kind::Corrupt,
     "STPhrases.ocd2"},
    {"an empty dictionary",
     {{"s2t.json", "="}, {"STPhrases.ocd2", "="}, {"STCharacters.ocd2", ""}},
     ConverterLoadFailure::Kind::Corrupt,
     "STCharacters.ocd2"},
    {"a dictionary cut short",
     {{"s2t.json", "="}, {"STPhrases.ocd2", "half"}, {"STCharacters.ocd2", "="}},
     ConverterLoadFailure::Kind::Corrupt,
     "STPhrases.ocd2"},
    {"a configuration that is no JSON",
     {{"s2t.json", "{\"segmentation\": "}},
     ConverterLoadFailure::Kind::Corrupt,
     "s2t.json"},
    {"a configuration longer than any OpenCC writes",
     {{"s2t.json", "=+"}, {"STPhrases.ocd2", "="}, {"STCharacters.ocd2", "="}},
     ConverterLoadFailure::Kind::Corrupt,
     "s2t.json"},
};

using ChineseFiles = WithOpencc;

TEST_F(ChineseFiles, ThatCannotBeLoadedAreNamed) {
    const std::filesystem::path system = SystemFolder();
    ASSERT_FALSE(system.empty()) << "OpenCC's files are not installed";
    for (const BrokenFiles& c : kBrokenFiles) {
        // A new folder for each row, or files left by one row would fill the gaps of the next.
        TempFolder temp;
        // A folder outside every code page's characters, as a user's may be.
        const std::filesystem::path folder = temp.Path() / std::filesystem::path(u8"字典");
        std::filesystem::create_directory(folder);
        for (const auto& [name, contents] : c.made) {
            Bytes bytes = contents;
            if (contents == "=" || contents == "half" || contents == "=+") {
                bytes = ReadBytes(system / name);
            }
            // Halved after the copy: a file of 1001 bytes keeps its first 500, so the start is
            // genuine and only the end is gone.
            if (contents == "half") bytes.resize(bytes.size() / 2);
            // White space after the JSON: still JSON, but past any sensible length.
            if (contents == "=+") bytes += Bytes(2 * 1024 * 1024, ' ');
            WriteBytes(folder / name, bytes);
        }
        // Only the made folder is searched; with the system's folder in the list, an intact file
        // there could stand in for the broken one.
        LoadedConverter loaded = LoadChineseConverter(ChineseConfig::S2t, {Wide(folder)});
        const auto* failure = std::get_if<ConverterLoadFailure>(&loaded);
        ASSERT_NE(failure, nullptr) << c.what;
        EXPECT_EQ(failure->kind, c.kind) << c.what;
        // The whole path is compared, so 字典 must also come through the failure report unharmed.
        EXPECT_EQ(failure->path, Wide(folder / c.named)) << c.what;
    }
}

TEST_F(ChineseFiles, AreTakenFromTheFirstFolderThatHoldsThem) {
    const std::filesystem::path system = SystemFolder();
    ASSERT_FALSE(system.empty());
    TempFolder temp;
    const std::filesystem::path folder = temp.Path() / std::filesystem::path(u8"字典");
    std::filesystem::create_directory(folder);
    for (const char* name : {"s2t.json", "STPhrases.ocd2", "STCharacters.ocd2"}) {
        WriteBytes(folder / name, ReadBytes(system / name));
    }
    // The folder "empty" is never created, so the search must pass over a folder that does not
    // exist and go on to the second.
    const auto converter = Loaded(ChineseConfig::S2t, {Wide(temp.Path() / "empty"), Wide(folder)});
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(Converted(*converter, "头发"), "頭髮");
}

// A plain TEST, because the WithOpencc fixture would skip it in the very build it is for.
TEST(ChineseFilesWithoutOpencc, SayConversionIsNotAvailable) {
    if (ChineseConversionBuiltIn()) GTEST_SKIP() << "this build has OpenCC";
    LoadedConverter loaded = LoadChineseConverter(ChineseConfig::S2t, DictionaryFolders());
    const auto* failure = std::get_if<ConverterLoadFailure>(&loaded);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, ConverterLoadFailure::Kind::Unavailable);
}

// Names and tags need no dictionaries, so this runs with or without OpenCC. The table supplies
// each configuration for the round trip from value to name and back.
TEST(ChineseConfigs, AreNamedAsOpenccNamesThem) {
    for (const PhraseCase& c : kPhraseCases) {
        EXPECT_EQ(ChineseConfigNamed(ChineseConfigName(c.config)), c.config);
    }
    // Names match exactly: neither capitals nor the file's extension are accepted, and an unknown
    // name gives nullopt rather than a default.
    EXPECT_EQ(ChineseConfigNamed(L"S2T"), std::nullopt);
    EXPECT_EQ(ChineseConfigNamed(L"s2t.json"), std::nullopt);
    EXPECT_EQ(ChineseConfigNamed(L"t2jp"), std::nullopt);
    // The tag follows the text that comes out, not the source: a regional target gets its region,
    // while S2t, which has none, gets the script tag zh-Hant.
    EXPECT_EQ(ConvertedLanguageTag(ChineseConfig::S2twp), "zh-TW");
    EXPECT_EQ(ConvertedLanguageTag(ChineseConfig::S2hk), "zh-HK");
    EXPECT_EQ(ConvertedLanguageTag(ChineseConfig::Hk2s), "zh-CN");
    EXPECT_EQ(ConvertedLanguageTag(ChineseConfig::S2t), "zh-Hant");
}

}  // namespace
}  // namespace quillan
