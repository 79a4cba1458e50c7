// The book's identifier hashed on a thread of its own: the same as the hash
// taken on the caller's thread, for any cut of the text into additions and
// any size of chunk, threaded or not, and a book given up midway leaving no
// thread behind.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BookTextHash.h"
#include "TextHashThread.h"

namespace quillan {
namespace {

// Text of every byte value, cut into additions of random lengths, empty
// ones among them.
std::vector<std::string> Additions(unsigned seed, std::size_t total) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> length(0, 3000);
    std::vector<std::string> additions;
    for (std::size_t made = 0; made < total;) {
        std::string addition(length(random), '\0');
        for (char& c : addition) c = static_cast<char>(byte(random));
        made += addition.size();
        additions.push_back(std::move(addition));
    }
    return additions;
}

std::string UrnOnCaller(const std::vector<std::string>& additions) {
    BookTextHash hash;
    for (const std::string& addition : additions) hash.Add(addition);
    return hash.Urn();
}

std::string UrnOnThread(const std::vector<std::string>& additions, bool threaded,
                        std::size_t chunk) {
    TextHashThread hash(threaded, chunk);
    for (const std::string& addition : additions) hash.Add(addition);
    return hash.Urn();
}

TEST(TextHashThread, SameIdentifierAsTheCallersHash) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        const std::vector<std::string> additions = Additions(seed, 200'000);
        const std::string expected = UrnOnCaller(additions);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096},
                                        std::size_t{65536}, kHashChunkBytes}) {
            for (const bool threaded : {false, true}) {
                EXPECT_EQ(UrnOnThread(additions, threaded, chunk), expected)
                    << "seed " << seed << ", chunk " << chunk << ", threaded " << threaded;
            }
        }
    }
}

TEST(TextHashThread, OrderOfTheTextCounts) {
    const std::vector<std::string> additions = Additions(4, 100'000);
    std::vector<std::string> swapped = additions;
    std::swap(swapped.front(), swapped.back());
    ASSERT_NE(UrnOnCaller(additions), UrnOnCaller(swapped));
    EXPECT_EQ(UrnOnThread(swapped, true, 512), UrnOnCaller(swapped));
    EXPECT_NE(UrnOnThread(swapped, true, 512), UrnOnCaller(additions));
}

TEST(TextHashThread, NoTextGivesTheEmptyTextsIdentifier) {
    EXPECT_EQ(UrnOnThread({}, true, 16), BookTextHash().Urn());
}

TEST(TextHashThread, GivenUpMidwayEndsItsThread) {
    const std::vector<std::string> additions = Additions(5, 50'000);
    for (int round = 0; round < 20; ++round) {
        TextHashThread hash(true, 100);
        for (const std::string& addition : additions) hash.Add(addition);
        // Destroyed with chunks handed and not waited for.
    }
    // The next hash on the same text is whole and unchanged.
    EXPECT_EQ(UrnOnThread(additions, true, 100), UrnOnCaller(additions));
}

}  // namespace
}  // namespace quillan
