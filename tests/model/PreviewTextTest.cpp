#include <gtest/gtest.h>

#include "BookSurvey.h"
#include "ModelBooks.h"
#include "PreviewText.h"
#include "TempFolder.h"
#include "TextCount.h"

namespace quillan::model {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::InEncoding;

// A book far longer than a block and than the places' spacing: lines of
// three-byte characters whose CR LF pairs and characters fall across
// every kind of edge. 业 is 1A 4E in UTF-16LE: no end of the text there.
Bytes LongBook(int chapters) {
    Bytes book;
    for (int chapter = 1; chapter <= chapters; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 标题" + std::to_string(chapter) + "\r\n";
        for (int line = 0; line < 700; ++line) {
            book += "清晨的雨落在老城的石板路上，街角那家小面馆照常营业。\r\n";
        }
    }
    return book;
}

struct Counted {
    BookSurvey survey;
    std::wstring path;
};

Counted Survey(const TempFolder& folder, const Bytes& bytes) {
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, bytes);
    auto surveyed = SurveyBook({path, std::nullopt, std::nullopt});
    EXPECT_TRUE(std::holds_alternative<BookSurvey>(surveyed));
    return {std::get<BookSurvey>(std::move(surveyed)), path};
}

TEST(CountText, CountsAcrossBlocksAsTheTextReads) {
    TempFolder folder;
    const Bytes book = LongBook(30);
    const Counted counted = Survey(folder, book);
    const TextCounts& counts = counted.survey.counts;
    const std::size_t lines = 30 * 701;
    EXPECT_EQ(counts.lines, lines);
    EXPECT_EQ(counts.textLength, book.size() - lines);
    // Every place is a line start whose stored offset lies CR's of the
    // lines before it beyond its text offset.
    ASSERT_GT(counts.places.size(), 4u);
    for (const TextPlace& place : counts.places) {
        EXPECT_TRUE(place.stored == 0 || book[place.stored - 1] == '\n');
        const std::size_t crs = static_cast<std::size_t>(std::count(
            book.begin(), book.begin() + static_cast<std::ptrdiff_t>(place.stored), '\r'));
        EXPECT_EQ(place.stored - place.text, crs);
    }
}

TEST(CountText, ABookWithAMarkAndNoLastLineEnd) {
    TempFolder folder;
    struct Case {
        Bytes bytes;
        std::uint64_t characters;
        std::uint64_t lines;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF第一章\n一", 5, 2},
        {"第一章\r\n\r\n", 5, 2},
        {"第一章\r\r\n", 5, 1},      // a CR alone is a character
        {"第一章\n\x1A后面", 4, 1},  // the text ends at 0x1A
    };
    for (const Case& c : cases) {
        const std::wstring path = folder.Child(L"book.txt");
        WriteBytes(path, c.bytes);
        const auto counted = CountText(path, TextEncoding::Utf8);
        ASSERT_TRUE(std::holds_alternative<TextCounts>(counted));
        const TextCounts* counts = &std::get<TextCounts>(counted);
        EXPECT_EQ(counts->characters, c.characters) << c.bytes;
        EXPECT_EQ(counts->lines, c.lines) << c.bytes;
    }
    EXPECT_EQ(std::get<CountEnd>(CountText(folder.Child(L"missing.txt"), TextEncoding::Utf8)),
              CountEnd::NotOpened);
}

// The survey is one work to the watch: its progress rises to its total, and
// a stop asked in either pass ends it.
TEST(SurveyBook, TellsItsProgressAndStopsWhenAsked) {
    TempFolder folder;
    const std::wstring path = folder.Child(L"book.txt");
    WriteBytes(path, LongBook(30));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
    const WorkWatch watch{
        [&](std::uint64_t done, std::uint64_t total) { told.emplace_back(done, total); }, nullptr};
    ASSERT_TRUE(std::holds_alternative<BookSurvey>(SurveyBook({path, {}, {}}, watch)));
    ASSERT_GT(told.size(), 2u);
    for (std::size_t index = 1; index < told.size(); ++index) {
        EXPECT_LE(told[index - 1].first, told[index].first);
        EXPECT_EQ(told[index].second, told.front().second);
    }
    EXPECT_EQ(told.back().first, told.back().second);

    // Stopped in the listing, at once, and in the count, past half the work.
    for (const bool inCount : {false, true}) {
        std::uint64_t done = 0;
        std::uint64_t total = 1;
        const WorkWatch stopping{[&](std::uint64_t now, std::uint64_t all) {
                                     done = now;
                                     total = all;
                                 },
                                 [&] { return !inCount || 2 * done > total; }};
        const auto surveyed = SurveyBook({path, {}, {}}, stopping);
        ASSERT_TRUE(std::holds_alternative<SurveyFailure>(surveyed)) << inCount;
        EXPECT_TRUE(std::get<SurveyFailure>(surveyed).stopped) << inCount;
        EXPECT_LT(done, total) << inCount;
        EXPECT_EQ(2 * done > total, inCount);
    }
}

class PreviewInEncodings : public ::testing::TestWithParam<TextEncoding> {};

TEST_P(PreviewInEncodings, ShowsTheTextAroundEachChapterInWholeCharacters) {
    TempFolder folder;
    const Bytes utf8 = LongBook(20);
    const Counted counted = Survey(folder, InEncoding(utf8, GetParam()));
    const BookSurvey& survey = counted.survey;
    ASSERT_EQ(survey.chapters.size(), 20u);
    const std::string text = quillan::testing::ModelReadTranslation(utf8);
    for (const ChapterRow& row : survey.chapters) {
        // Odd sizes, so that an edge would fall inside a character.
        const std::optional<Preview> preview =
            PreviewAt(counted.path, survey.encoding, survey.counts, row.offset, {301, 1001});
        ASSERT_TRUE(preview);
        const std::string heading = row.title + "\n";
        EXPECT_EQ(preview->text.substr(preview->placeAt, heading.size()), heading);
        // The text is the book's own, as UTF-8 with LF line ends, starting
        // at a line start, and within the sizes asked.
        const std::size_t found = text.find(preview->text);
        ASSERT_NE(found, std::string::npos) << row.title;
        EXPECT_TRUE(found == 0 || text[found - 1] == '\n') << row.title;
        EXPECT_LE(preview->to - preview->from, 301u + 1001u);
        EXPECT_GT(preview->text.size() - preview->placeAt, 1001u / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PreviewInEncodings,
                         ::testing::Values(TextEncoding::Utf8, TextEncoding::Gb18030,
                                           TextEncoding::Utf16Le, TextEncoding::Utf16Be));

TEST(PreviewAt, TheStartOfABookShowsNoMark) {
    TempFolder folder;
    const Counted counted = Survey(folder, "\xEF\xBB\xBF第一章 风起\r\n文。\r\n");
    const std::optional<Preview> preview =
        PreviewAt(counted.path, counted.survey.encoding, counted.survey.counts, 0);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->text, "第一章 风起\n文。\n");
    EXPECT_EQ(preview->placeAt, 0u);
}

}  // namespace
}  // namespace quillan::model
