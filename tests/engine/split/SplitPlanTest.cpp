/*
 * Checks the arithmetic that turns a requested mode and value into a piece size and count, and the
 * reading of the typed value itself. A table gives the source length and modes with the expected
 * plan and notice, and one loop runs PlanSplit on each row and compares the plan whether or not it
 * was refused. A second table feeds text to ReadModeValue, whose results, including 0 and negative
 * numbers, are the kind of values the first table plans with.
 */
#include <gtest/gtest.h>

#include "SplitPlan.h"

namespace quillan {
namespace {

// No row computes 77 or 7, so finding them afterwards means that PlanSplit did not write the
// field.
constexpr std::uint64_t kEarlierSize = 77;
constexpr std::uint32_t kEarlierCount = 7;
const std::wstring kInvalid = notices::kInvalidValue;
const std::wstring kNoSplit = notices::kNoSplitNeeded;

struct PlanCase {
    const char* name;
    std::uint64_t length;
    // Applied in order to the same plan; an empty list is accepted and changes nothing.
    std::vector<ModeValue> modes;
    // Bytes, wrapped at 32 bits: 4194305 KB times 1024 is 2^32 + 1024, which leaves 1024.
    std::uint64_t size;   // m_nPieceSize afterwards
    // Size and character modes round up, so 1433600 bytes in pieces of 512000 give 3; parts mode
    // stores the number asked for, with -1 becoming 4294967295.
    std::uint32_t count;  // m_nPieceCount afterwards
    std::wstring notice;  // empty when the plan is accepted
};

constexpr SplitMode kSize = SplitMode::FixedSize;
constexpr SplitMode kParts = SplitMode::EqualParts;
constexpr SplitMode kChars = SplitMode::CharCount;

// Every case starts from a plan left by an earlier command, so that the
// table also shows which fields a refusal leaves alone.
const PlanCase kCases[] = {
    {"empty box in size mode", 5000, {{kSize, 0}}, 0, kEarlierCount, kInvalid},
    {"empty box in parts mode", 5000, {{kParts, 0}}, kEarlierSize, 0, kInvalid},
    {"one part", 5000, {{kParts, 1}}, kEarlierSize, 1, kInvalid},
    {"empty box in chars mode", 5000, {{kChars, 0}}, 0, kEarlierCount, kInvalid},
    {"two parts round down", 1001, {{kParts, 2}}, 500, 2, L""},
    {"more parts than bytes", 5, {{kParts, 6}}, 0, 6, kNoSplit},
    {"as many parts as bytes", 5, {{kParts, 5}}, 1, 5, L""},
    {"1 KB of 1023 bytes", 1023, {{kSize, 1}}, 1024, 1, kNoSplit},
    {"1 KB of 1024 bytes", 1024, {{kSize, 1}}, 1024, 1, kNoSplit},
    {"1 KB of 1025 bytes: the rest is a piece", 1025, {{kSize, 1}}, 1024, 2, L""},
    {"1 KB of 2047 bytes", 2047, {{kSize, 1}}, 1024, 2, L""},
    {"1 KB of 2048 bytes", 2048, {{kSize, 1}}, 1024, 2, L""},
    {"500 KB pieces cover the whole text", 1433600, {{kSize, 500}}, 512000, 3, L""},
    {"size wraps to 0", 5000, {{kSize, 4194304}}, 0, kEarlierCount, kInvalid},
    {"size wraps to 1 KB", 5000, {{kSize, 4194305}}, 1024, 5, L""},
    {"2 GiB pieces", 5000, {{kSize, 2097152}}, 2147483648u, 1, kNoSplit},
    {"default characters", 1000000, {{kChars, 200000}}, 400000, 3, L""},
    {"2 GiB of characters", 5000, {{kChars, 1073741824}}, 2147483648u, 1, kNoSplit},
    {"pasted -1 KB", 5000, {{kSize, -1}}, 4294966272u, 1, kNoSplit},
    {"pasted -1 parts", 5000, {{kParts, -1}}, 0, 4294967295u, kNoSplit},
    {"pasted -1 characters", 5000, {{kChars, -1}}, 4294967294u, 1, kNoSplit},
    {"pasted size wrapping to 1 KB", 5000, {{kSize, -4194303}}, 1024, 5, L""},
    {"a later mode replaces an earlier one", 1000, {{kSize, 1}, {kParts, 4}}, 250, 4, L""},
    {"a refusal stops the later modes",
     1000,
     {{kSize, 0}, {kParts, 4}},
     0,
     kEarlierCount,
     kInvalid},
    {"no mode keeps the earlier plan", 1000, {}, kEarlierSize, kEarlierCount, L""},
};

TEST(PlanSplit, FollowsTheModeArithmetic) {
    for (const PlanCase& c : kCases) {
        // The length must be in the plan before the call, as the piece arithmetic starts from it.
        SplitPlan plan{kEarlierSize, c.length, kEarlierCount};
        const auto refusal = PlanSplit(plan, SplitRequest{L"s.txt", L"", c.modes});
        EXPECT_EQ(plan.m_nPieceSize, c.size) << c.name;
        EXPECT_EQ(plan.m_nPieceCount, c.count) << c.name;
        EXPECT_EQ(plan.m_nFileLength, c.length) << c.name;
        if (c.notice.empty()) {
            EXPECT_FALSE(refusal.has_value()) << c.name;
            continue;
        }
        // Asserted because the checks below dereference the refusal.
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_EQ(refusal->m_strText, c.notice) << c.name;
        const NoticeIcon icon = c.notice == kInvalid ? NoticeIcon::Error : NoticeIcon::Information;
        EXPECT_EQ(refusal->m_nIcon, icon) << c.name;
    }
}

TEST(ReadModeValue, ReadsLikeASignedValueBox) {
    // Text that is not wholly a number, or is above 2147483647, reads as 0, which PlanSplit
    // refuses as invalid; a minus sign is kept.
    const std::pair<std::wstring, std::int32_t> cases[] = {
        {L"", 0},
        {L"0", 0},
        {L"500", 500},
        {L"007", 7},
        {L"2147483647", 2147483647},
        {L"2147483648", 0},
        {L"99999999999999999999", 0},
        {L"-1", -1},
        {L"-4194303", -4194303},
        {L"-", 0},
        {L"12a", 0},
        {L"abc", 0},
        {L" 5", 0},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ReadModeValue(text), value) << std::string(text.begin(), text.end());
    }
}

}  // namespace
}  // namespace quillan
