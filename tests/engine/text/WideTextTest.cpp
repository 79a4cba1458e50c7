/*
 * Checks that UTF-8 bytes and wide text turn into each other without loss, and, where _WIN32 is
 * not defined, that bytes which are not UTF-8 survive the trip as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "WideText.h"

namespace quillan {
namespace {

TEST(WideText, RoundTripsEveryNameThroughUtf8) {
    const std::pair<std::string, std::wstring> cases[] = {
        {"Story.txt", L"Story.txt"},
        {"\xE4\xB8\x89\xE5\x9B\xBD.txt", L"三国.txt"},
        {"\xF0\x9F\x93\x96", L"\U0001F4D6"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(WideFromUtf8(bytes), text);
        EXPECT_EQ(Utf8FromWide(text), bytes);
    }
}

#ifndef _WIN32
TEST(WideText, KeepsBytesThatAreNotUtf8) {
    // A GBK file name ("三国") and stray continuation bytes.
    for (const std::string bytes : {"\xC8\xFD\xB9\xFA.txt", "a\x80\xBF", "\xE4\xB8"}) {
        // Only the round trip is pinned, not the wide form in between.
        EXPECT_EQ(Utf8FromWide(WideFromUtf8(bytes)), bytes);
    }
}
#endif

}  // namespace
}  // namespace quillan
