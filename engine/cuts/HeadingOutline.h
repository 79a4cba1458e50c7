// The levels of a book's headings: how deep each stands in the book's
// outline, from what each says it is (a part, a volume, a chapter, an
// opening or a closing) and where it stands among the others.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Chapters.h"

namespace quillan {

// Gives headings their levels in the book's order, a stretch of them at a
// time: the parts and volumes open so far are kept from one stretch to the
// next.
class HeadingOutline {
public:
    // Levels the headings in [from, to) of `headings`; those after `to`, if
    // any, are known and tell what an opening stands before and whether a
    // closing has volumes after it.
    void Level(std::deque<Heading>& headings, std::size_t from, std::size_t to);

private:
    // The level of a part or volume, closing those it follows.
    std::uint8_t Open(const Heading& heading);
    // The level of an opening (楔子) at `index`, closing what it is none of.
    std::uint8_t OpeningLevel(const std::deque<Heading>& headings, std::size_t index);
    std::uint8_t Depth() const { return static_cast<std::uint8_t>(m_open.size()); }

    std::vector<HeadingRank> m_open;  // the parts and volumes that hold what comes next
    // The number of the last part and of the last volume opened.
    std::array<HeadingNumber, 2> m_lastNumbers;
};

}  // namespace quillan
