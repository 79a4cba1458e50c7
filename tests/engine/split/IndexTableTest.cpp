// The table that finds a split's pieces by the hash of their names or files.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "IndexTable.h"

namespace quillan {
namespace {

// Keys of one hash are told apart by the owner; a table grown many times,
// and with keys removed, finds every key it keeps and none it does not.
TEST(IndexTable, FindsEachKeyKeptWhateverTheHashesShare) {
    struct Case {
        const char* name;
        std::uint32_t (*hash)(std::uint32_t key);
    };
    const Case cases[] = {
        {"every key its own hash", [](std::uint32_t key) { return key * 2654435761u; }},
        {"every key one hash", [](std::uint32_t) { return 7u; }},
        {"hashes in a run of slots", [](std::uint32_t key) { return key / 3; }},
    };
    for (const Case& c : cases) {
        const std::uint32_t keys = c.hash(1) == c.hash(2) ? 300 : 5000;
        std::vector<std::uint32_t> keyOf;  // of each index
        IndexTable table;
        const auto hashOf = [&](std::uint32_t index) { return c.hash(keyOf[index]); };
        const auto find = [&](std::uint32_t key) {
            return table.Find(c.hash(key), hashOf,
                              [&](std::uint32_t index) { return keyOf[index] == key; });
        };
        for (std::uint32_t key = 0; key < keys; ++key) {
            ASSERT_FALSE(find(key)) << c.name << ", " << key;
            keyOf.push_back(key);
            table.Add(key, c.hash(key), hashOf);
        }
        for (std::uint32_t key = 0; key < keys; key += 3) table.Remove(key, c.hash(key), hashOf);
        for (std::uint32_t key = 0; key < keys; ++key) {
            const std::optional<std::uint32_t> found = find(key);
            if (key % 3 == 0) {
                EXPECT_FALSE(found) << c.name << ", " << key;
            } else {
                EXPECT_EQ(found, key) << c.name << ", " << key;
            }
        }
        EXPECT_FALSE(find(keys)) << c.name;
    }
}

}  // namespace
}  // namespace quillan
