#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "SplitChoice.h"

namespace quillan {
namespace {

struct ChoiceCase {
    const char* name;
    ModeValue mode;
    CutAt at;
    PieceEncoding to;
    SourceFacts source;
    SplitRoute route;
    bool measures;
    bool chapters;
    std::uint32_t passes;
};

constexpr SplitMode kSize = SplitMode::FixedSize;
constexpr SplitMode kParts = SplitMode::EqualParts;
constexpr SplitMode kChars = SplitMode::CharCount;
constexpr SplitMode kChapters = SplitMode::Chapters;
constexpr PieceEncoding kKeep = PieceEncoding::Keep;
constexpr PieceEncoding kUtf8 = PieceEncoding::Utf8;
constexpr SourceFacts kBook{false};
constexpr SourceFacts kUtf16Book{true};

const ChoiceCase kCases[] = {
    // The dialog's cuts copy bytes; equal parts measure the text first,
    // but for UTF-16, whose text is its bytes.
    {"bytes by size", {kSize, 500}, CutAt::Byte, kKeep, kBook, SplitRoute::Bytes, false, false, 1},
    {"bytes by parts", {kParts, 10}, CutAt::Byte, kKeep, kBook, SplitRoute::Bytes, true, false, 2},
    {"UTF-16 bytes by parts",
     {kParts, 10},
     CutAt::Byte,
     kKeep,
     kUtf16Book,
     SplitRoute::Bytes,
     false,
     false,
     1},
    {"bytes by characters",
     {kChars, 1000},
     CutAt::Byte,
     kKeep,
     kBook,
     SplitRoute::Bytes,
     false,
     false,
     1},
    // Whole characters or lines, and converted text, are cut as the text is
    // read, whatever the size of the piece or the source: a first pass of
    // their own is no certainty, but equal parts measure the text first.
    {"lines of 500 KB",
     {kSize, 500},
     CutAt::Line,
     kKeep,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"lines of 500 KB in a source under twice that",
     {kSize, 500},
     CutAt::Line,
     kKeep,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"characters of 600 KB",
     {kSize, 600},
     CutAt::Character,
     kKeep,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"lines by parts",
     {kParts, 10},
     CutAt::Line,
     kKeep,
     kBook,
     SplitRoute::TextCuts,
     true,
     false,
     2},
    {"lines by characters",
     {kChars, 1000},
     CutAt::Line,
     kKeep,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"converted by size",
     {kSize, 500},
     CutAt::Character,
     kUtf8,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"converted pieces of 9000 KB",
     {kSize, 9000},
     CutAt::Line,
     kUtf8,
     kBook,
     SplitRoute::TextCuts,
     false,
     false,
     1},
    {"converted by parts",
     {kParts, 10},
     CutAt::Character,
     kUtf8,
     kBook,
     SplitRoute::TextCuts,
     true,
     false,
     2},
    // Whole chapters are found with the cuts as the text is read, whatever
    // the pieces' encoding, the source's form or the pieces' size.
    {"one chapter a piece",
     {kChapters, 1},
     CutAt::Chapter,
     kKeep,
     kBook,
     SplitRoute::ChapterCuts,
     false,
     true,
     1},
    {"chapters of UTF-16",
     {kChapters, 1},
     CutAt::Chapter,
     kKeep,
     kUtf16Book,
     SplitRoute::ChapterCuts,
     false,
     true,
     1},
    {"converted chapters",
     {kChapters, 3},
     CutAt::Chapter,
     kUtf8,
     kBook,
     SplitRoute::ChapterCuts,
     false,
     true,
     1},
    {"whole chapters of 500 KB",
     {kSize, 500},
     CutAt::Chapter,
     kKeep,
     kBook,
     SplitRoute::ChapterCuts,
     false,
     true,
     1},
    {"whole chapters of 6000 KB",
     {kSize, 6000},
     CutAt::Chapter,
     kUtf8,
     kUtf16Book,
     SplitRoute::ChapterCuts,
     false,
     true,
     1},
    // Equal parts of whole chapters need the text's length, which the pass
    // that finds the chapters measures.
    {"whole chapters by parts",
     {kParts, 10},
     CutAt::Chapter,
     kKeep,
     kBook,
     SplitRoute::ChaptersFirst,
     true,
     true,
     2},
};

class SplitChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SplitChoiceTest, FollowsTheRequestAndTheSource) {
    const ChoiceCase& c = GetParam();
    SplitRequest request{L"book.txt", L"", {c.mode}};
    request.m_nCutAt = c.at;
    request.m_nPieceEncoding = c.to;

    const SplitChoice choice = ChooseSplit(request, c.source);

    EXPECT_EQ(choice.route, c.route);
    EXPECT_EQ(choice.measuresText, c.measures);
    EXPECT_EQ(choice.findsChapters, c.chapters);
    EXPECT_EQ(choice.converts, c.to != kKeep);
    EXPECT_EQ(choice.passes, c.passes);
    // Only a split into chapters of .txt pieces is refused for a book
    // without any, and EPUB books are no .txt pieces.
    EXPECT_EQ(choice.refusesWithoutChapters, c.mode.m_nMode == kChapters);
    EXPECT_EQ(choice.output, PieceOutput::TextFiles);
    EXPECT_EQ(choice.bookCuts, BookCuts::None);
}

INSTANTIATE_TEST_SUITE_P(Requests, SplitChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The whole plan, for requests whose writer, naming or books decide more
// than the route: every field of it, so that nothing after the choice need
// ask the request again.
struct PlanCase {
    const char* name;
    ModeValue mode;
    CutAt at;
    PieceEncoding to;
    PieceFormat format;
    bool wholeBook;
    PieceNaming naming;
    bool stored;
    SplitChoice plan;
    bool listOnly = false;
};

constexpr PieceFormat kTxt = PieceFormat::Text;
constexpr PieceFormat kEpub = PieceFormat::Epub;
constexpr PieceNaming kIndex = PieceNaming::Index;
constexpr PieceNaming kTitle = PieceNaming::Title;

const PlanCase kPlans[] = {
    {"bytes by parts",
     {kParts, 10},
     CutAt::Byte,
     kKeep,
     kTxt,
     false,
     kIndex,
     false,
     {SplitRoute::Bytes, FirstPass::Length, true, true, false, false, false, false, kKeep, false,
      PieceOutput::TextFiles, BookCuts::None, false, false, 2}},
    // Its text is its raw bytes: shared, not measured.
    {"UTF-16 bytes by parts",
     {kParts, 10},
     CutAt::Byte,
     kKeep,
     kTxt,
     false,
     kIndex,
     true,
     {SplitRoute::Bytes, FirstPass::None, true, false, false, false, false, false, kKeep, false,
      PieceOutput::TextFiles, BookCuts::None, false, false, 1}},
    // Line feeds are found without knowing the encoding.
    {"lines of 500 KB",
     {kSize, 500},
     CutAt::Line,
     kKeep,
     kTxt,
     false,
     kIndex,
     false,
     {SplitRoute::TextCuts, FirstPass::None, false, false, false, false, false, false, kKeep, false,
      PieceOutput::TextFiles, BookCuts::None, false, false, 1}},
    {"characters of 500 KB",
     {kSize, 500},
     CutAt::Character,
     kKeep,
     kTxt,
     false,
     kIndex,
     false,
     {SplitRoute::TextCuts, FirstPass::None, false, false, false, false, false, false, kKeep, true,
      PieceOutput::TextFiles, BookCuts::None, false, false, 1}},
    {"titled chapters",
     {kChapters, 1},
     CutAt::Chapter,
     kKeep,
     kTxt,
     false,
     kTitle,
     false,
     {SplitRoute::ChapterCuts, FirstPass::None, false, false, true, true, true, false, kKeep, true,
      PieceOutput::TextFiles, BookCuts::None, false, true, 1}},
    {"titled whole chapters by parts in UTF-8",
     {kParts, 4},
     CutAt::Chapter,
     kUtf8,
     kTxt,
     false,
     kTitle,
     false,
     {SplitRoute::ChaptersFirst, FirstPass::Chapters, true, true, true, false, false, true, kUtf8,
      true, PieceOutput::TextFiles, BookCuts::None, false, true, 2}},
    // EPUB books are whole chapters in UTF-8, whatever the request's cut
    // and encoding say; every chapter is known before the first book.
    {"EPUB books by parts",
     {kParts, 3},
     CutAt::Byte,
     kKeep,
     kEpub,
     false,
     kIndex,
     false,
     {SplitRoute::ChaptersFirst, FirstPass::Chapters, true, true, true, false, false, true, kUtf8,
      true, PieceOutput::EpubBooks, BookCuts::AsWritten, false, false, 2}},
    {"EPUB books of 500 KB",
     {kSize, 500},
     CutAt::Chapter,
     kKeep,
     kEpub,
     false,
     kIndex,
     false,
     {SplitRoute::ChaptersFirst, FirstPass::ChaptersAndCuts, false, false, true, false, false, true,
      kUtf8, true, PieceOutput::EpubBooks, BookCuts::FoundFirst, false, false, 2}},
    // A book without chapters is one EPUB book, not refused.
    {"titled EPUB books of three chapters",
     {kChapters, 3},
     CutAt::Chapter,
     kKeep,
     kEpub,
     false,
     kTitle,
     true,
     {SplitRoute::ChaptersFirst, FirstPass::Chapters, false, false, true, true, false, true, kUtf8,
      true, PieceOutput::EpubBooks, BookCuts::ChapterCount, false, true, 2}},
    {"one EPUB book",
     {kParts, 3},
     CutAt::Chapter,
     kUtf8,
     kEpub,
     true,
     kIndex,
     false,
     {SplitRoute::ChaptersFirst, FirstPass::Chapters, true, true, true, false, false, true, kUtf8,
      true, PieceOutput::EpubBooks, BookCuts::WholeBook, false, false, 2}},
    // A listing plans the books it would write, and writes none.
    {"EPUB books by parts, listed",
     {kParts, 3},
     CutAt::Chapter,
     kKeep,
     kEpub,
     false,
     kIndex,
     false,
     {SplitRoute::ChaptersFirst, FirstPass::Chapters, true, true, true, false, false, true, kUtf8,
      true, PieceOutput::EpubBooks, BookCuts::AsWritten, true, false, 2},
     true},
};

class SplitPlanChoiceTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SplitPlanChoiceTest, IsTheWholePlan) {
    const PlanCase& c = GetParam();
    SplitRequest request{L"book.txt", L"", {c.mode}};
    request.m_nCutAt = c.at;
    request.m_nPieceEncoding = c.to;
    request.m_nFormat = c.format;
    request.m_epub.wholeBook = c.wholeBook;
    request.m_nNaming = c.naming;
    request.m_epub.listOnly = c.listOnly;

    EXPECT_EQ(ChooseSplit(request, {c.stored}), c.plan);
}

std::string CaseName(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Requests, SplitPlanChoiceTest, ::testing::ValuesIn(kPlans),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             return CaseName(info.param.name);
                         });

}  // namespace
}  // namespace quillan
