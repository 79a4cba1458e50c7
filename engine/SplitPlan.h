// Turns the chosen split mode and its number into a plan: how many bytes of
// text go into each piece and how many pieces there are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UserNotice.h"

namespace quillan {

// In the order in which the modes are tested.
enum class SplitMode {
    FixedSize,   // the number is the piece size in KB
    EqualParts,  // the number is the count of pieces
    CharCount,   // the number is the Chinese characters per piece, two bytes each
};

struct ModeValue {
    SplitMode m_nMode;
    std::int32_t m_nValue;  // as read from the mode's value box
};

struct SplitRequest {
    std::wstring m_strSourcePath;
    std::wstring m_strOutputDir;  // a prefix: piece names are appended unchanged
    std::vector<ModeValue> m_modes;
};

// Lives as long as its owner and carries over between commands: each command
// overwrites only the fields it computes.
struct SplitPlan {
    std::uint64_t m_nPieceSize = 0;
    std::uint64_t m_nFileLength = 0;  // raw bytes, before translation
    std::uint32_t m_nPieceCount = 0;
};

// Updates `plan` in place from `request` and `plan.m_nFileLength` (not 0).
// Returns nothing when the plan is accepted, else the notice refusing it.
std::optional<UserNotice> PlanSplit(SplitPlan& plan, const SplitRequest& request);

// Reads the text of a value box as a signed 32-bit integer: a digit string
// gives its value, an optional leading minus a negative one; an empty text,
// a number beyond 32 bits, or any other text gives 0.
std::int32_t ReadBoxInteger(std::wstring_view text);

}  // namespace quillan
