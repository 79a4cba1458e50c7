// What the books show of a book's headings: where chapters and books begin,
// and what stands in for a heading that XML cannot show.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <utility>

#include "EpubHeadings.h"

namespace quillan {
namespace {

Heading HeadingAt(std::uint64_t offset, std::string text, HeadingKind kind = HeadingKind::Chapter,
                  bool contents = false) {
    Heading heading;
    heading.offset = offset;
    heading.text = std::move(text);
    heading.kind = kind;
    heading.contents = contents;
    return heading;
}

// A table of contents, a volume and three chapters, one of them a line of
// control characters.
BookChapters TestChapters() {
    BookChapters book;
    book.headings = {HeadingAt(0, "第一章", HeadingKind::Chapter, true),
                     HeadingAt(10, "第一卷", HeadingKind::Volume), HeadingAt(20, "第一章"),
                     HeadingAt(50, "\x01\x02"), HeadingAt(80, "第三章")};
    for (std::uint32_t index = 1; index < book.headings.size(); ++index) {
        book.starts.push_back({book.headings[index].offset, index, true});
    }
    return book;
}

using Place = std::pair<std::uint64_t, std::size_t>;  // a boundary's offset and heading

std::vector<Place> PlacesOf(const std::vector<Boundary>& boundaries) {
    std::vector<Place> places;
    for (const Boundary& boundary : boundaries)
        places.emplace_back(boundary.offset, boundary.heading);
    return places;
}

TEST(EpubHeadings, BoundariesAreCutsAndListedHeadingsInTheTextsOrder) {
    constexpr std::size_t kCut = SIZE_MAX;
    struct Case {
        const char* what;
        bool chapters;
        std::vector<std::uint64_t> cuts;
        std::vector<Place> boundaries;
    };
    const Case cases[] = {
        {"no cut", true, {}, {{10, 1}, {20, 2}, {50, 3}, {80, 4}}},
        {"a cut before the heading at its place",
         true,
         {50},
         {{10, 1}, {20, 2}, {50, kCut}, {50, 3}, {80, 4}}},
        {"a cut inside a chapter",
         true,
         {30, 90},
         {{10, 1}, {20, 2}, {30, kCut}, {50, 3}, {80, 4}, {90, kCut}}},
        {"a book without chapters has its cuts alone", false, {30}, {{30, kCut}}},
    };
    for (const Case& c : cases) {
        BookChapters book = TestChapters();
        if (!c.chapters) book.starts.clear();
        EXPECT_EQ(PlacesOf(BoundariesOf(book, c.cuts)), c.boundaries) << c.what;
    }
}

TEST(EpubHeadings, AHeadingXmlCannotShowIsNumberedAmongItsKind) {
    using StandIns = std::map<std::size_t, std::string>;
    struct Case {
        const char* what;
        std::deque<Heading> headings;
        StandIns standIns;
    };
    const Case cases[] = {
        // The table of contents counts for nothing; the volume has its own count.
        {"a chapter", TestChapters().headings, {{3, "第2章"}}},
        {"volumes and chapters",
         {HeadingAt(0, "\x05", HeadingKind::Chapter, true),
          HeadingAt(10, "\x03", HeadingKind::Volume), HeadingAt(20, "第一章"),
          HeadingAt(50, "\x01\x02"), HeadingAt(80, "\x04", HeadingKind::Volume)},
         {{1, "第1卷"}, {3, "第2章"}, {4, "第2卷"}}},
        {"every heading shown",
         {HeadingAt(10, "第一卷", HeadingKind::Volume), HeadingAt(20, "第一章")},
         {}},
    };
    for (const Case& c : cases) {
        BookChapters book;
        book.headings = c.headings;
        EXPECT_EQ(StandInsOf(book), c.standIns) << c.what;
    }
}

}  // namespace
}  // namespace quillan
