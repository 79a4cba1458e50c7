// The engine's converters into UTF-8 against the system's: the same bytes
// and the same count of replaced characters for every character of each
// encoding on its own and among others, for well-formed text and for text
// with bytes that are no character, wherever a call ends.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TextConverter.h"

namespace quillan {
namespace {

using Bytes = std::string;

struct Converted {
    Bytes bytes;
    std::uint64_t replaced = 0;
    bool operator==(const Converted&) const = default;
};

Converted ConvertWith(TextConverter& converter, const Bytes& text) {
    ConvertedText out;
    Converted converted;
    converted.replaced =
        converter.Convert(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
    converted.bytes.assign(out.Data(), out.Size());
    return converted;
}

// Both converters of one encoding into one form of UTF-8.
struct Pair {
    std::unique_ptr<TextConverter> engine;
    std::unique_ptr<TextConverter> system;
};

Pair Converters(TextEncoding from, PieceEncoding to = PieceEncoding::Utf8) {
    return {TextConverter::Open(from, to), TextConverter::OpenSystem(from, to)};
}

constexpr TextEncoding kEncodings[] = {TextEncoding::Gb18030, TextEncoding::Big5,
                                       TextEncoding::Utf8, TextEncoding::Utf16Le,
                                       TextEncoding::Utf16Be};

// Every two bytes with a high first byte, alone and between ASCII: the
// table of two-byte characters is filled from these.
TEST(Utf8Conversion, EveryPairAsTheSystemConvertsIt) {
    for (const TextEncoding encoding : kEncodings) {
        Pair converters = Converters(encoding);
        for (unsigned lead = 0; lead < 0x100; ++lead) {
            // UTF-16 has no lead bytes: every unit is checked below.
            if (lead < 0x80 && !IsUtf16(encoding)) continue;
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                const Bytes pair{static_cast<char>(lead), static_cast<char>(trail)};
                for (const Bytes& text : {pair, "a" + pair + "b", pair + pair}) {
                    ASSERT_EQ(ConvertWith(*converters.engine, text),
                              ConvertWith(*converters.system, text))
                        << static_cast<int>(encoding) << " " << std::hex << lead << " " << trail;
                }
            }
        }
    }
}

// Four-byte characters of GB18030 over the planes it maps, and beyond them.
TEST(Utf8Conversion, FourByteGb18030AsTheSystemConvertsIt) {
    Pair converters = Converters(TextEncoding::Gb18030);
    for (const unsigned first : {0x81u, 0x82u, 0x84u, 0x85u, 0x8Fu, 0x90u, 0xE3u, 0xE4u, 0xFEu}) {
        for (unsigned second = 0x30; second <= 0x39; ++second) {
            for (unsigned third = 0x81; third <= 0xFE; third += 5) {
                for (unsigned fourth = 0x30; fourth <= 0x39; ++fourth) {
                    const Bytes text{static_cast<char>(first), static_cast<char>(second),
                                     static_cast<char>(third), static_cast<char>(fourth)};
                    ASSERT_EQ(ConvertWith(*converters.engine, "x" + text),
                              ConvertWith(*converters.system, "x" + text))
                        << std::hex << first << second << third << fourth;
                }
            }
        }
    }
}

// Text of each encoding made of the kinds of bytes it holds: ASCII and line
// ends, characters of two bytes and four, bytes that start none, and
// characters cut short, at the end too.
Bytes RandomText(TextEncoding encoding, std::mt19937& random) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> kind(0, 9);
    auto in = [&](int low, int high) {
        return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
    };
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    Bytes text;
    while (text.size() < length) {
        const int k = kind(random);
        if (k < 3) {
            text += k == 0 ? in(0x0A, 0x0D) : in(0x20, 0x7E);
            if (IsUtf16(encoding)) text += '\0';
        } else if (k == 9) {
            text += static_cast<char>(byte(random));
        } else if (encoding == TextEncoding::Utf8) {
            const char32_t c = k == 8 ? 0x10000 + static_cast<char32_t>(byte(random)) * 0x300
                                      : static_cast<char32_t>(in(0x01, 0x7F)) << 8 | 0x80;
            char utf8[4];
            const int size = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
            if (size == 2) {
                utf8[0] = static_cast<char>(0xC0 | c >> 6);
                utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
            } else if (size == 3) {
                utf8[0] = static_cast<char>(0xE0 | c >> 12);
                utf8[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
            } else {
                utf8[0] = static_cast<char>(0xF0 | c >> 18);
                utf8[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
                utf8[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
                utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
            }
            text.append(utf8, static_cast<std::size_t>(size));
        } else if (IsUtf16(encoding)) {
            // Units of every kind, surrogates alone and paired.
            const bool big = encoding == TextEncoding::Utf16Be;
            auto unit = [&](int value) {
                const char high = static_cast<char>(value >> 8);
                const char low = static_cast<char>(value & 0xFF);
                text += big ? high : low;
                text += big ? low : high;
            };
            if (k == 8) {
                unit(0xD800 + byte(random) * 4);
                unit(0xDC00 + byte(random) * 4);
            } else {
                unit(k == 7 ? 0xD800 + byte(random) * 8 : byte(random) << 8 | byte(random));
            }
        } else if (k == 8 && encoding == TextEncoding::Gb18030) {
            text += {in(0x81, 0x84), in(0x30, 0x39), in(0x81, 0xFE), in(0x30, 0x39)};
        } else {
            text += {in(0x81, 0xFE), in(0x40, 0xFE)};
        }
    }
    // A character cut short by the end of the text, now and then.
    if (!text.empty() && kind(random) == 0) text.pop_back();
    return text;
}

TEST(Utf8Conversion, RandomTextAsTheSystemConvertsIt) {
    std::mt19937 random(35);
    for (const PieceEncoding to : {PieceEncoding::Utf8, PieceEncoding::Utf8WithMark}) {
        for (const TextEncoding encoding : kEncodings) {
            Pair converters = Converters(encoding, to);
            for (int n = 0; n < 3000; ++n) {
                const Bytes text = RandomText(encoding, random);
                ASSERT_EQ(ConvertWith(*converters.engine, text),
                          ConvertWith(*converters.system, text))
                    << static_cast<int>(encoding) << " text " << n;
            }
        }
    }
}

// A converter is used for many calls: what one call leaves in its tables
// or its output changes nothing of the next.
TEST(Utf8Conversion, CallAfterCallAppends) {
    std::mt19937 random(7);
    for (const TextEncoding encoding : kEncodings) {
        Pair converters = Converters(encoding);
        ConvertedText engine;
        ConvertedText system;
        std::uint64_t engineReplaced = 0;
        std::uint64_t systemReplaced = 0;
        for (int n = 0; n < 200; ++n) {
            const Bytes text = RandomText(encoding, random);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            engineReplaced += converters.engine->Convert(bytes, text.size(), engine);
            systemReplaced += converters.system->Convert(bytes, text.size(), system);
        }
        EXPECT_EQ(Bytes(engine.Data(), engine.Size()), Bytes(system.Data(), system.Size()));
        EXPECT_EQ(engineReplaced, systemReplaced);
        EXPECT_GT(engineReplaced, 0u);
    }
}

}  // namespace
}  // namespace quillan
