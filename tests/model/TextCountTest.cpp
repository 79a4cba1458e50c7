// The counts of a book in stretches of whole lines side by side: the same
// characters, lines, text length and places as a count by the character,
// whatever the stretches, on books whose line ends, marks, bad bytes, end
// of text and long lines fall across every kind of edge.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ModelBooks.h"
#include "TempFolder.h"
#include "TextCount.h"

namespace quillan::model {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

// Lines of random length and kind: characters of one to four bytes, line
// ends CR LF, LF, or a CR alone, now and then a byte no encoding reads.
Bytes RandomBook(std::size_t size, unsigned seed, bool endOfText) {
    // Includes a character of four bytes in UTF-8, a four-byte GB18030 code and stray bytes. A
    // lone CR may be followed by a LF from the next draw and so become a pair.
    static const char* const kPieces[] = {"天", "色",   "a",    "Z",    " ",
                                          "，", "𠀀",   "é",    "\r\n", "\n",
                                          "\r", "\x80", "\xFF", "\x81", "\x81\x30\x81\x30"};
    // A fixed seed gives the same book on each run, so a failure can be repeated.
    std::mt19937 random(seed);
    Bytes book;
    while (book.size() < size) {
        book += kPieces[random() % std::size(kPieces)];
        // Runs of plain characters, as most of a book is.
        if (random() % 4 == 0) book += Bytes(random() % 200, 'x');
        if (random() % 3 == 0) {
            for (unsigned count = random() % 60; count > 0; --count) book += "色";
        }
    }
    // Overwrites one byte within the 1000 after the middle, perhaps inside a character. The book
    // needs some 2000 bytes for the index to stay within it.
    if (endOfText) book[book.size() / 2 + random() % 1000] = '\x1A';
    return book;
}

// Compares every total first and then the places one by one.
void ExpectSameCounts(const TextCounts& got, const TextCounts& expected) {
    EXPECT_EQ(got.characters, expected.characters);
    EXPECT_EQ(got.lines, expected.lines);
    EXPECT_EQ(got.textLength, expected.textLength);
    EXPECT_EQ(got.fileLength, expected.fileLength);
    EXPECT_EQ(got.stored, expected.stored);
    // The loop indexes both lists by the length of the first, so a difference in length has to end
    // the comparison here.
    ASSERT_EQ(got.places.size(), expected.places.size());
    for (std::size_t index = 0; index < got.places.size(); ++index) {
        EXPECT_EQ(got.places[index].text, expected.places[index].text) << index;
        EXPECT_EQ(got.places[index].stored, expected.places[index].stored) << index;
    }
}

TEST(TextCountChunks, StretchesCountWhatACountByTheCharacterCounts) {
    struct Case {
        const char* label;
        Bytes bytes;
    };
    const Bytes chinese = RandomBook(3 << 20, 1, false);
    // The edges in question are where one stretch ends and the next begins. A line of 5 MiB leaves
    // hardly any line end to cut at, a book of one byte has fewer bytes than stretches, and in CR
    // LF pairs an even cut may fall between the two. One book also ends without a line end.
    std::vector<Case> cases = {
        {"random lines", chinese},
        {"with a mark", "\xEF\xBB\xBF" + RandomBook(2 << 20, 2, false)},
        {"an end of text in the middle", RandomBook(3 << 20, 3, true)},
        {"a line longer than a stretch", "第一章\n" + Bytes(5 << 20, 'x') + "\n第二章\n末"},
        {"no line end at all", Bytes(700000, 'y')},
        {"one byte", "x"},
        {"a line feed alone", "\n"},
        {"line feeds only", Bytes(1 << 20, '\n')},
        {"CR LF pairs only",
         [] {
             Bytes pairs;
             for (int pair = 0; pair < 300000; ++pair) pairs += "\r\n";
             return pairs;
         }()},
    };
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    for (const Case& test : cases) {
        WriteBytes(path, test.bytes);
        // The same bytes are read in all three encodings, though many are malformed in some. That
        // does no harm, as two ways of counting are compared with each other and not with a known
        // answer.
        for (const TextEncoding encoding :
             {TextEncoding::Utf8, TextEncoding::Gb18030, TextEncoding::Big5}) {
            SCOPED_TRACE(::testing::Message()
                         << test.label << ", encoding " << static_cast<int>(encoding));
            // Zero stretches asks for the count by the character, which the others are measured
            // against.
            const auto alone = CountText(path, encoding, {}, 0u);
            ASSERT_TRUE(std::holds_alternative<TextCounts>(alone));
            for (const std::uint32_t chunks : {1u, 2u, 3u, 5u, 8u}) {
                SCOPED_TRACE(chunks);
                const auto counted = CountText(path, encoding, {}, chunks);
                ASSERT_TRUE(std::holds_alternative<TextCounts>(counted));
                // A failed ASSERT inside the helper leaves only the helper, so the remaining
                // stretches and books are still tried.
                ExpectSameCounts(std::get<TextCounts>(counted), std::get<TextCounts>(alone));
            }
        }
    }
}

TEST(TextCountChunks, PlacesAreTheFirstLineStartsAtEachMultipleOfTheirSpacing) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    const Bytes book = RandomBook(4 << 20, 4, false);
    WriteBytes(path, book);
    const auto counted = CountText(path, TextEncoding::Utf8, {}, 4u);
    ASSERT_TRUE(std::holds_alternative<TextCounts>(counted));
    const std::vector<TextPlace>& places = std::get<TextCounts>(counted).places;
    // Enough places for the loop below to test something.
    ASSERT_GT(places.size(), 10u);
    EXPECT_EQ(places.front().stored, 0u);
    for (std::size_t index = 1; index < places.size(); ++index) {
        const std::uint64_t stored = places[index].stored;
        // The next multiple of the spacing after the previous place. With a spacing of S, a place
        // at 2.3 S makes 3 S due, and a place at exactly 3 S makes 4 S due.
        const std::uint64_t due =
            (places[index - 1].stored / kTextPlaceSpacing + 1) * kTextPlaceSpacing;
        // `stored` is a byte offset in the file, and a place is the byte right after a LF; a lone
        // CR does not give one.
        EXPECT_EQ(book[stored - 1], '\n') << index;
        EXPECT_GE(stored, due) << index;
        // No line start between the place due and this one.
        EXPECT_EQ(book.find('\n', due - 1), stored - 1) << index;
    }
}

TEST(TextCountChunks, StretchesTellTheProgressToTheEndAndStopWhenAsked) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, RandomBook(6 << 20, 5, false));
    std::vector<std::uint64_t> told;
    std::uint64_t total = 0;
    // The callback fills the vector without a lock, so it relies on not being called from two
    // stretches at once.
    const WorkWatch watch{[&](std::uint64_t done, std::uint64_t all) {
                              told.push_back(done);
                              total = all;
                          },
                          nullptr};
    ASSERT_TRUE(std::holds_alternative<TextCounts>(CountText(path, TextEncoding::Utf8, watch, 4u)));
    ASSERT_FALSE(told.empty());
    // Progress of several stretches is told as one figure, which may repeat but not fall.
    for (std::size_t index = 1; index < told.size(); ++index)
        EXPECT_LE(told[index - 1], told[index]);
    EXPECT_EQ(told.back(), total);

    // Asked at once, before the stretches are done.
    int asked = 0;
    // Says stop at the first question and counts the questions.
    const WorkWatch stopping{nullptr, [&] { return ++asked > 0; }};
    const auto stopped = CountText(path, TextEncoding::Utf8, stopping, 4u);
    ASSERT_TRUE(std::holds_alternative<CountEnd>(stopped));
    EXPECT_EQ(std::get<CountEnd>(stopped), CountEnd::Stopped);
    // One yes is enough: the callback is not asked again by the other stretches.
    EXPECT_EQ(asked, 1);
    // A source that cannot be opened is told apart from a stop, also when stretches are asked for.
    EXPECT_EQ(
        std::get<CountEnd>(CountText(folder.Child(L"missing.txt"), TextEncoding::Utf8, {}, 3u)),
        CountEnd::NotOpened);
}

}  // namespace
}  // namespace quillan::model
