// Writes a deterministic GBK-style e-book for the benchmark: lines of random
// double-byte characters (lead 0xB0-0xF7, trail 0xA1-0xFE), each line 20 to
// 140 bytes long including its CR LF. The same size and seed always give the
// same bytes, so figures from different machines compare the same input.
// With --lf every line ends in a lone LF instead (19 to 139 bytes); its lines
// hold the same characters as those of the CR LF book of the same seed.
// With --headings a chapter heading (第 + Chinese numeral + 章 风起云涌)
// stands every 300 to 3000 lines, and now and then a line that starts like
// one but is none (第N次…). With --prose half the characters are drawn
// from the most common ones (的一是不了…，。), so that the book reads as
// Chinese to encoding detection, as a real one does; the others stay random.
//
//   quillan_bookgen [--lf] [--headings] [--prose] OUTPUT [BYTES [SEED]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr std::uint64_t kDefaultSize = std::uint64_t{1} << 30;
constexpr std::uint64_t kDefaultSeed = 20260101;
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::uint32_t kShortestLine = 20;  // bytes, CR LF included
constexpr std::uint32_t kLongestLine = 140;

// SplitMix64: small, fast and fully determined by its seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    // Uniform enough for test data: the modulo bias is far below notice.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

// What the book is made of.
struct BookShape {
    std::string_view lineEnd;  // "\r\n" or "\n"
    bool headings = false;
    bool prose = false;
};

// GBK bytes of the most common characters of Chinese text:
// 的一是不了人我在有他这个们中来上大为和国地到以说时要就出会可也你，。
constexpr std::string_view kCommonCharacters =
    "\xB5\xC4\xD2\xBB\xCA\xC7\xB2\xBB\xC1\xCB\xC8\xCB\xCE\xD2\xD4\xDA\xD3\xD0\xCB\xFB\xD5\xE2"
    "\xB8\xF6\xC3\xC7\xD6\xD0\xC0\xB4\xC9\xCF\xB4\xF3\xCE\xAA\xBA\xCD\xB9\xFA\xB5\xD8\xB5\xBD"
    "\xD2\xD4\xCB\xB5\xCA\xB1\xD2\xAA\xBE\xCD\xB3\xF6\xBB\xE1\xBF\xC9\xD2\xB2\xC4\xE3\xA3\xAC"
    "\xA1\xA3";

// Fills `line` with one line of `length` bytes, the line end included (the
// length is at least the line end's).
void MakeLine(Random& random, std::uint8_t* line, std::uint32_t length, const BookShape& shape) {
    const std::string_view lineEnd = shape.lineEnd;
    const auto endLength = static_cast<std::uint32_t>(lineEnd.size());
    for (std::uint32_t at = 0; at + endLength < length; at += 2) {
        if (shape.prose && random.Below(2) == 0) {
            const std::size_t common = 2 * random.Below(kCommonCharacters.size() / 2);
            line[at] = static_cast<std::uint8_t>(kCommonCharacters[common]);
            line[at + 1] = static_cast<std::uint8_t>(kCommonCharacters[common + 1]);
            continue;
        }
        line[at] = static_cast<std::uint8_t>(0xB0 + random.Below(0xF7 - 0xB0 + 1));
        line[at + 1] = static_cast<std::uint8_t>(0xA1 + random.Below(0xFE - 0xA1 + 1));
    }
    // A line cut short to an odd count of characters' bytes ends in a full
    // stop, not half a character, so that the book stays valid GBK.
    if ((length - endLength) % 2 != 0) line[length - endLength - 1] = '.';
    std::memcpy(line + length - endLength, lineEnd.data(), endLength);
}

// GBK bytes of the characters the headings are made of.
constexpr std::string_view kDi = "\xB5\xDA";                              // 第
constexpr std::string_view kZhang = "\xD5\xC2";                           // 章
constexpr std::string_view kCi = "\xB4\xCE";                              // 次
constexpr std::string_view kLing = "\xC1\xE3";                            // 零
constexpr std::string_view kTitle = " \xB7\xE7\xC6\xF0\xD4\xC6\xD3\xBF";  // 风起云涌
constexpr std::string_view kDigits[] = {"",         "\xD2\xBB", "\xB6\xFE", "\xC8\xFD",
                                        "\xCB\xC4", "\xCE\xE5", "\xC1\xF9", "\xC6\xDF",
                                        "\xB0\xCB", "\xBE\xC5"};             // 一 to 九
constexpr std::string_view kUnits[] = {"\xC7\xA7", "\xB0\xD9", "\xCA\xAE"};  // 千 百 十

// `number` (1 to 9999) in Chinese numerals, GBK: 十五, 一百零五, 一千二百.
std::string ChineseNumeral(std::uint32_t number) {
    const std::uint32_t places[] = {1000, 100, 10};
    std::string numeral;
    bool zero = false;
    for (std::size_t at = 0; at < 3; ++at) {
        const std::uint32_t digit = number / places[at] % 10;
        if (digit == 0) {
            zero = !numeral.empty();
            continue;
        }
        if (zero) numeral += kLing;
        zero = false;
        // 十五, not 一十五, when the number starts with its tens.
        if (!(places[at] == 10 && digit == 1 && numeral.empty())) numeral += kDigits[digit];
        numeral += kUnits[at];
    }
    if (number % 10 != 0) {
        if (zero) numeral += kLing;
        numeral += kDigits[number % 10];
    }
    return numeral;
}

// Lines hold whole characters, so their lengths are even.
std::uint32_t NextLineLength(Random& random) {
    constexpr std::uint32_t kChoices = (kLongestLine - kShortestLine) / 2 + 1;
    return kShortestLine + 2 * random.Below(kChoices);
}

// Puts a heading line (or a line that only starts like one) at `line`;
// returns its length, line end included.
std::uint32_t MakeHeading(std::uint8_t* line, std::uint32_t chapter, bool falseStart,
                          std::string_view lineEnd) {
    std::string text = std::string(kDi) + ChineseNumeral(chapter % 9999 + 1);
    text += falseStart ? std::string(kCi) + std::string(kTitle)
                       : std::string(kZhang) + std::string(kTitle);
    text += lineEnd;
    // A line of the book, not a C string: nothing ends it.
    std::memcpy(line, text.data(), text.size());  // NOLINT(bugprone-not-null-terminated-result)
    return static_cast<std::uint32_t>(text.size());
}

bool WriteBook(std::ofstream& file, std::uint64_t size, std::uint64_t seed,
               const BookShape& shape) {
    const std::string_view lineEnd = shape.lineEnd;
    Random random(seed);
    std::uint32_t chapter = 0;
    std::uint32_t linesToHeading = 0;
    const auto block = std::make_unique<std::uint8_t[]>(kBlockSize + kLongestLine);
    std::size_t filled = 0;
    for (std::uint64_t written = 0; written < size;) {
        // The length drawn counts a CR LF; a line ending in a lone LF is a byte
        // shorter and holds the same characters.
        std::uint32_t length =
            NextLineLength(random) - 2 + static_cast<std::uint32_t>(lineEnd.size());
        // The last line is cut short so that the book has exactly `size` bytes.
        if (size - written < length) length = static_cast<std::uint32_t>(size - written);
        if (shape.headings && linesToHeading-- == 0 && size - written > kLongestLine) {
            linesToHeading = 300 + random.Below(2701);
            // One line in ten that looks like a heading is none.
            const bool falseStart = random.Below(10) == 0;
            length = MakeHeading(block.get() + filled, falseStart ? chapter : ++chapter, falseStart,
                                 lineEnd);
        } else if (length >= lineEnd.size()) {
            MakeLine(random, block.get() + filled, length, shape);
        } else {
            block[filled] = '\n';
        }
        filled += length;
        written += length;
        if (filled >= kBlockSize || written == size) {
            if (!file.write(reinterpret_cast<const char*>(block.get()),
                            static_cast<std::streamsize>(filled))) {
                return false;
            }
            filled = 0;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    bool lfOnly = false;
    BookShape shape;
    for (; argc > 1 && std::string_view(argv[1]).starts_with("--"); --argc, ++argv) {
        const std::string_view option = argv[1];
        if (option == "--lf") {
            lfOnly = true;
        } else if (option == "--headings") {
            shape.headings = true;
        } else if (option == "--prose") {
            shape.prose = true;
        } else {
            break;
        }
    }
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s [--lf] [--headings] [--prose] OUTPUT [BYTES [SEED]]\n",
                     program);
        return 2;
    }
    const std::uint64_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : kDefaultSize;
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : kDefaultSeed;
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    shape.lineEnd = lfOnly ? "\n" : "\r\n";
    const bool written = file && WriteBook(file, size, seed, shape);
    file.close();
    if (!written || !file) {
        std::fprintf(stderr, "%s: cannot write the book\n", argv[1]);
        return 1;
    }
    return 0;
}
