#include "EncodingDetection.h"

#include <uchardet.h>

#include <algorithm>
#include <bitset>
#include <memory>
#include <string_view>

#include "ByteOrderMark.h"
#include "TextConverter.h"

namespace quillan {

namespace {

// Characters that make up a large share of any Chinese text, in their
// simplified and traditional forms. Text decoded in the wrong encoding is
// made of rare characters instead.
constexpr std::u32string_view kCommonCharacters =
    U"的一是不了人我在有他这个们中来上大为和国地到以说时要就出会可也你对生能而子那得于着下自之年过"
    U"发"
    U"后作里用道行所然家种事成方多经么去法学如都同现当没动面起看定天分还进好小部其些主样理心她本前"
    U"开"
    U"但因只从想实日军者意无力它与长把机十民第公此已工使情明性知全三又关点正业外将两高间由问很最重"
    U"并"
    U"物手应战向头文体政美相见被利什二等产或新己制身果加西斯月话合回特代内信表化老给世位次度门任常"
    U"先"
    U"海通教儿原东声提立及比员解水名真论处走义各入几口认条平系气题活尔更别打女变四神总何电数安少报"
    U"才"
    U"结反受目太量再感建务做接必场件计管期市直德资命山金指克许统区保至队形社便空决治展马科司五基眼"
    U"书"
    U"非则听白却界达光放强即像难且权思王象完设式色路记南品住告类求据程北边死张该交规万取拉格望觉术"
    U"领"
    U"共确传师观清今切院让识候带导争运笑飞风步改收根干造言联持组每济车亲极林服快办议往元英士证近失"
    U"转"
    U"夫令准布始怎呢存未远叫台单影具罗字爱击流备兵连调深商算质团集百需价花党华城石级整府离况亚请技"
    U"际"
    U"约示复病息究线似官火断精满支视消越器容照须九增研写称企八功吗包片史委乎查轻易早曾除农找装广显"
    U"吧"
    U"阿李标谈吃图念六引历首医局突专费号尽另周较注语仅考落青随选列武红响虽推势参希古众构房半节土投"
    U"某"
    U"這們個來時會對後麼裡發過還沒經當從動現樣將與點種兩長見問開關實體無聽書東車門頭話邊應氣學為於"
    U"說國樣間們嗎讓麼聲見頭歲媽覺親記讀愛進誰難錢東變裡從點總認問題給這樣還們兒師們號員業聽說愛陽"
    U"，。！？、；：“”‘’（）《》…—";

bool IsCommon(char32_t character) {
    static const std::bitset<0x10000> common = [] {
        std::bitset<0x10000> bits;
        for (const char32_t c : kCommonCharacters) bits.set(c);
        return bits;
    }();
    return character < 0x10000 && common.test(character);
}

// How a text reads in one encoding.
struct Reading {
    std::uint64_t invalid = 0;     // bytes or units that start no character
    std::uint64_t multibyte = 0;   // valid characters of more than one byte
    std::uint64_t common = 0;      // of those, common Chinese characters
    std::uint64_t characters = 0;  // all of them, the invalid included
};

// Decodes UTF-8 made by a converter, calling `take` with each code point.
template <class Take>
void ForEachCodePoint(const char* bytes, std::size_t count, Take take) {
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes);
    const std::uint8_t* const end = at + count;
    while (at < end) {
        const Character character = CharacterAt(TextEncoding::Utf8, at, end - at);
        char32_t point = at[0];
        if (character.length == 2) point = (at[0] & 0x1F) << 6 | (at[1] & 0x3F);
        if (character.length == 3)
            point = (at[0] & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F);
        if (character.length == 4) point = 0x10000;
        take(point);
        at += character.length;
    }
}

// Reads a sample in `encoding`: from its start if it opens the text, else
// from the first place where a character surely starts (a sample that has
// none is left out); and to its end if it ends the text, else without its
// last few bytes, which may be a character cut short.
void Read(TextEncoding encoding, std::span<const std::uint8_t> sample, bool opensText,
          bool endsText, TextConverter* toUtf8, Reading& reading, ConvertedText& decoded) {
    std::size_t at = 0;
    std::size_t end = sample.size();
    if (!opensText) {
        while (at < end && !CharacterSurelyStartsAt(encoding, sample.data(), at)) ++at;
    }
    if (!endsText) end = end > at + kLongestCharacter ? end - kLongestCharacter : at;
    const std::size_t from = at;
    while (at < end) {
        const Character character = CharacterAt(encoding, sample.data() + at, sample.size() - at);
        if (!character.valid) ++reading.invalid;
        if (character.valid && character.length > 1) ++reading.multibyte;
        ++reading.characters;
        at += character.length;
    }
    if (toUtf8 == nullptr || at <= from) return;
    decoded.Clear();
    toUtf8->Convert(sample.data() + from, at - from, decoded);
    ForEachCodePoint(decoded.Data(), decoded.Size(), [&](char32_t point) {
        if (IsCommon(point)) ++reading.common;
    });
}

Reading ReadAll(TextEncoding encoding, const std::vector<std::span<const std::uint8_t>>& samples,
                bool decode) {
    Reading reading;
    std::unique_ptr<TextConverter> toUtf8;
    if (decode) toUtf8 = TextConverter::Open(encoding, PieceEncoding::Utf8);
    ConvertedText decoded;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        Read(encoding, samples[index], index == 0, samples.size() == 1, toUtf8.get(), reading,
             decoded);
    }
    return reading;
}

// Whether text is UTF-8 but for at most one bad byte in a hundred
// characters: the corrupt bytes of a UTF-8 text.
bool MostlyUtf8(const Reading& utf8) {
    return utf8.invalid * 100 <= utf8.characters;
}

// The same, and its characters of more than one byte outnumber the bad bytes
// tenfold, which text in GB18030 or Big5 read as UTF-8 never does, not even
// a word of it among English.
bool SurelyUtf8(const Reading& utf8) {
    return utf8.invalid == 0 || (MostlyUtf8(utf8) && utf8.invalid * 10 <= utf8.multibyte);
}

// Whether text read this way is Chinese: few faults, and the common
// characters a real share of its characters. A text with a few corrupt
// bytes still fits.
bool Fits(const Reading& reading) {
    return reading.multibyte > 0 && reading.invalid * 50 <= reading.multibyte &&
           reading.common * 10 >= reading.multibyte;
}

double Share(const Reading& reading) {
    return reading.multibyte == 0 ? 0.0
                                  : static_cast<double>(reading.common) / reading.multibyte -
                                        static_cast<double>(reading.invalid) / reading.multibyte;
}

// uchardet's opinion: GB18030, Big5, or nothing.
std::optional<TextEncoding> AskUchardet(const std::vector<std::span<const std::uint8_t>>& samples) {
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
        uchardet_new(), uchardet_delete);
    for (const auto& sample : samples) {
        uchardet_handle_data(detector.get(), reinterpret_cast<const char*>(sample.data()),
                             sample.size());
    }
    uchardet_data_end(detector.get());
    const std::string_view charset = uchardet_get_charset(detector.get());
    if (charset.starts_with("BIG5") || charset.starts_with("Big5")) return TextEncoding::Big5;
    if (charset.starts_with("GB") || charset.starts_with("gb")) return TextEncoding::Gb18030;
    return std::nullopt;
}

// Bytes read from each of the start, the middle and the end of a source.
constexpr std::uint32_t kSampleSize = 64 * 1024;

}  // namespace

std::optional<TextEncoding> DetectEncoding(
    const std::vector<std::span<const std::uint8_t>>& samples) {
    const Reading utf8 = ReadAll(TextEncoding::Utf8, samples, false);
    if (SurelyUtf8(utf8)) return TextEncoding::Utf8;
    const Reading gb = ReadAll(TextEncoding::Gb18030, samples, true);
    const Reading big5 = ReadAll(TextEncoding::Big5, samples, true);
    const bool gbFits = Fits(gb);
    const bool big5Fits = Fits(big5);
    if (!gbFits && !big5Fits) {
        // Not Chinese in either: English or other text with a stray byte.
        if (MostlyUtf8(utf8)) return TextEncoding::Utf8;
        return std::nullopt;
    }
    if (gbFits != big5Fits) return gbFits ? TextEncoding::Gb18030 : TextEncoding::Big5;
    const double gbShare = Share(gb);
    const double big5Share = Share(big5);
    if (gbShare > big5Share + 0.05) return TextEncoding::Gb18030;
    if (big5Share > gbShare + 0.05) return TextEncoding::Big5;
    if (const auto told = AskUchardet(samples)) return told;
    return gbShare >= big5Share ? TextEncoding::Gb18030 : TextEncoding::Big5;
}

std::optional<TextEncoding> EncodingOfMark(ByteOrderMark mark) {
    switch (mark) {
        case ByteOrderMark::Utf8:
            return TextEncoding::Utf8;
        case ByteOrderMark::Utf16LittleEndian:
            return TextEncoding::Utf16Le;
        case ByteOrderMark::Utf16BigEndian:
            return TextEncoding::Utf16Be;
        case ByteOrderMark::None:
            break;
    }
    return std::nullopt;
}

std::optional<TextEncoding> DetectEncoding(TextReadStream& source) {
    std::uint8_t start[kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, kLongestMark);
    if (const auto marked = EncodingOfMark(DetectByteOrderMark({start, got}))) return marked;
    const std::uint64_t length = source.GetLength();
    std::vector<std::uint8_t> bytes;
    std::vector<std::span<const std::uint8_t>> samples;
    if (length <= 3 * kSampleSize) {
        bytes.resize(length);
        bytes.resize(source.PeekAt(0, bytes.data(), static_cast<std::uint32_t>(length)));
        samples.emplace_back(bytes);
        return DetectEncoding(samples);
    }
    bytes.resize(3 * kSampleSize);
    const std::uint64_t offsets[] = {0, length / 2 - kSampleSize / 2, length - kSampleSize};
    std::size_t filled = 0;
    std::vector<std::size_t> sizes;
    for (const std::uint64_t offset : offsets) {
        const std::uint32_t read = source.PeekAt(offset, bytes.data() + filled, kSampleSize);
        sizes.push_back(read);
        filled += kSampleSize;
    }
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        samples.emplace_back(bytes.data() + index * kSampleSize, sizes[index]);
    }
    return DetectEncoding(samples);
}

}  // namespace quillan
