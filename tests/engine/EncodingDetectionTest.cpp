/*
 * Checks which encoding DetectEncoding reports, for bytes held in memory and for files opened
 * through a TextReadStream. The Detect helper passes a text as one single sample, and the kTexts
 * table pairs texts with the answer expected for them. An empty optional means that no encoding
 * could be told.
 */
#include <gtest/gtest.h>

#include "EncodingDetection.h"
#include "EncodingSamples.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using namespace quillan::testing;

std::optional<TextEncoding> Detect(std::string_view text) {
    const std::vector<std::span<const std::uint8_t>> samples{
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
    return DetectEncoding(samples);
}

struct DetectionCase {
    const char* what;
    std::string_view text;
    std::optional<TextEncoding> encoding;
};

// A few corrupt bytes do not change the answer, and plain ASCII counts as UTF-8. Shift_JIS and
// Latin-1 must give nothing rather than the nearest guess.
const DetectionCase kTexts[] = {
    {"GBK", kGbkText, TextEncoding::Gb18030},
    {"GB18030 with four-byte characters", kGb18030FourByteText, TextEncoding::Gb18030},
    {"Big5", kBig5Text, TextEncoding::Big5},
    {"UTF-8", kUtf8Text, TextEncoding::Utf8},
    {"GBK with corrupt bytes", kGbkCorruptText, TextEncoding::Gb18030},
    {"Big5 with corrupt bytes", kBig5CorruptText, TextEncoding::Big5},
    {"UTF-8 with a corrupt byte", kUtf8CorruptText, TextEncoding::Utf8},
    {"plain ASCII", "Chapter One\r\nIt was a dark night.\r\n", TextEncoding::Utf8},
    {"Japanese in Shift_JIS", kShiftJisText, std::nullopt},
    {"Latin-1", "Caf\xE9 cr\xE8me, d\xE9j\xE0 vu, na\xEFve r\xE9sum\xE9.\r\n", std::nullopt},
};

TEST(EncodingDetection, TellsTheEncodingOfRealShapedTexts) {
    for (const DetectionCase& c : kTexts) EXPECT_EQ(Detect(c.text), c.encoding) << c.what;
}

// A large source is read from its start, middle and end only; a mark at the
// start decides without reading further.
TEST(EncodingDetection, SamplesALargeSourceAndHeedsItsMark) {
    TempFolder folder;
    std::string big;
    while (big.size() < 400 * 1024) big += std::string(kBig5Text) + "\r\n";
    const auto path = folder.Path() / "big5.txt";
    WriteBytes(path, big);
    TextReadStream source;
    ASSERT_TRUE(source.Open(path.wstring()));
    EXPECT_EQ(DetectEncoding(source), TextEncoding::Big5);
    source.Close();

    // FF FE is the UTF-16LE mark. The GBK text behind it would give GB18030 by itself, so the
    // result shows that the mark outranks the text.
    const auto marked = folder.Path() / "marked.txt";
    WriteBytes(marked, std::string("\xFF\xFE", 2) + std::string(kGbkText));
    ASSERT_TRUE(source.Open(marked.wstring()));
    EXPECT_EQ(DetectEncoding(source), TextEncoding::Utf16Le);
}

}  // namespace
}  // namespace quillan
