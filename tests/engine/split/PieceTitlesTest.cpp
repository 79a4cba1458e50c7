// A piece named after its chapter may be begun before its end is known once
// its title is settled: then it is the title its end would have given.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "PieceTitles.h"

namespace quillan {
namespace {

// A book with a line of contents, a front matter, chapters close together
// and one long chapter.
BookChapters SampleBook() {
    BookChapters book;
    const struct {
        std::uint64_t offset;
        const char* text;
        bool contents;
    } headings[] = {
        {40, "第一章 上山", true},   {100, "第一章 上山", false}, {200, "第二章 下山", false},
        {210, "第三章 过河", false}, {900, "第四章 回家", false},
    };
    for (const auto& heading : headings) {
        Heading found;
        found.offset = heading.offset;
        found.text = heading.text;
        found.contents = heading.contents;
        book.headings.push_back(found);
        if (!heading.contents) {
            book.starts.push_back(
                {heading.offset, static_cast<std::uint32_t>(book.headings.size() - 1), true});
        }
    }
    book.frontLines = {"风云录"};
    book.frontMatter = true;
    book.textLength = 2000;
    return book;
}

struct StartsCase {
    const char* name;
    std::vector<std::uint64_t> starts;  // of the pieces but the first, at 0
};

const StartsCase kCases[] = {
    {"a piece a chapter", {100, 200, 210, 900}},
    {"the front matter and the long chapter in several", {50, 100, 400, 600, 900, 1500}},
    {"pieces across chapters", {150, 205, 1000}},
    {"one piece", {}},
    {"the last chapter in several", {900, 1200, 1900}},
};

TEST(PieceTitlesTest, ASettledTitleIsTheOneItsEndGives) {
    const BookChapters book = SampleBook();
    int settled = 0;
    int unsettled = 0;
    for (const StartsCase& c : kCases) {
        std::vector<std::uint64_t> starts{0};
        starts.insert(starts.end(), c.starts.begin(), c.starts.end());
        PieceTitler titler;
        for (std::size_t piece = 0; piece < starts.size(); ++piece) {
            const std::uint64_t start = starts[piece];
            const std::optional<std::uint64_t> end =
                piece + 1 < starts.size() ? std::optional(starts[piece + 1]) : std::nullopt;
            PieceTitler byEnd = titler;
            const PieceTitle title = byEnd.Next(book, start, end);
            for (std::uint64_t reach = start + 1; reach <= end.value_or(book.textLength);
                 reach += 5) {
                if (!titler.SettledBy(book, start, reach)) {
                    ++unsettled;
                    continue;
                }
                ++settled;
                PieceTitler early = titler;
                const PieceTitle begun = early.Next(book, start, std::nullopt);
                EXPECT_EQ(begun.Text(), title.Text())
                    << c.name << ", piece " << piece << ", reaching " << reach;
            }
            titler.Next(book, start, end);
        }
    }
    // Both answers are met.
    EXPECT_GT(settled, 0);
    EXPECT_GT(unsettled, 0);
}

// A piece that ends before the heading that follows its start is numbered:
// it is not settled until it reaches that heading.
TEST(PieceTitlesTest, APieceIsSettledOnceItReachesTheNextHeading) {
    const BookChapters book = SampleBook();
    PieceTitler titler;
    titler.Next(book, 0, 100);
    EXPECT_FALSE(titler.SettledBy(book, 100, 199));
    EXPECT_TRUE(titler.SettledBy(book, 100, 200));
    titler.Next(book, 100, 150);
    // The piece after goes on in the same chapter, numbered 2 whatever its end.
    EXPECT_TRUE(titler.SettledBy(book, 150, 151));
    EXPECT_EQ(titler.Next(book, 150, std::nullopt).Text(), "第一章 上山 (2)");
}

}  // namespace
}  // namespace quillan
