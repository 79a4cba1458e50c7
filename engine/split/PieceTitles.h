// What each piece of a book split by chapters is named after.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Chapters.h"

namespace quillan {

// What a piece is named after: the heading of the chapter it starts in (the
// book's title, as FrontMatterTitle finds it, for the text before the first
// heading) and, when
// one chapter fills several pieces, which of them it is.
struct PieceTitle {
    std::string heading;
    std::uint32_t part = 0;  // 1, 2, ...; 0: the chapter fills one piece
    // "heading (2)", or the heading alone.
    std::string Text() const;
};

// The title of each piece that starts at one of `pieceStarts`.
std::vector<PieceTitle> PieceTitles(const BookChapters& book,
                                    const std::vector<std::uint64_t>& pieceStarts);

// The same titles, one piece at a time, in order: the piece from `start` to
// `end` (nothing: the text's end), with the book's headings settled beyond
// `end`.
class PieceTitler {
public:
    PieceTitle Next(const BookChapters& book, std::uint64_t start,
                    std::optional<std::uint64_t> end);
    // Whether the title of the next piece, which starts at `start`, is the
    // same whatever its end, once the piece surely reaches `reach`: it goes
    // on in the chapter of the piece before, or a heading of its own falls
    // by then. Its title is then Next(book, start, std::nullopt).
    bool SettledBy(const BookChapters& book, std::uint64_t start, std::uint64_t reach) const;

private:
    // The heading the piece that starts at `start` starts in (SIZE_MAX: none).
    std::size_t OwnerAt(const BookChapters& book, std::uint64_t start);

    std::size_t m_nScanned = 0;  // headings before this one begin before the last start asked
    std::size_t m_nOwner = SIZE_MAX;
    std::optional<std::size_t> m_lastOwner;  // of the piece before
    std::uint32_t m_nOwned = 0;              // pieces so far in m_lastOwner's chapter
};

}  // namespace quillan
