// The line-end scans against byte-at-a-time models, at each scan level the
// machine has, on inputs cut around the 16-, 32-, 64- and 256-byte steps of
// the vector loops and around the points where their counters are summed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "LineEnds.h"
#include "TempFolder.h"

namespace quillan {

// Names a level in the tests' names and failure messages.
void PrintTo(ScanLevel level, std::ostream* out) {
    switch (level) {
        case ScanLevel::kPlain:
            *out << "Plain";
            return;
        case ScanLevel::kSse2:
            *out << "Sse2";
            return;
        case ScanLevel::kAvx2:
            *out << "Avx2";
            return;
    }
    *out << "Level" << static_cast<int>(level);
}

namespace {

using testing::Bytes;

std::uint32_t Size(const Bytes& bytes) {
    return static_cast<std::uint32_t>(bytes.size());
}

// A copy of bytes in a block of just their size, so that a sanitized build
// catches a scan that reads beyond them.
using ExactBytes = std::vector<std::uint8_t>;
ExactBytes Exact(const Bytes& bytes) {
    return ExactBytes(bytes.begin(), bytes.end());
}

// Random bytes from `alphabet`.
Bytes RandomBytes(std::mt19937& random, std::size_t length, const Bytes& alphabet) {
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    Bytes bytes(length, '\0');
    for (char& byte : bytes) byte = alphabet[pick(random)];
    return bytes;
}

// A stretch in which every LF follows a CR: plain bytes, CR LF pairs and
// lone CRs, never ending between the two bytes of a pair.
Bytes RandomStoredStretch(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> kind(0, 5);
    Bytes stretch;
    while (stretch.size() < length) {
        switch (kind(random)) {
            case 0:
                stretch += "\r\n";
                break;
            case 1:
                stretch += '\r';
                break;
            default:
                stretch += '\xB0';
                break;
        }
    }
    if (stretch.size() > length && stretch.back() == '\n') stretch.pop_back(), stretch.back() = 'x';
    return stretch;
}

// `count` copies of `unit`.
Bytes Repeat(const Bytes& unit, std::size_t count) {
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += unit;
    return bytes;
}

// The text of a stored stretch: each CR LF read as LF.
Bytes ModelFold(const Bytes& stored) {
    Bytes text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        text += stored[i];
    }
    return text;
}

LineFeedCount ModelCount(const Bytes& input) {
    LineFeedCount model;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (input[i] != '\n') continue;
        ++model.lineFeeds;
        if (i == 0 || input[i - 1] != '\r') model.anyWithoutCarriageReturn = true;
    }
    return model;
}

bool CutsAPair(const Bytes& stored, std::size_t at) {
    return at > 0 && at < stored.size() && stored[at - 1] == '\r' && stored[at] == '\n';
}

// Lengths around the points where the per-lane counters are summed, and
// around the points where they would wrap if they were summed later: 255
// steps of 16 bytes, and 255 pairs of steps of 32 bytes after the first byte.
const std::size_t kCounterWrapLengths[] = {4079,  4080,  4081,  4096,  4097,  16319,
                                           16320, 16321, 16322, 16384, 16385, 16386};

// The lengths tried: every one up to 300, then some beyond the counters' wrap.
std::vector<std::size_t> Lengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 300; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), std::begin(kCounterWrapLengths), std::end(kCounterWrapLengths));
    for (std::size_t length : {8191, 8192, 70000}) lengths.push_back(length);
    return lengths;
}

// Stretches whose pairs fall on every place relative to the start and the
// end of the vector steps: nothing but pairs, behind a lone CR or a plain
// byte or nothing, and followed by a lone CR or nothing.
std::vector<Bytes> PairedStretches() {
    std::vector<Bytes> stretches;
    for (std::size_t pairs = 0; pairs <= 140; ++pairs) {
        for (const char* const lead : {"", "a", "\r"}) {
            stretches.push_back(Bytes(lead).append(Repeat("\r\n", pairs)));
            stretches.push_back(stretches.back() + "\r");
        }
        stretches.push_back(Repeat("\r\r\n", pairs));
    }
    return stretches;
}

// Runs the scans at the level of the test and puts back the level in use.
class LineEndsAtLevel : public ::testing::TestWithParam<ScanLevel> {
protected:
    void SetUp() override {
        if (GetParam() > HighestScanLevel()) GTEST_SKIP() << "the processor lacks the level";
        ASSERT_EQ(UseScanLevel(GetParam()), GetParam());
    }
    void TearDown() override { UseScanLevel(m_levelBefore); }

private:
    const ScanLevel m_levelBefore = ScanLevelInUse();
};

std::string LevelName(const ::testing::TestParamInfo<ScanLevel>& info) {
    return ::testing::PrintToString(info.param);
}

TEST_P(LineEndsAtLevel, CountsLineFeedsAndFindsThoseWithoutACarriageReturn) {
    std::vector<Bytes> inputs = {"",
                                 "\n",
                                 "\r\n",
                                 "a\n",
                                 "\r\r\n",
                                 "\n\r",
                                 "\r\n\r\n\n",
                                 Bytes(16, '\n'),
                                 "\r",
                                 Bytes(15, 'a') + "\r\n",
                                 Bytes(16, 'a') + "\n",
                                 Bytes(15, 'a') + "\r" + Bytes(1, '\n')};
    // A lone LF, or a pair, at every place across the first steps, and a
    // lone LF at the first byte before them.
    for (std::size_t before = 0; before <= 140; ++before) {
        inputs.push_back(Bytes(before, 'a') + "\n" + Bytes(before % 7, 'a'));
        inputs.push_back(Bytes(before, 'a') + "\r\n" + Bytes(before % 5, 'a'));
        inputs.push_back(Bytes(1, '\n').append(Repeat("\r\n", before)));
    }
    // Every lane counter full up to and beyond the point where it is summed.
    for (const std::size_t length : kCounterWrapLengths) {
        inputs.push_back(Bytes(length, '\n'));
        inputs.push_back(Bytes(1, '\r').append(length, '\n'));
        inputs.push_back(Repeat("\r\n", length / 2));
    }
    std::mt19937 random(7);
    for (const std::size_t length : Lengths()) {
        inputs.push_back(RandomBytes(random, length, "a\r\n\r\n\x1A"));
        inputs.push_back(RandomStoredStretch(random, length));
    }
    for (const Bytes& input : inputs) {
        const LineFeedCount model = ModelCount(input);
        const LineFeedCount counted = CountLineFeeds(Exact(input).data(), Size(input));
        EXPECT_EQ(counted.anyWithoutCarriageReturn, model.anyWithoutCarriageReturn)
            << "length " << input.size();
        // The count matters only where every LF follows a CR.
        if (!model.anyWithoutCarriageReturn) {
            EXPECT_EQ(counted.lineFeeds, model.lineFeeds) << "length " << input.size();
        }
    }
}

TEST_P(LineEndsAtLevel, FindsWhereAnAmountOfTextEndsAndWhereTheLastOfItBegins) {
    std::vector<Bytes> stretches = PairedStretches();
    std::mt19937 random(11);
    for (const std::size_t length : Lengths()) {
        if (length > 8191) continue;  // every cut is tried: keep it small
        stretches.push_back(RandomStoredStretch(random, length));
    }
    for (const Bytes& stored : stretches) {
        const auto total = static_cast<std::uint32_t>(ModelFold(stored).size());
        const ExactBytes exact = Exact(stored);
        // Every cut that does not split a pair, with the text before and after it.
        std::uint32_t before = 0;
        for (std::size_t at = 0; at <= stored.size(); ++at) {
            if (at > 0 && stored[at - 1] != '\n') ++before;  // an LF's CR stands for the pair
            if (CutsAPair(stored, at)) continue;
            ASSERT_EQ(StoredLengthOfText(exact.data(), Size(stored), before), at)
                << "text " << before << " of a stretch of " << stored.size();
            ASSERT_EQ(StoredLengthOfLastText(exact.data(), Size(stored), total - before),
                      stored.size() - at)
                << "last text " << total - before << " of a stretch of " << stored.size();
            ASSERT_EQ(StoredLengthOfTextFromNearerEnd(exact.data(), Size(stored), total, before),
                      at)
                << "text " << before << " of " << total << ", from the nearer end";
        }
        // More text than the stretch holds takes all of it.
        for (const std::uint32_t text : {total + 1, total + 100, UINT32_MAX}) {
            ASSERT_EQ(StoredLengthOfText(exact.data(), Size(stored), text), stored.size())
                << "text " << text << " of a stretch of " << stored.size();
            ASSERT_EQ(StoredLengthOfLastText(exact.data(), Size(stored), text), stored.size())
                << "last text " << text << " of a stretch of " << stored.size();
        }
    }
}

// The write translation, whole or cut short by the room it has: the bytes
// taken come out with a CR before each LF, and the room is never overrun.
TEST_P(LineEndsAtLevel, ExpandsEveryLineFeedWithinTheRoomGiven) {
    std::vector<Bytes> inputs = {"", "\n", "a\nb", Bytes(16, '\n'), Bytes(33, 'a')};
    for (std::size_t before = 0; before <= 40; ++before) {
        inputs.push_back(Bytes(before, 'a') + "\n" + Bytes(before % 9, 'b') + "\n\n");
    }
    std::mt19937 random(5);
    for (const std::size_t length : Lengths()) {
        if (length > 20000) continue;
        inputs.push_back(RandomBytes(random, length, "abcdefgh\n\r"));
    }
    for (const Bytes& input : inputs) {
        const Bytes expanded = testing::ModelWriteTranslation(input);
        for (const std::size_t room :
             {2 * input.size() + 2, input.size() / 2 + 3, std::size_t{40}}) {
            std::vector<std::uint8_t> out(room + 1, 0xEE);  // one guard byte
            const ExactBytes exact = Exact(input);
            const std::uint8_t* bytes = exact.data();
            const std::uint32_t filled = ExpandLineFeeds(
                out.data(), static_cast<std::uint32_t>(room), bytes, exact.data() + exact.size());
            const auto taken = static_cast<std::size_t>(bytes - exact.data());
            ASSERT_EQ(out[room], 0xEE) << "the room was overrun, length " << input.size();
            ASSERT_LE(filled, room);
            if (room >= 2 * input.size() + 2) {
                ASSERT_EQ(taken, input.size()) << "length " << input.size();
            }
            if (taken < input.size()) {
                ASSERT_GE(filled + 2, room) << "stopped early, length " << input.size();
            }
            EXPECT_EQ(Bytes(out.begin(), out.begin() + filled),
                      testing::ModelWriteTranslation(input.substr(0, taken)))
                << "length " << input.size() << ", room " << room;
            EXPECT_EQ(expanded.substr(0, filled), Bytes(out.begin(), out.begin() + filled));
        }
    }
}

TEST_P(LineEndsAtLevel, MarksAndTalliesLineFeedsAndCarriageReturns) {
    std::mt19937 random(23);
    for (const std::size_t length : Lengths()) {
        if (length > 70000) continue;
        // Runs of one line end fill the counters' lanes fastest.
        for (const Bytes& input :
             {RandomBytes(random, length, "ab\r\n\n"), Bytes(length, '\n'), Bytes(length, '\r')}) {
            const ExactBytes exact = Exact(input);
            const LineEndTally tally = TallyLineEnds(exact.data(), exact.size());
            EXPECT_EQ(tally.lineFeeds, std::count(input.begin(), input.end(), '\n'))
                << "length " << length;
            EXPECT_EQ(tally.carriageReturns, std::count(input.begin(), input.end(), '\r'))
                << "length " << length;
            std::vector<std::uint64_t> masks((length + 63) / 64, ~std::uint64_t{0});
            std::vector<std::uint64_t> expected(masks.size(), 0);
            for (std::size_t at = 0; at < length; ++at) {
                if (input[at] == '\n') expected[at / 64] |= std::uint64_t{1} << (at % 64);
            }
            LineFeedMasks(exact.data(), exact.size(), masks.data());
            EXPECT_EQ(masks, expected) << "length " << length;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachLevel, LineEndsAtLevel,
                         ::testing::Values(ScanLevel::kPlain, ScanLevel::kSse2, ScanLevel::kAvx2),
                         LevelName);

// The vector levels give what the byte loops give even for bytes that break
// the stretches' rule, with LFs on their own.
class VectorLineEnds : public LineEndsAtLevel {};

TEST_P(VectorLineEnds, FindTheSameTextLengthsAsTheByteLoopsInAnyBytes) {
    std::mt19937 random(17);
    for (const std::size_t length : Lengths()) {
        if (length > 4096) continue;  // every amount of text is tried: keep it small
        const Bytes bytes = RandomBytes(random, length, "a\r\n\r\n\n");
        const ExactBytes exact = Exact(bytes);
        std::vector<std::uint32_t> texts;
        for (std::uint32_t text = 0; text <= length + 1; ++text) texts.push_back(text);
        std::vector<std::uint32_t> plainFirst;
        std::vector<std::uint32_t> plainLast;
        UseScanLevel(ScanLevel::kPlain);
        for (const std::uint32_t text : texts) {
            plainFirst.push_back(StoredLengthOfText(exact.data(), Size(bytes), text));
            plainLast.push_back(StoredLengthOfLastText(exact.data(), Size(bytes), text));
        }
        UseScanLevel(GetParam());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(StoredLengthOfText(exact.data(), Size(bytes), texts[i]), plainFirst[i])
                << "text " << texts[i] << " of " << length << " bytes";
            ASSERT_EQ(StoredLengthOfLastText(exact.data(), Size(bytes), texts[i]), plainLast[i])
                << "last text " << texts[i] << " of " << length << " bytes";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachLevel, VectorLineEnds,
                         ::testing::Values(ScanLevel::kSse2, ScanLevel::kAvx2), LevelName);

TEST(ScanLevels, RunAtTheLevelAskedForOrTheHighestThereIs) {
    const ScanLevel before = ScanLevelInUse();
    EXPECT_EQ(before, HighestScanLevel()) << "the scans start at the highest level";
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
    const bool hasAvx2 = __builtin_cpu_supports("avx2");
    EXPECT_EQ(HighestScanLevel(), hasAvx2 ? ScanLevel::kAvx2 : ScanLevel::kSse2);
#endif
    for (const ScanLevel level : {ScanLevel::kAvx2, ScanLevel::kPlain, ScanLevel::kSse2}) {
        const ScanLevel expected = std::min(level, HighestScanLevel());
        EXPECT_EQ(UseScanLevel(level), expected) << ::testing::PrintToString(level);
        EXPECT_EQ(ScanLevelInUse(), expected) << ::testing::PrintToString(level);
    }
    UseScanLevel(before);
}

TEST(LineEnds, FoldsPairsInPlaceAndAsTheyAreCopied) {
    std::mt19937 random(13);
    // Mostly plain bytes too, so that the copy takes whole steps of 16
    // between pairs that fall across them.
    for (const char* alphabet : {"ab\r\n\r", "abcdefghijklmnopqrstuvwxyz\r\n"}) {
        for (const std::size_t length : Lengths()) {
            const Bytes stored = RandomBytes(random, length, alphabet);
            const Bytes expected = ModelFold(stored);
            Bytes inPlace = stored;
            inPlace.resize(
                FoldLineEnds(reinterpret_cast<std::uint8_t*>(inPlace.data()), Size(inPlace)));
            EXPECT_EQ(inPlace, expected) << "length " << length;
            Bytes copied(stored.size(), '\0');
            copied.resize(CopyFoldingLineEnds(reinterpret_cast<std::uint8_t*>(copied.data()),
                                              reinterpret_cast<const std::uint8_t*>(stored.data()),
                                              Size(stored)));
            EXPECT_EQ(copied, expected) << "length " << length << ", copied";
        }
    }
}

}  // namespace
}  // namespace quillan
