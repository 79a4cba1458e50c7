#include "HeadingOutline.h"

#include <optional>

namespace quillan {

namespace {

bool IsContainer(HeadingRank rank) {
    return rank == HeadingRank::Part || rank == HeadingRank::Volume;
}

// The first heading after `index` that is no line of a table of contents and
// no opening: what an opening at `index` stands before. The count of
// headings when there is none.
std::size_t NextOpened(const std::deque<Heading>& headings, std::size_t index) {
    for (++index; index < headings.size(); ++index) {
        const Heading& heading = headings[index];
        if (!heading.contents && heading.rank != HeadingRank::Opening) return index;
    }
    return headings.size();
}

// The last part or volume of `headings` at or after `from`, if any.
std::optional<std::size_t> LastContainer(const std::deque<Heading>& headings, std::size_t from) {
    for (std::size_t index = headings.size(); index > from; --index) {
        const Heading& heading = headings[index - 1];
        if (!heading.contents && IsContainer(heading.rank)) return index - 1;
    }
    return std::nullopt;
}

}  // namespace

std::uint8_t HeadingOutline::Open(const Heading& heading) {
    while (!m_open.empty() && m_open.back() >= heading.rank) m_open.pop_back();
    const std::uint8_t level = Depth();
    m_open.push_back(heading.rank);
    m_lastNumbers[static_cast<std::size_t>(heading.rank)] = heading.number;
    return level;
}

std::uint8_t HeadingOutline::OpeningLevel(const std::deque<Heading>& headings, std::size_t index) {
    const std::size_t opened = NextOpened(headings, index);
    if (opened == headings.size() || !IsContainer(headings[opened].rank)) return Depth();
    // A prologue before a volume is none of the volume before it (楔子
    // before 第二卷): it stands beside the volume it opens; before a volume
    // whose count starts again, it opens what that volume begins, above it.
    const Heading& next = headings[opened];
    const HeadingNumber last = m_lastNumbers[static_cast<std::size_t>(next.rank)];
    const bool restarts = next.number && *next.number == 1 && last && *last >= 1;
    if (restarts) {
        m_open.clear();
    } else {
        while (!m_open.empty() && m_open.back() >= next.rank) m_open.pop_back();
    }
    return Depth();
}

void HeadingOutline::Level(std::deque<Heading>& headings, std::size_t from, std::size_t to) {
    const std::optional<std::size_t> lastContainer = LastContainer(headings, from);
    for (std::size_t index = from; index < to; ++index) {
        Heading& heading = headings[index];
        if (heading.contents) continue;
        switch (heading.rank) {
            case HeadingRank::Part:
            case HeadingRank::Volume:
                heading.level = Open(heading);
                break;
            case HeadingRank::Chapter:
                heading.level = Depth();
                break;
            case HeadingRank::Opening:
                heading.level = OpeningLevel(headings, index);
                break;
            case HeadingRank::Closing:
                // 后记, 尾声, 番外 after the last volume close the whole book.
                if (!lastContainer || *lastContainer < index) m_open.clear();
                heading.level = Depth();
                break;
        }
    }
}

}  // namespace quillan
