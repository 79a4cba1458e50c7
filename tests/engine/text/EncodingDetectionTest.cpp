#include <gtest/gtest.h>

#include "EncodingDetection.h"
#include "EncodingSamples.h"
#include "SourceEncoding.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using namespace quillan::testing;

std::optional<TextEncoding> Detect(std::string_view text) {
    // One sample spans the whole text. The span only points at the caller's bytes, so the text has
    // to live until the call returns.
    const std::vector<std::span<const std::uint8_t>> samples{
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
    return DetectEncoding(samples);
}

struct DetectionCase {
    // Printed when the case fails, to tell which row it was.
    const char* what;
    std::string_view text;
    std::optional<TextEncoding> encoding;
};

// Plain ASCII is expected as UTF-8 because every ASCII text is also valid UTF-8.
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

// The first `count` characters of `text` in `encoding`, from as many copies
// of it as it takes.
std::string FirstCharacters(TextEncoding encoding, std::string_view text, std::size_t count) {
    std::string made;
    for (std::size_t taken = 0, at = 0; taken < count; ++taken) {
        // Starting over only at the exact end keeps each copy's characters whole. The text must
        // not be empty, or there is nothing to take.
        if (at == text.size()) at = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data()) + at;
        const std::uint32_t length = CharacterAt(encoding, bytes, text.size() - at).length;
        made.append(text.substr(at, length));
        at += length;
    }
    return made;
}

// `count` bytes that start no character in any of the encodings (FF), put
// between characters and spread evenly over the text.
std::string WithBadBytes(TextEncoding encoding, const std::string& text, std::size_t count) {
    // Byte offsets at which characters begin. Inserting only there leaves every character intact,
    // so each FF adds one fault and no more.
    std::vector<std::size_t> starts;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t at = 0; at < text.size();
         at += CharacterAt(encoding, bytes + at, text.size() - at).length) {
        starts.push_back(at);
    }
    std::string made = text;
    // Working from the last place to the first keeps the smaller offsets right, since an insertion
    // moves only what follows it.
    for (std::size_t bad = count; bad > 0; --bad) {
        // Picks the middle of each of `count` equal slices: for 100 characters and 2 bad bytes,
        // the FFs go before characters 75 and then 25, counted from 0. The index stays below the
        // number of characters, but the text must have at least one.
        made.insert(starts[(2 * bad - 1) * starts.size() / (2 * count)], 1, '\xFF');
    }
    return made;
}

struct CorruptCase {
    const char* what;
    // Owns its bytes, unlike the view in DetectionCase, because these texts are built as
    // temporaries that a view would outlive.
    std::string text;
    std::optional<TextEncoding> encoding;
};

// Well-formed UTF-8 but for at most one bad byte in a hundred characters is
// UTF-8; more is not, and Chinese in GBK or Big5 is never taken for it, not
// even a word or two of it in English text.
TEST(EncodingDetection, ForgivesUtf8AFewBadBytesAndNoMore) {
    using enum TextEncoding;
    // With 100 characters, one bad byte is exactly the share allowed and two are already over it.
    const std::string shortUtf8 = FirstCharacters(Utf8, kUtf8Text, 100);
    // The same limit at length: 50 bad bytes in 5000 characters just pass, while 400 make eight in
    // a hundred.
    const std::string longUtf8 = FirstCharacters(Utf8, kUtf8Text, 5000);
    const std::string english(300, 'x');
    // B5, like B2 in the Big5 word, can only continue a UTF-8 character, never start one, so after
    // an ASCII letter it is malformed.
    const std::string gbkWord = "\xB5\xDA\xD2\xBB\xD5\xC2";   // 第一章
    // The second character ends in 40, an ASCII '@', so a Big5 trail byte need not have its high
    // bit set.
    const std::string big5Word = "\xB2\xC4\xA4\x40\xB3\xB9";  // 第一章
    const CorruptCase cases[] = {
        {"100 UTF-8 characters", shortUtf8, Utf8},
        {"100 UTF-8 characters, one bad byte", WithBadBytes(Utf8, shortUtf8, 1), Utf8},
        {"100 UTF-8 characters, two bad bytes", WithBadBytes(Utf8, shortUtf8, 2), std::nullopt},
        {"100 UTF-8 characters, ten bad bytes", WithBadBytes(Utf8, shortUtf8, 10), std::nullopt},
        {"5000 UTF-8 characters, a few bad bytes", WithBadBytes(Utf8, longUtf8, 7), Utf8},
        {"5000 UTF-8 characters, one bad byte in a hundred", WithBadBytes(Utf8, longUtf8, 50),
         Utf8},
        {"5000 UTF-8 characters, many bad bytes", WithBadBytes(Utf8, longUtf8, 400), std::nullopt},
        {"English, one stray byte", WithBadBytes(Utf8, english, 1), Utf8},
        {"100 GBK characters", FirstCharacters(Gb18030, kGbkText, 100), Gb18030},
        {"100 GBK characters, one bad byte",
         WithBadBytes(Gb18030, FirstCharacters(Gb18030, kGbkText, 100), 1), Gb18030},
        {"5000 GBK characters, a few bad bytes",
         WithBadBytes(Gb18030, FirstCharacters(Gb18030, kGbkText, 5000), 7), Gb18030},
        {"100 Big5 characters", FirstCharacters(Big5, kBig5Text, 100), Big5},
        {"100 Big5 characters, one bad byte",
         WithBadBytes(Big5, FirstCharacters(Big5, kBig5Text, 100), 1), Big5},
        {"5000 Big5 characters, a few bad bytes",
         WithBadBytes(Big5, FirstCharacters(Big5, kBig5Text, 5000), 7), Big5},
        {"English with a word of GBK", english + gbkWord + english, Gb18030},
        {"English with a word of Big5", english + big5Word + english, Big5},
    };
    for (const CorruptCase& c : cases) EXPECT_EQ(Detect(c.text), c.encoding) << c.what;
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
    EXPECT_EQ(DetectEncoding(source, ByteOrderMark::None), TextEncoding::Big5);
    source.Close();

    const auto marked = folder.Path() / "marked.txt";
    WriteBytes(marked, std::string("\xFF\xFE", 2) + std::string(kGbkText));
    ASSERT_TRUE(source.Open(marked.wstring()));
    EXPECT_EQ(DetectEncoding(source, ByteOrderMark::Utf16LittleEndian), TextEncoding::Utf16Le);
    // The mark decides: a source read as unmarked is sampled.
    EXPECT_NE(DetectEncoding(source, ByteOrderMark::None), TextEncoding::Utf16Le);
}

}  // namespace
}  // namespace quillan
