// A source converted as it is read: whatever the blocks it comes in, its
// text is converted as a whole book would be, in the encoding the split
// reads it in; and what OpenCC's configuration files say.
#include <gtest/gtest.h>

#include <variant>

#include "ChineseConverter.h"
#include "ConvertedSource.h"
#include "DictionaryFile.h"
#include "OpenccConfig.h"

namespace quillan {
namespace {

// Converts 头发 only when it is handed whole, as OpenCC converts a phrase.
class PhraseConverter final : public ChineseConverter {
public:
    void Convert(std::string_view utf8, std::string& out) const override {
        std::string text(utf8);
        for (std::size_t at = text.find("头发"); at != std::string::npos; at = text.find("头发")) {
            text.replace(at, 6, "頭髮");
        }
        out += text;
    }
};

// Marks each text it is handed, so that a test sees where it was cut.
class MarkingConverter final : public ChineseConverter {
public:
    void Convert(std::string_view utf8, std::string& out) const override {
        out += '[';
        out.append(utf8);
        out += ']';
    }
};

std::string Through(ConvertedSource& source, const std::string& raw, std::size_t block) {
    ConvertedText out;
    for (std::size_t at = 0; at < raw.size(); at += block) {
        const std::size_t count = std::min(block, raw.size() - at);
        source.Take(reinterpret_cast<const std::uint8_t*>(raw.data()) + at, count, false, out);
    }
    source.Take(nullptr, 0, true, out);
    return std::string(out.Data(), out.Size());
}

struct BlockCase {
    TextEncoding encoding;
    std::uint32_t markLength;
    std::string raw;
    std::string expected;  // in UTF-8, ConvertedTextEncoding's for these
    std::uint64_t replaced;
};

const BlockCase kBlockCases[] = {
    // Held up to each line end, so that no phrase is cut; the last line at
    // the end.
    {TextEncoding::Utf8, 0, "头发\n头发\r\n头", "頭髮\n頭髮\r\n头", 0},
    {TextEncoding::Utf8, 3, "\xEF\xBB\xBF头发\n", "頭髮\n", 0},
    // Bytes that are no character are replaced before OpenCC sees them.
    {TextEncoding::Utf8, 0, "头\xFF发\n\xC0\x80", "头\xEF\xBF\xBD发\n\xEF\xBF\xBD\xEF\xBF\xBD", 3},
    // UTF-16 goes to UTF-8, its mark left out; its line ends are its own.
    {TextEncoding::Utf16Le, 2, std::string("\xFF\xFE\x34\x59\xD1\x53\x0A\x00\x34\x59", 10),
     "頭髮\n头", 0},
    {TextEncoding::Utf16Be, 2, std::string("\xFE\xFF\x59\x34\x53\xD1\x00\x0A\x59\x34", 10),
     "頭髮\n头", 0},
};

TEST(ConvertedSource, ConvertsWholeLinesWhateverTheBlocks) {
    const auto converter = std::make_shared<PhraseConverter>();
    for (const BlockCase& c : kBlockCases) {
        for (const std::size_t block :
             {std::size_t{1}, std::size_t{2}, std::size_t{5}, c.raw.size()}) {
            ConvertedSource source(converter, c.encoding, c.markLength);
            EXPECT_EQ(Through(source, c.raw, block), c.expected) << c.raw << " by " << block;
            EXPECT_EQ(source.Replaced(), c.replaced) << c.raw;
        }
    }
}

TEST(ConvertedSource, StartsAgainWithTheMarkAndNoCount) {
    const auto converter = std::make_shared<PhraseConverter>();
    ConvertedSource source(converter, TextEncoding::Utf8, 3);
    const std::string raw = "\xEF\xBB\xBF头\xFF发\n头发";
    Through(source, raw.substr(0, 8), 8);
    source.Restart();
    EXPECT_EQ(Through(source, raw, 4), "头\xEF\xBF\xBD发\n頭髮");
    EXPECT_EQ(source.Replaced(), 1U);
    EXPECT_EQ(ConvertedTextEncoding(TextEncoding::Big5), TextEncoding::Utf8);
    EXPECT_EQ(ConvertedTextEncoding(TextEncoding::Utf16Le), TextEncoding::Utf8);
    EXPECT_EQ(ConvertedTextEncoding(TextEncoding::Gb18030), TextEncoding::Gb18030);
}

TEST(ConvertedSource, WritesGb18030InGb18030) {
    if (!ChineseConversionBuiltIn()) GTEST_SKIP() << "this build has no OpenCC";
    LoadedConverter loaded = LoadChineseConverter(ChineseConfig::S2t, DictionaryFolders());
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ChineseConverter>>(loaded));
    ConvertedSource source(std::get<std::shared_ptr<const ChineseConverter>>(loaded),
                           TextEncoding::Gb18030, 0);
    // 头发 in GB18030, then 頭髮 in it.
    EXPECT_EQ(Through(source, "\xCD\xB7\xB7\xA2\n", 1), "\xEE\x5E\xF3\x8C\n");
}

TEST(ConvertedSource, ConvertsALineTooLongToHoldInParts) {
    const auto converter = std::make_shared<MarkingConverter>();
    ConvertedSource source(converter, TextEncoding::Utf8, 0);
    // Two MiB of 头 without a line end: each part ends at a whole character.
    std::string raw;
    for (int n = 0; n < 2 * 1024 * 1024 / 3; ++n) raw += "头";
    const std::string out = Through(source, raw, 256 * 1024);
    std::string joined;
    std::size_t parts = 0;
    for (std::size_t at = 0; at < out.size();) {
        ASSERT_EQ(out[at], '[');
        const std::size_t end = out.find(']', at);
        const std::string part = out.substr(at + 1, end - at - 1);
        EXPECT_EQ(part.size() % 3, 0U);
        joined += part;
        ++parts;
        at = end + 1;
    }
    EXPECT_EQ(joined.size(), raw.size());
    EXPECT_TRUE(joined == raw);
    EXPECT_GT(parts, 1U);
}

// OpenCC's own s2twp.json, as Debian has it.
constexpr const char* kS2twp = R"json({
  "name": "Simplified Chinese to Traditional Chinese (Taiwan standard, with phrases)",
  "segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "STPhrases.ocd2"}},
  "conversion_chain": [{
    "dict": {"type": "group", "dicts": [
      {"type": "ocd2", "file": "STPhrases.ocd2"}, {"type": "ocd2", "file": "STCharacters.ocd2"}]}
  }, {"dict": {"type": "ocd2", "file": "TWPhrases.ocd2"}},
     {"dict": {"type": "ocd2", "file": "TWVariants.ocd2"}}]
})json";

TEST(OpenccConfig, ReadsTheDictionariesOfAConfiguration) {
    const std::optional<OpenccSetup> setup = ReadOpenccSetup(kS2twp);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->segmentation, (DictionaryEntry{"STPhrases.ocd2", {}}));
    ASSERT_EQ(setup->chain.size(), 3U);
    EXPECT_EQ(setup->chain[0],
              (DictionaryEntry{"", {{"STPhrases.ocd2", {}}, {"STCharacters.ocd2", {}}}}));
    EXPECT_EQ(setup->chain[2], (DictionaryEntry{"TWVariants.ocd2", {}}));
    // Each file once, though the phrases serve twice.
    EXPECT_EQ(FilesOf(*setup), (std::vector<std::string>{"STPhrases.ocd2", "STCharacters.ocd2",
                                                         "TWPhrases.ocd2", "TWVariants.ocd2"}));
}

TEST(OpenccConfig, RefusesWhatItCannotLoad) {
    const char* refused[] = {
        "",
        "[]",
        R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "a.ocd2"}}})",
        R"({"segmentation": {"type": "mmseg", "dict": {"type": "text", "file": "a.txt"}},
            "conversion_chain": [{"dict": {"type": "ocd2", "file": "a.ocd2"}}]})",
        R"({"segmentation": {"type": "other", "dict": {"type": "ocd2", "file": "a.ocd2"}},
            "conversion_chain": [{"dict": {"type": "ocd2", "file": "a.ocd2"}}]})",
        R"({"segmentation": {"type": "mmseg", "dict": {"type": "group", "dicts": []}},
            "conversion_chain": [{"dict": {"type": "ocd2", "file": "a.ocd2"}}]})",
        R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "a.ocd2"}},
            "conversion_chain": [{"dict": {"type": "ocd2", "file": "a.ocd2"}}]} x)",
        R"({"segmentation": {"type": "mmseg", "dict": {"type": "ocd2", "file": "a.ocd2})",
    };
    for (const char* json : refused) EXPECT_EQ(ReadOpenccSetup(json), std::nullopt) << json;
    // Escapes and numbers are JSON's.
    const char* escaped =
        R"({"version": 1.5e0, "segmentation": {"type": "mmseg", "dict": {"type": "ocd2",
            "file": "\u5b57\"\\.ocd2"}}, "conversion_chain": [{"dict": {"type": "ocd2",
            "file": "b.ocd2"}}], "more": [true, false, null]})";
    const std::optional<OpenccSetup> setup = ReadOpenccSetup(escaped);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->segmentation.file, "字\"\\.ocd2");
}

}  // namespace
}  // namespace quillan
