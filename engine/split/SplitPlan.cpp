#include "SplitPlan.h"

namespace quillan {

namespace {

UserNotice InvalidValue() {
    return {notices::kInvalidValue, NoticeIcon::Error};
}

// The text must be covered whole, so a count of fixed-size pieces rounds up;
// the source is below 2^31 bytes, so the quotient fits 32 bits.
std::uint32_t PiecesToCover(std::uint64_t length, std::uint32_t size) {
    return static_cast<std::uint32_t>((length + size - 1) / size);
}

// Applies one mode; a refusal stops the plan with the offending value stored.
std::optional<UserNotice> ApplyMode(SplitPlan& plan, const ModeValue& entry) {
    const auto value = static_cast<std::uint32_t>(entry.m_nValue);  // its 32-bit pattern
    switch (entry.m_nMode) {
        case SplitMode::FixedSize: {
            const std::uint32_t size = value << 10;  // KB, wrapping at 32 bits
            plan.m_nPieceSize = size;
            if (size == 0) return InvalidValue();
            plan.m_nPieceCount = PiecesToCover(plan.m_nFileLength, size);
            return std::nullopt;
        }
        case SplitMode::EqualParts:
            plan.m_nPieceCount = value;
            if (value <= 1) return InvalidValue();
            plan.m_nPieceSize = plan.m_nFileLength / value;
            return std::nullopt;
        case SplitMode::Chapters:
            // How many pieces the chapters make is known only from the text.
            plan.m_nPieceCount = value;
            if (entry.m_nValue <= 0) return InvalidValue();
            plan.m_nPieceSize = plan.m_nFileLength;
            return std::nullopt;
        case SplitMode::CharCount: {
            const std::uint32_t size = value + value;  // two bytes a character, wrapping
            plan.m_nPieceSize = size;
            if (size == 0) return InvalidValue();
            plan.m_nPieceCount = PiecesToCover(plan.m_nFileLength, size);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<UserNotice> PlanSplit(SplitPlan& plan, const SplitRequest& request) {
    for (const ModeValue& entry : request.m_modes) {
        if (auto refusal = ApplyMode(plan, entry)) return refusal;
    }
    if (plan.m_nPieceCount <= 1 || plan.m_nPieceSize == 0) {
        return UserNotice{notices::kNoSplitNeeded, NoticeIcon::Information};
    }
    return std::nullopt;
}

std::int32_t ReadModeValue(std::wstring_view text) {
    const bool negative = !text.empty() && text.front() == L'-';
    if (negative) text.remove_prefix(1);
    if (text.empty()) return 0;
    std::int64_t magnitude = 0;
    for (const wchar_t digit : text) {
        if (digit < L'0' || digit > L'9') return 0;
        magnitude = magnitude * 10 + (digit - L'0');
        if (magnitude > INT32_MAX) return 0;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace quillan
