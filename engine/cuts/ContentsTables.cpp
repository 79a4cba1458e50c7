#include "ContentsTables.h"

#include <algorithm>

#include "HeadingStarts.h"

namespace quillan {

namespace {

// The headings after a table of contents that tell whether its last entry
// is the book's first heading.
constexpr std::size_t kTableLookAhead = 2;

bool SameHeadingText(const Heading& a, const Heading& b) {
    return WithoutWhite(a.text) == WithoutWhite(b.text);
}

// Whether the last entry of the table [first, last] is one of its entries
// rather than the book's first heading: the headings just after the table
// say again what an entry says, so the text it lists begins there (after a
// blurb, say), unless the last entry itself says again what an entry before
// it says, as the first chapter right after its table does.
bool LastEntryIsListed(const std::deque<Heading>& headings, std::size_t first, std::size_t last) {
    for (std::size_t entry = first; entry < last; ++entry) {
        if (SameHeadingText(headings[entry], headings[last])) return false;
    }
    const std::size_t end = std::min(headings.size(), last + 1 + kTableLookAhead);
    for (std::size_t after = last + 1; after < end; ++after) {
        for (std::size_t entry = first; entry <= last; ++entry) {
            if (SameHeadingText(headings[entry], headings[after])) return true;
        }
    }
    return false;
}

// The end of the run of headings, with only blank lines between them, that
// begins at `first`.
std::size_t RunEnd(const std::deque<Heading>& headings, std::size_t first) {
    std::size_t last = first;
    while (last + 1 < headings.size() && headings[last + 1].followsHeadingClosely) ++last;
    return last;
}

}  // namespace

// Three or more headings with only blank lines between them are a table
// of contents, whatever their kinds. Its last line is a real heading when
// text follows it and the text it lists does not begin just after it, with
// the volume heading just before it: a book's first chapter often comes
// right after the table, with only blank lines between.
// The runs looked at are those that begin in [from, to).
void MarkContents(std::deque<Heading>& headings, std::size_t from, std::size_t to,
                  bool textAfterLast) {
    for (std::size_t first = from; first < to;) {
        const std::size_t last = RunEnd(headings, first);
        if (last - first + 1 >= 3) {
            const bool lastIsReal = (last + 1 < headings.size() || textAfterLast) &&
                                    !LastEntryIsListed(headings, first, last);
            for (std::size_t index = first; index < last; ++index) headings[index].contents = true;
            headings[last].contents = !lastIsReal;
            // So is the volume heading that the first chapter follows.
            const bool volumeBefore = headings[last - 1].kind == HeadingKind::Volume &&
                                      headings[last].kind != HeadingKind::Volume;
            if (lastIsReal && volumeBefore && last - 1 > first) headings[last - 1].contents = false;
        }
        first = last + 1;
    }
}

std::size_t FirstUndecidedTable(const std::deque<Heading>& headings, std::size_t from) {
    for (std::size_t first = from; first < headings.size();) {
        const std::size_t last = RunEnd(headings, first);
        if (last - first + 1 >= 3 && headings.size() - (last + 1) < kTableLookAhead) return first;
        first = last + 1;
    }
    return headings.size();
}

}  // namespace quillan
