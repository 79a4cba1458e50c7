// Tables of contents: a run of three or more headings with only blank
// lines between them, most often a 目录 at the front whose entries say again
// what the headings of the book say. Their lines are listed nowhere and cut
// nowhere.
#pragma once

#include <cstddef>
#include <deque>

#include "Chapters.h"

namespace quillan {

// More entries than any book's table of contents has.
inline constexpr std::size_t kLongestTable = 50000;

// Marks the lines of the tables of contents among the runs of headings
// that begin in [from, to); `textAfterLast`: text follows the last heading.
void MarkContents(std::deque<Heading>& headings, std::size_t from, std::size_t to,
                  bool textAfterLast);

// The first heading of a table of contents from `from` on that waits for
// the headings after it, or the count of headings.
std::size_t FirstUndecidedTable(const std::deque<Heading>& headings, std::size_t from);

}  // namespace quillan
