// The line-end scans against byte-at-a-time models, on inputs cut around the
// 16- and 64-byte steps of the vector loops.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LineEnds.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;

const std::uint8_t* Data(const Bytes& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}
std::uint32_t Size(const Bytes& bytes) {
    return static_cast<std::uint32_t>(bytes.size());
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

// The text of a stored stretch: each CR LF read as LF.
Bytes ModelFold(const Bytes& stored) {
    Bytes text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        text += stored[i];
    }
    return text;
}

bool CutsAPair(const Bytes& stored, std::size_t at) {
    return at > 0 && at < stored.size() && stored[at - 1] == '\r' && stored[at] == '\n';
}

// The lengths tried: every one up to 300, then some beyond the counters' wrap.
std::vector<std::size_t> Lengths() {
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 300; ++length) lengths.push_back(length);
    for (std::size_t length : {4079, 4080, 4081, 4096, 8191, 70000}) lengths.push_back(length);
    return lengths;
}

TEST(LineEnds, CountsLineFeedsAndFindsThoseWithoutACarriageReturn) {
    const Bytes fixed[] = {"",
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
    std::vector<Bytes> inputs(std::begin(fixed), std::end(fixed));
    std::mt19937 random(7);
    for (const std::size_t length : Lengths()) {
        inputs.push_back(RandomBytes(random, length, "a\r\n\r\n\x1A"));
        inputs.push_back(RandomStoredStretch(random, length));
    }
    for (const Bytes& input : inputs) {
        LineFeedCount model;
        for (std::size_t i = 0; i < input.size(); ++i) {
            if (input[i] != '\n') continue;
            ++model.lineFeeds;
            if (i == 0 || input[i - 1] != '\r') model.anyWithoutCarriageReturn = true;
        }
        const LineFeedCount counted = CountLineFeeds(Data(input), Size(input));
        EXPECT_EQ(counted.lineFeeds, model.lineFeeds) << "length " << input.size();
        EXPECT_EQ(counted.anyWithoutCarriageReturn, model.anyWithoutCarriageReturn)
            << "length " << input.size();
    }
}

TEST(LineEnds, FindsWhereAnAmountOfTextEndsAndWhereTheLastOfItBegins) {
    std::mt19937 random(11);
    for (const std::size_t length : Lengths()) {
        if (length > 8191) continue;  // every cut is tried: keep it small
        const Bytes stored = RandomStoredStretch(random, length);
        const auto total = static_cast<std::uint32_t>(ModelFold(stored).size());
        // Every cut that does not split a pair, with the text before and after it.
        std::uint32_t before = 0;
        for (std::size_t at = 0; at <= stored.size(); ++at) {
            if (at > 0 && stored[at - 1] != '\n') ++before;  // an LF's CR stands for the pair
            if (CutsAPair(stored, at)) continue;
            ASSERT_EQ(StoredLengthOfText(Data(stored), Size(stored), before), at)
                << "text " << before << " of a stretch of " << stored.size();
            ASSERT_EQ(StoredLengthOfLastText(Data(stored), Size(stored), total - before),
                      stored.size() - at)
                << "last text " << total - before << " of a stretch of " << stored.size();
        }
    }
}

TEST(LineEnds, FoldsPairsInPlaceAndIntoAnotherBuffer) {
    std::mt19937 random(13);
    for (const std::size_t length : Lengths()) {
        const Bytes stored = RandomBytes(random, length, "ab\r\n\r");
        Bytes expected = ModelFold(stored);
        Bytes inPlace = stored;
        inPlace.resize(
            FoldLineEnds(reinterpret_cast<std::uint8_t*>(inPlace.data()), Size(inPlace)));
        EXPECT_EQ(inPlace, expected) << "length " << length;
        Bytes elsewhere(stored.size(), '\0');
        elsewhere.resize(FoldLineEndsInto(reinterpret_cast<std::uint8_t*>(elsewhere.data()),
                                          Data(stored), Size(stored)));
        EXPECT_EQ(elsewhere, expected) << "length " << length;
    }
}

}  // namespace
}  // namespace quillan
