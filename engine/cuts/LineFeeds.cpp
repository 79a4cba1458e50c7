/*
 * Plain byte scans over a stretch of text, which keep no state between calls and take offsets from
 * `bytes`.
 */
#include "LineFeeds.h"

#include <string_view>

namespace quillan {

bool HoldsText(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t at = 0; at < count;) {
        const std::uint8_t byte = bytes[at];
        if (byte == kLineFeed || byte == ' ' || byte == '\t' || byte == kCarriageReturn) {
            ++at;
            continue;
        }
        const std::string_view rest(reinterpret_cast<const char*>(bytes) + at, count - at);
        if (!rest.starts_with("\u3000") && !rest.starts_with("\uFEFF")) return true;
        // Both marks take three bytes in UTF-8; one cut short by `count` matches neither and
        // counts as text.
        at += 3;
    }
    return false;
}

bool OnlyLineEndCarriageReturns(const std::uint8_t* bytes, std::size_t count, bool crLf) {
    const LineEndTally ends = TallyLineEnds(bytes, count);
    return ends.carriageReturns == (crLf ? ends.lineFeeds : 0);
}

std::size_t LineStartOf(const std::uint8_t* bytes, std::size_t from, std::size_t found) {
    if (found <= from) return from;
    const std::string_view before(reinterpret_cast<const char*>(bytes) + from, found - from);
    const std::size_t lineFeed = before.rfind('\n');
    // `rfind` counts from `from`: with `from` 10, `found` 25 and an LF at 18 it gives 8, so the
    // line starts at 19.
    return lineFeed == std::string_view::npos ? from : from + lineFeed + 1;
}

}  // namespace quillan
