/*
 * Names pieces after the chapters they start in, by a scan over the headings that only moves
 * forward. PieceTitler keeps the scan's place, the owner of the last start and how many pieces
 * that owner has had, so starts must be asked in ascending order. Questions about a later offset
 * are put to a copy, which leaves the real scan where it was.
 */
#include "PieceTitles.h"

#include "FrontMatterTitle.h"
#include "HeadingTitle.h"

namespace quillan {

std::string PieceTitle::Text() const {
    return part == 0 ? heading : heading + " (" + std::to_string(part) + ")";
}

std::vector<PieceTitle> PieceTitles(const BookChapters& book,
                                    const std::vector<std::uint64_t>& pieceStarts) {
    PieceTitler titler;
    std::vector<PieceTitle> titles;
    for (std::size_t piece = 0; piece < pieceStarts.size(); ++piece) {
        const std::optional<std::uint64_t> end =
            piece + 1 < pieceStarts.size() ? std::optional(pieceStarts[piece + 1]) : std::nullopt;
        titles.push_back(titler.Next(book, pieceStarts[piece], end));
    }
    return titles;
}

std::size_t PieceTitler::OwnerAt(const BookChapters& book, std::uint64_t start) {
    for (; m_nScanned < book.headings.size() && book.headings[m_nScanned].offset <= start;
         ++m_nScanned) {
        // A heading flagged `contents` is scanned past but never becomes the owner, so the piece
        // keeps the last heading before it that is not flagged.
        if (!book.headings[m_nScanned].contents) m_nOwner = m_nScanned;
    }
    return m_nOwner;
}

bool PieceTitler::SettledBy(const BookChapters& book, std::uint64_t start,
                            std::uint64_t reach) const {
    PieceTitler ahead = *this;
    const std::size_t owner = ahead.OwnerAt(book, start);
    // Equal owners mean the piece continues the previous one's chapter, so it is numbered whatever
    // its end.
    if (m_lastOwner == owner) return true;
    // The piece is numbered only when it ends before the next heading.
    for (std::size_t next = ahead.m_nScanned; next < book.headings.size(); ++next) {
        // A heading exactly at `reach` counts, since OwnerAt also gives a piece starting there to
        // that heading.
        if (!book.headings[next].contents) return book.headings[next].offset <= reach;
    }
    return false;
}

PieceTitle PieceTitler::Next(const BookChapters& book, std::uint64_t start,
                             std::optional<std::uint64_t> end) {
    const std::size_t owner = OwnerAt(book, start);
    PieceTitle title{owner == SIZE_MAX ? FrontMatterTitle(book.frontLines)
                                       : HeadingTitle(book.headings[owner])};
    // m_lastOwner starts empty rather than SIZE_MAX, so a first piece before any heading still
    // counts as a new owner.
    if (m_lastOwner == owner) {
        ++m_nOwned;
    } else {
        m_lastOwner = owner;
        m_nOwned = 1;
        // The first of several pieces in one chapter is numbered too; the
        // next piece's owner is found on a copy, as it is asked for again.
        PieceTitler ahead = *this;
        // With headings at 0 and 500 and pieces from 0, 200 and 500, the first finds the same
        // owner at 200 and gets part 1, the second gets part 2, and the last, with no end, stays
        // unnumbered.
        if (!end || ahead.OwnerAt(book, *end) != owner) return title;
    }
    title.part = m_nOwned;
    return title;
}

}  // namespace quillan
