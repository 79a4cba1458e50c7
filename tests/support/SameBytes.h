// Compares file contents and, when they differ, says where instead of
// printing megabytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quillan::testing {

inline ::testing::AssertionResult SameBytes(const std::string& actual,
                                            const std::string& expected) {
    // Equal contents return here, so below this line a differing byte exists or one string is a
    // prefix of the other.
    if (actual == expected) return ::testing::AssertionSuccess();
    // Stops at the end of the shorter string. For "ab" against "abc", at becomes 2, no actual
    // bytes are shown and the expected side shows 63.
    const auto mismatch =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(mismatch.first - actual.begin());
    auto show = [at](const std::string& bytes) {
        std::string shown;
        for (std::size_t i = at; i < std::min(bytes.size(), at + 12); ++i) {
            static const char kHex[] = "0123456789ABCDEF";
            // A signed char such as 0xE5 would be negative, and its shifted value would index
            // before kHex.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            shown += {' ', kHex[byte >> 4], kHex[byte & 15]};
        }
        return shown;
    };
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; first difference at byte " << at << ":"
                                         << show(actual) << " instead of" << show(expected);
}

}  // namespace quillan::testing
