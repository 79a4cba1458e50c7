/*
 * Forwards a text's stretches to the reader that finds its headings, and turns the starts found
 * into cuts. The cutting rule carries its count from start to start, so they must come in text
 * order.
 */
#include "Chapters.h"

#include <algorithm>

#include "ChapterReader.h"

namespace quillan {

ChapterFinder::ChapterFinder(const HeadingSearch& search)
    : m_reader(std::make_unique<Reader>(search)) {}

// Defined here because the unique_ptr can delete Reader only where that type is complete.
ChapterFinder::~ChapterFinder() = default;

void ChapterFinder::Take(std::uint64_t start, const std::uint8_t* bytes, std::size_t count,
                         bool crLf) {
    m_reader->Take(start, bytes, count, crLf);
}

std::uint64_t ChapterFinder::Settle() {
    return m_reader->Settle();
}

const BookChapters& ChapterFinder::Found() const {
    return m_reader->Found();
}

void ChapterFinder::HandOver(std::deque<Heading>& headings, std::deque<ChapterStart>& starts) {
    m_reader->HandOver(headings, starts);
}

BookChapters ChapterFinder::Finish(std::uint64_t textLength) {
    return m_reader->Finish(textLength);
}

bool ChapterCounter::CutsAt(const ChapterStart& start, bool frontMatter) {
    // A cut at offset 0 would leave an empty piece before it.
    const bool cut = (m_nChapters >= m_nPerPiece || (m_first && frontMatter)) && start.offset > 0;
    m_first = false;
    // The start that cuts counts towards the new piece: with two per piece and chapters at 0, 100
    // and 200, only 200 is cut.
    if (cut) m_nChapters = 0;
    if (start.hasChapter) ++m_nChapters;
    return cut;
}

std::vector<std::uint64_t> ChapterCuts(const BookChapters& book, std::uint32_t perPiece) {
    std::vector<std::uint64_t> cuts;
    ChapterCounter counter(perPiece);
    for (const ChapterStart& start : book.starts) {
        if (counter.CutsAt(start, book.frontMatter)) cuts.push_back(start.offset);
    }
    return cuts;
}

bool EveryLineIsAHeading(const BookChapters& book) {
    const std::deque<Heading>& headings = book.headings;
    if (headings.empty() || !book.starts.empty() || book.frontMatter) return false;
    // The first heading has none before it, so its flag is not asked.
    return std::all_of(headings.begin() + 1, headings.end(),
                       [](const Heading& heading) { return heading.followsHeadingClosely; }) &&
           headings.back().contents;
}

}  // namespace quillan
