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

std::uint8_t HeadingOutline::Open(HeadingRank rank) {
    while (!m_open.empty() && m_open.back() >= rank) m_open.pop_back();
    const std::uint8_t level = Depth();
    m_open.push_back(rank);
    return level;
}

void HeadingOutline::Level(std::deque<Heading>& headings, std::size_t from, std::size_t to) {
    const std::optional<std::size_t> lastContainer = LastContainer(headings, from);
    for (std::size_t index = from; index < to; ++index) {
        Heading& heading = headings[index];
        if (heading.contents) continue;
        switch (heading.rank) {
            case HeadingRank::Part:
            case HeadingRank::Volume:
                heading.level = Open(heading.rank);
                break;
            case HeadingRank::Chapter:
                heading.level = Depth();
                break;
            case HeadingRank::Opening: {
                // A prologue before a volume is none of the volume before it
                // (楔子 before 第二卷): it stands beside the volume it opens.
                const std::size_t opened = NextOpened(headings, index);
                const HeadingRank next =
                    opened < headings.size() ? headings[opened].rank : HeadingRank::Chapter;
                if (IsContainer(next)) {
                    while (!m_open.empty() && m_open.back() >= next) m_open.pop_back();
                }
                heading.level = Depth();
                break;
            }
            case HeadingRank::Closing:
                // 后记, 尾声, 番外 after the last volume close the whole book.
                if (!lastContainer || *lastContainer < index) m_open.clear();
                heading.level = Depth();
                break;
        }
    }
}

}  // namespace quillan
