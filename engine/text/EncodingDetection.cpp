#include "EncodingDetection.h"

#include <uchardet.h>

#include <cstring>
#include <memory>
#include <string_view>

#include "ByteOrderMark.h"
#include "CharacterPairs.h"

namespace quillan {

namespace {

// How a text reads in one encoding.
struct Reading {
    std::uint64_t invalid = 0;     // bytes or units that start no character
    std::uint64_t multibyte = 0;   // valid characters of more than one byte
    std::uint64_t common = 0;      // of those, common Chinese characters
    std::uint64_t characters = 0;  // all of them, the invalid included
};

// Where to read in a sample: [from, end), a character that starts before
// the end read whole if the sample holds it.
struct Stretch {
    const std::uint8_t* bytes;  // the sample
    std::size_t size;
    std::size_t from;
    std::size_t end;
};

bool EightAsciiBytes(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return (word & 0x8080808080808080) == 0;
}

using CharacterRule = Character (*)(const std::uint8_t* bytes, std::size_t available);

void Count(Reading& reading, Character character) {
    ++reading.characters;
    if (!character.valid) ++reading.invalid;
    if (character.valid && character.length > 1) ++reading.multibyte;
}

// Reads a stretch as UTF-8, and stops early once more than `maxInvalid`
// bytes start no character. Runs of ASCII are passed over eight bytes at a
// time.
void ReadUtf8(const Stretch& stretch, std::uint64_t maxInvalid, Reading& counted) {
    // Counted here, not through `counted`, which the bytes read may alias.
    Reading reading = counted;
    const std::uint8_t* const bytes = stretch.bytes;
    std::size_t at = stretch.from;
    while (at < stretch.end && reading.invalid <= maxInvalid) {
        if (stretch.end - at >= 8 && EightAsciiBytes(bytes + at)) {
            at += 8;
            reading.characters += 8;
            continue;
        }
        const Character character = Utf8CharacterAt(bytes + at, stretch.size - at);
        Count(reading, character);
        at += character.length;
    }
    counted = reading;
}

// Reads a stretch in GB18030 or Big5 a character at a time, each by one
// look at its first two bytes; the byte rule decides only where those are
// not enough (a four-byte form, the sample's last byte).
class ChineseReader {
public:
    ChineseReader(TextEncoding encoding, const Stretch& stretch)
        : m_readings(PairReadingsOf(encoding)),
          m_characterAt(encoding == TextEncoding::Gb18030 ? Gb18030CharacterAt : Big5CharacterAt),
          m_stretch(stretch),
          m_at(stretch.from) {}

    bool Done() const { return m_at >= m_stretch.end; }

    void Step() {
        const std::uint8_t* const bytes = m_stretch.bytes;
        const PairReading reading = m_at + 1 < m_stretch.size
                                        ? m_readings[bytes[m_at] << 8 | bytes[m_at + 1]]
                                        : PairReading::Longer;
        if (reading == PairReading::Longer) {
            const Character character = m_characterAt(bytes + m_at, m_stretch.size - m_at);
            Count(m_counted, character);
            m_at += character.length;
            return;
        }
        const bool twoBytes = reading == PairReading::Rare || reading == PairReading::Common;
        ++m_counted.characters;
        m_counted.invalid += reading == PairReading::Invalid;
        m_counted.multibyte += twoBytes;
        m_counted.common += reading == PairReading::Common;
        m_at += twoBytes ? 2 : 1;
    }

    void AddTo(Reading& reading) const {
        reading.invalid += m_counted.invalid;
        reading.multibyte += m_counted.multibyte;
        reading.common += m_counted.common;
        reading.characters += m_counted.characters;
    }

private:
    const PairReadings& m_readings;
    const CharacterRule m_characterAt;
    const Stretch m_stretch;
    std::size_t m_at;
    Reading m_counted;
};

// The stretch of a sample to read in `encoding`: from its start if it opens
// the text, else from the first place where a character surely starts (a
// sample that has none is left out); and to its end if it ends the text,
// else without its last few bytes, which may be a character cut short.
Stretch StretchOf(TextEncoding encoding, std::span<const std::uint8_t> sample, bool opensText,
                  bool endsText) {
    Stretch stretch{sample.data(), sample.size(), 0, sample.size()};
    if (!opensText) {
        while (stretch.from < stretch.end &&
               !CharacterSurelyStartsAt(encoding, stretch.bytes, stretch.from)) {
            ++stretch.from;
        }
    }
    if (!endsText) {
        stretch.end = stretch.end > stretch.from + kLongestCharacter
                          ? stretch.end - kLongestCharacter
                          : stretch.from;
    }
    return stretch;
}

// Reads the samples as UTF-8, giving up once more than `maxInvalid` bytes
// start no character.
Reading ReadAsUtf8(const std::vector<std::span<const std::uint8_t>>& samples,
                   std::uint64_t maxInvalid) {
    Reading reading;
    for (std::size_t index = 0; index < samples.size() && reading.invalid <= maxInvalid; ++index) {
        const bool endsText = samples.size() == 1;
        ReadUtf8(StretchOf(TextEncoding::Utf8, samples[index], index == 0, endsText), maxInvalid,
                 reading);
    }
    return reading;
}

struct ChineseReadings {
    Reading gb18030;
    Reading big5;
};

// Reads the samples in GB18030 and in Big5 at once: the two readings depend
// on nothing of each other, so the processor takes their steps side by side.
ChineseReadings ReadAsChinese(const std::vector<std::span<const std::uint8_t>>& samples) {
    ChineseReadings readings;
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const bool opensText = index == 0;
        const bool endsText = samples.size() == 1;
        ChineseReader gb(TextEncoding::Gb18030,
                         StretchOf(TextEncoding::Gb18030, samples[index], opensText, endsText));
        ChineseReader big5(TextEncoding::Big5,
                           StretchOf(TextEncoding::Big5, samples[index], opensText, endsText));
        while (!gb.Done() && !big5.Done()) {
            gb.Step();
            big5.Step();
        }
        while (!gb.Done()) gb.Step();
        while (!big5.Done()) big5.Step();
        gb.AddTo(readings.gb18030);
        big5.AddTo(readings.big5);
    }
    return readings;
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

}  // namespace

std::optional<TextEncoding> DetectEncoding(
    const std::vector<std::span<const std::uint8_t>>& samples) {
    std::uint64_t bytes = 0;
    for (const auto& sample : samples) bytes += sample.size();
    // Past one bad byte in a hundred, the text is not UTF-8 by any rule.
    const Reading utf8 = ReadAsUtf8(samples, bytes / 100);
    if (SurelyUtf8(utf8)) return TextEncoding::Utf8;
    const auto [gb, big5] = ReadAsChinese(samples);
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

}  // namespace quillan
