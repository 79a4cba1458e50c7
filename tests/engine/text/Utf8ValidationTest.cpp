// The check of well-formed UTF-8 32 bytes at a time against the plain one,
// a character at a time by Utf8CharacterAt, at every scan level: on every
// fault the rule knows, at every place of a block and across blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LineEnds.h"
#include "Utf8Validation.h"

namespace quillan {
namespace {

// Both helpers hand over the text's size, not a C string, so that stray bytes and cut ends reach
// the checks exactly as built.
std::size_t Fast(const std::string& text) {
    return WellFormedUtf8Length(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
std::size_t Plain(const std::string& text) {
    return WellFormedUtf8LengthPlainly(reinterpret_cast<const std::uint8_t*>(text.data()),
                                       text.size());
}

// Restores the scan level in use when a test ends.
class AtEveryLevel : public ::testing::Test {
protected:
    // An ASSERT leaves the test body at its first mismatch, so the reset belongs in the
    // destructor, which runs then too. Without it the last level a test tried would stay in use
    // for the tests after it.
    ~AtEveryLevel() override { UseScanLevel(HighestScanLevel()); }
};

struct Piece {
    const char* what;
    std::string bytes;
    bool wellFormed;
};

// The well-formed entries sit right beside the faults: ED 9F BF is the last character below the
// surrogates and ED A0 80 the first surrogate, as F4 8F BF BF is the last code point and F4 90 80
// 80 one beyond it. The lead before ASCII is two literals because "a" is a hex digit and would be
// read into the escape before it.
const Piece kPieces[] = {
    {"ASCII", "a", true},
    {"two bytes", "\xC3\xA9", true},
    {"three bytes", "\xE4\xB8\xAD", true},
    {"E0 with A0", "\xE0\xA0\x80", true},
    {"ED below A0", "\xED\x9F\xBF", true},
    {"four bytes", "\xF0\x9F\x98\x80", true},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
    {"a lone continuation", "\x80", false},
    {"C0 overlong", "\xC0\x80", false},
    {"C1 overlong", "\xC1\xBF", false},
    {"E0 overlong", "\xE0\x80\x80", false},
    {"a surrogate", "\xED\xA0\x80", false},
    {"F0 overlong", "\xF0\x80\x80\x80", false},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    {"F5", "\xF5\x80\x80\x80", false},
    {"five bytes", "\xF8\x88\x80\x80\x80", false},
    {"FF", "\xFF", false},
    {"a lead before ASCII",
     "\xE4\xB8"
     "a",
     false},
    {"two leads", "\xC3\xC3\xA9", false},
    {"a continuation too many", "\xC3\xA9\xA9", false},
};

TEST_F(AtEveryLevel, EveryFaultAtEveryPlaceOfABlock) {
    for (const ScanLevel level : {ScanLevel::kPlain, ScanLevel::kSse2, ScanLevel::kAvx2}) {
        UseScanLevel(level);
        for (const Piece& piece : kPieces) {
            // 70 starts cover each place of two 32-byte blocks and run into a third. The
            // three-byte filler rounds the start up to a multiple of three, so 31 asks for 33, and
            // puts multibyte text before the piece.
            for (std::size_t before = 0; before < 70; ++before) {
                for (const std::string& filler : {std::string("x"), std::string("\xE4\xB8\xAD")}) {
                    std::string text;
                    while (text.size() < before) text += filler;
                    const std::size_t start = text.size();
                    text += piece.bytes;
                    // More than a block of ASCII follows, so the end of the text never cuts the
                    // piece short.
                    text += std::string(40, 'y');
                    // A faulty piece ends the well-formed length where it begins. The exception is
                    // C3 A9 A9, whose first two bytes are a whole character: after 31 bytes of "x"
                    // the answer is 33.
                    const std::size_t expected =
                        piece.wellFormed ? text.size()
                                         : start + (piece.bytes == "\xC3\xA9\xA9" ? 2 : 0);
                    // The plain check is held to the worked-out length first, which is what lets
                    // the random test use it as the measure.
                    ASSERT_EQ(Plain(text), expected) << piece.what << " after " << start;
                    ASSERT_EQ(Fast(text), expected) << piece.what << " after " << start;
                }
            }
        }
    }
}

// A character that the end of the text cuts short is no whole character,
// wherever the end falls.
TEST_F(AtEveryLevel, ACharacterCutShortByTheEnd) {
    for (const ScanLevel level : {ScanLevel::kPlain, ScanLevel::kAvx2}) {
        UseScanLevel(level);
        // From 28 on, the cut character falls before, across and after the block ends at 32 and
        // 64. With 31 letters and two bytes of a three-byte character, the lead is the last byte
        // of one block, its continuation the first of the next, and the answer is 31.
        for (std::size_t before = 28; before < 70; ++before) {
            for (const std::string& character :
                 {std::string("\xC3\xA9"), std::string("\xE4\xB8\xAD"),
                  std::string("\xF0\x9F\x98\x80")}) {
                for (std::size_t kept = 1; kept < character.size(); ++kept) {
                    const std::string text = std::string(before, 'a') + character.substr(0, kept);
                    ASSERT_EQ(Fast(text), before) << before << " " << kept;
                }
            }
        }
    }
}

TEST_F(AtEveryLevel, RandomTextAgreesWithThePlainCheck) {
    // A fixed seed makes a failing round come again on the next run. The generator runs on from
    // one level to the next, so the levels see different texts.
    std::mt19937 random(35);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kPieces)) - 1);
    for (const ScanLevel level : {ScanLevel::kPlain, ScanLevel::kAvx2}) {
        UseScanLevel(level);
        for (int round = 0; round < 20000; ++round) {
            std::string text;
            const std::size_t pieces = random() % 120;
            // Mostly well-formed, as books are, with a fault now and then.
            for (std::size_t n = 0; n < pieces; ++n) {
                const Piece& piece = kPieces[static_cast<std::size_t>(pick(random))];
                // 13 of the 20 pieces are faulty. Keeping one in eight of those leaves about one
                // fault in five pieces, so the first fault often lies some way into the text.
                if (!piece.wellFormed && random() % 8 != 0) continue;
                text += piece.bytes;
            }
            // One text in four loses its last byte, which may cut a character. The test for empty
            // comes first, as pop_back on an empty string is undefined.
            if (!text.empty() && random() % 4 == 0) text.pop_back();
            ASSERT_EQ(Fast(text), Plain(text)) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace quillan
