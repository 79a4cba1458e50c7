// Splits by chapters: headings found in a book, a table of contents told
// apart, volumes kept with their first chapter, and pieces named after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "ChapterWarnings.h"
#include "Chapters.h"
#include "CompiledPattern.h"
#include "FaultyFileSystem.h"
#include "PieceName.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "TextConverter.h"
#include "Transcoded.h"
#include "WideText.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Records what a split by chapters reports.
class ChapterObserver final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* begun = std::get_if<events::PieceBegun>(&event)) {
            m_names.push_back(begun->name);
            if (begun->heading) m_headings.push_back(*begun->heading);
        } else if (const auto* warning = std::get_if<ChapterWarning>(&event)) {
            m_warnings.push_back(*warning);
        } else if (const auto* named = std::get_if<events::NamedByNumber>(&event)) {
            m_namedByNumber.push_back(named->example);
        } else if (const auto* none = std::get_if<events::NoChapters>(&event)) {
            m_fellBack = m_fellBack || none->splitGoesOn;
        }
    }
    std::vector<std::wstring> m_names;
    std::vector<std::string> m_headings;
    std::vector<ChapterWarning> m_warnings;
    std::vector<std::wstring> m_namedByNumber;  // the first piece so named
    bool m_fellBack = false;
};

// A warning of `kind` about line `line` that names `text`.
ChapterWarning Warned(ChapterWarningKind kind, std::uint64_t line, std::string text) {
    return {kind, line, std::move(text)};
}

// The same of a heading numbered `number` after one numbered `previous`.
ChapterWarning Numbered(ChapterWarningKind kind, std::uint64_t line, std::string text,
                        std::uint64_t number, std::uint64_t previous,
                        HeadingKind heading = HeadingKind::Chapter) {
    ChapterWarning warning{kind, line, std::move(text), heading, number, previous};
    return warning;
}

// Lines joined with CR LF, each ending in one.
Bytes Book(std::initializer_list<const char*> lines) {
    Bytes book;
    for (const char* line : lines) book += std::string(line) + "\r\n";
    return book;
}

// UTF-16LE with its mark, for text of the Basic Multilingual Plane.
Bytes InUtf16(const Bytes& utf8) {
    Bytes utf16("\xFF\xFE", 2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        const Character character = CharacterAt(TextEncoding::Utf8, bytes + at, utf8.size() - at);
        char32_t c = bytes[at];
        if (character.length == 2) c = (bytes[at] & 0x1F) << 6 | (bytes[at + 1] & 0x3F);
        if (character.length == 3) {
            c = (bytes[at] & 0x0F) << 12 | (bytes[at + 1] & 0x3F) << 6 | (bytes[at + 2] & 0x3F);
        }
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
        at += character.length;
    }
    return utf16;
}

// The few characters of these tests in Big5: line ends and ASCII stay.
Bytes InBig5(const Bytes& utf8) {
    static const std::pair<std::string_view, std::string_view> kBig5[] = {
        {"第", "\xB2\xC4"},     {"一", "\xA4\x40"}, {"二", "\xA4\x47"}, {"三", "\xA4\x54"},
        {"四", "\xA5\x7C"},     {"五", "\xA4\xAD"}, {"六", "\xA4\xBB"}, {"七", "\xA4\x43"},
        {"八", "\xA4\x4B"},     {"九", "\xA4\x45"}, {"十", "\xA4\x51"}, {"章", "\xB3\xB9"},
        {"回", "\xA6\x5E"},     {"、", "\xA1\x42"}, {"風", "\xAD\xB7"}, {"起", "\xB0\x5F"},
        {"天", "\xA4\xD1"},     {"色", "\xA6\xE2"}, {"暗", "\xB7\x74"}, {"了", "\xA4\x46"},
        {"下", "\xA4\x55"},     {"來", "\xA8\xD3"}, {"。", "\xA1\x43"}, {"他", "\xA5\x4C"},
        {"說", "\xBB\xA1"},     {"正", "\xA5\xBF"}, {"文", "\xA4\xE5"}, {"錄", "\xBF\xFD"},
        {"雲", "\xB6\xB3"},     {"宴", "\xAE\x62"}, {"桃", "\xAE\xE7"}, {"園", "\xB6\xE9"},
        {"\u3000", "\xA1\x40"}, {"○", "\xA1\xB3"},  {"百", "\xA6\xCA"}, {"零", "\xB9\x73"},
        {"節", "\xB8\x60"},     {"開", "\xB6\x7D"}, {"始", "\xA9\x6C"}, {"話", "\xB8\xDC"},
        {"冊", "\xA5\x55"},     {"貳", "\xB6\x4C"}, {"參", "\xB0\xD1"}, {"陸", "\xB3\xB0"},
        {"萬", "\xB8\x55"},     {"後", "\xAB\xE1"}, {"記", "\xB0\x4F"}, {"尾", "\xA7\xC0"},
        {"聲", "\xC1\x6E"},     {"終", "\xB2\xD7"}, {"比", "\xA4\xF1"}, {"賽", "\xC1\xC9"},
        {"結", "\xB5\xB2"},     {"束", "\xA7\xF4"}, {"的", "\xAA\xBA"}, {"時", "\xAE\xC9"},
        {"候", "\xAD\xD4"},     {"，", "\xA1\x41"}, {"投", "\xA7\xEB"}, {"進", "\xB6\x69"},
        {"最", "\xB3\xCC"},     {"個", "\xAD\xD3"}, {"球", "\xB2\x79"}, {"【", "\xA1\x69"},
        {"】", "\xA1\x6A"},     {"冤", "\xAD\xDE"}, {"家", "\xAE\x61"}, {"得", "\xB1\x6F"},
        {"忒", "\xCA\xD6"},     {"薄", "\xC1\xA1"}, {"幸", "\xA9\xAF"}, {"割", "\xB3\xCE"},
        {"捨", "\xB1\xCB"},     {"將", "\xB1\x4E"}, {"人", "\xA4\x48"}, {"孤", "\xA9\x74"},
        {"另", "\xA5\x74"},     {"生", "\xA5\xCD"}, {"熟", "\xBC\xF4"}, {"寫", "\xBC\x67"},
        {"完", "\xA7\xB9"},     {"卷", "\xA8\xF7"}, {"長", "\xAA\xF8"}, {"：", "\xA1\x47"},
        {"目", "\xA5\xD8"},     {"部", "\xB3\xA1"}, {"序", "\xA7\xC7"}, {"本", "\xA5\xBB"},
        {"書", "\xAE\xD1"},
    };
    Bytes big5;
    for (std::size_t at = 0; at < utf8.size();) {
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            big5 += utf8[at++];
            continue;
        }
        const auto* known = std::find_if(std::begin(kBig5), std::end(kBig5), [&](const auto& pair) {
            return utf8.compare(at, pair.first.size(), pair.first) == 0;
        });
        if (known == std::end(kBig5)) {
            ADD_FAILURE() << "no Big5 here for " << utf8.substr(at, 3);
            return big5;
        }
        big5 += known->second;
        at += known->first.size();
    }
    return big5;
}

class ChaptersTest : public ::testing::Test {
protected:
    SplitResult Split(const Bytes& source, ModeValue mode, CutAt at = CutAt::Chapter,
                      PieceNaming naming = PieceNaming::Index,
                      const std::optional<std::string>& pattern = std::nullopt) {
        WriteBytes(PathOf(m_source), source);
        SplitRequest request{m_source, m_out.Prefix(), {mode}};
        request.m_nCutAt = at;
        request.m_nNaming = naming;
        request.m_headingPattern = CompiledPattern(pattern);
        SplitPlan plan;
        m_observer = ChapterObserver{};
        return RunSplit(plan, request, &m_observer);
    }
    // The pieces the last split created, in order.
    std::vector<Bytes> Pieces() const {
        std::vector<Bytes> pieces;
        for (const std::wstring& name : m_observer.m_names)
            pieces.push_back(ReadBytes(PathOf(name)));
        return pieces;
    }
    // The line numbers of the headings that a listing of `bytes` in
    // `encoding` finds, telling `observer` what it tells.
    // (No pattern: the built-in rules.)
    std::vector<std::uint64_t> ListedLines(const Bytes& bytes, TextEncoding encoding,
                                           const std::optional<std::string>& pattern,
                                           SplitObserver* observer = nullptr) {
        WriteBytes(m_source, bytes);
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        request.m_encoding = encoding;
        request.m_headingPattern = CompiledPattern(pattern);
        std::variant<BookChapters, SplitResult> chapters = ListChapters(request, observer);
        std::vector<std::uint64_t> lines;
        EXPECT_TRUE(std::holds_alternative<BookChapters>(chapters)) << pattern.value_or("");
        if (!std::holds_alternative<BookChapters>(chapters)) return lines;
        for (const Heading& heading : std::get<BookChapters>(chapters).headings) {
            if (!heading.contents) lines.push_back(heading.line);
        }
        return lines;
    }
    void EmptyOut() {
        for (const std::wstring& name : m_observer.m_names) std::filesystem::remove(PathOf(name));
    }
    // A path of the file system from a name of any characters.
    static std::filesystem::path PathOf(const std::wstring& name) {
#ifdef _WIN32
        return name;
#else
        return Utf8FromWide(name);
#endif
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
    ChapterObserver m_observer;
};

const Bytes kFront = Book({"风云录", "作者：某人", ""});
const Bytes kChapter1 = Book({"第一章 山雨欲来", "　　天色暗了下来。", ""});
const Bytes kChapter2 =
    Book({"第二章 风起", "　　第一次见面的时候，天很冷。", "第二天早上他走了。", ""});
const Bytes kChapter3 = Book({"第三章 云涌", "　　完了。"});

// A book may have millions of headings, all kept for the pieces' titles and
// the warnings: a heading takes its text and 24 bytes, no room between them.
TEST(Heading, TakesItsTextAndTwentyFourBytes) {
    EXPECT_LE(sizeof(Heading), sizeof(std::string) + 24);
}

TEST_F(ChaptersTest, PutsTheTextBeforeTheFirstChapterInAPieceOfItsOwn) {
    const Bytes book = kFront + kChapter1 + kChapter2 + kChapter3;
    ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
    // The blank line before a heading stays with the piece before it.
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{kFront, kChapter1, kChapter2, kChapter3}));
    EXPECT_EQ(m_observer.m_headings, (std::vector<std::string>{"风云录", "第一章 山雨欲来",
                                                               "第二章 风起", "第三章 云涌"}));

    EmptyOut();
    ASSERT_EQ(Split(kChapter1 + kChapter2 + kChapter3, {SplitMode::Chapters, 2}).m_nOutcome,
              SplitOutcome::Completed);
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{kChapter1 + kChapter2, kChapter3}));
}

TEST_F(ChaptersTest, KeepsAVolumeWithItsFirstChapterAndATableOfContentsWithTheText) {
    const Bytes contents = Book({"目录", "第一章 山雨欲来", "", "第二章 风起", "第三章 云涌", ""});
    const Bytes volume = Book({"第一卷 江湖", ""});
    const Bytes book = kFront + contents + volume + kChapter1 + kChapter2 + kChapter3;
    ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(Pieces(),
              (std::vector<Bytes>{kFront + contents, volume + kChapter1, kChapter2, kChapter3}));
    EXPECT_EQ(m_observer.m_headings[1], "第一卷 江湖");

    // The first chapter right after the table, with only blank lines
    // between, is a real one.
    EmptyOut();
    ASSERT_EQ(Split(kFront + contents + kChapter1 + kChapter2, {SplitMode::Chapters, 1}).m_nOutcome,
              SplitOutcome::Completed);
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{kFront + contents, kChapter1, kChapter2}));
}

TEST_F(ChaptersTest, FindsHeadingsInEveryEncodingAndAcrossBlocks) {
    // The second heading starts exactly at the second 256 KiB block.
    Bytes filler;
    while (filler.size() < 200000) filler += "　　正文。\r\n";
    const Bytes first = kChapter1 + filler;
    const Bytes fullBook =
        first + Bytes(262144 - first.size() - 2, 'x') + "\r\n" + kChapter2 + kChapter3;
    struct Encoded {
        const char* what;
        Bytes bytes;
    };
    const Encoded books[] = {{"UTF-8", fullBook},
                             {"GB18030", InGb18030(fullBook)},
                             {"UTF-16", InUtf16(kChapter1 + kChapter2 + kChapter3)}};
    for (const Encoded& encoded : books) {
        EmptyOut();
        ASSERT_EQ(Split(encoded.bytes, {SplitMode::Chapters, 1}).m_nOutcome,
                  SplitOutcome::Completed)
            << encoded.what;
        EXPECT_EQ(m_observer.m_headings,
                  (std::vector<std::string>{"第一章 山雨欲来", "第二章 风起", "第三章 云涌"}))
            << encoded.what;
    }
}

TEST_F(ChaptersTest, PacksWholeChaptersUpToASizeAndCutsALongOneAtLines) {
    Bytes longChapter = Book({"第四章 长夜"});
    while (longChapter.size() < 3000) longChapter += "　　夜很长，很长，很长。\r\n";
    const Bytes book = kChapter1 + kChapter2 + kChapter3 + "\r\n" + longChapter;
    ASSERT_EQ(Split(book, {SplitMode::FixedSize, 1}, CutAt::Chapter, PieceNaming::Title).m_nOutcome,
              SplitOutcome::Completed);
    const std::vector<Bytes> pieces = Pieces();
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], kChapter1 + kChapter2 + kChapter3 + "\r\n");
    Bytes joined;
    for (const Bytes& piece : pieces) {
        joined += piece;
        EXPECT_TRUE(piece.ends_with("\r\n"));
    }
    EXPECT_EQ(joined, book);
    // The long chapter's pieces are numbered by its title.
    EXPECT_EQ(m_observer.m_names[0], m_out.Prefix() + L"Story000 第一章 山雨欲来.txt");
    EXPECT_EQ(m_observer.m_names[1], m_out.Prefix() + L"Story001 第四章 长夜 (1).txt");
    EXPECT_EQ(m_observer.m_names[2], m_out.Prefix() + L"Story002 第四章 长夜 (2).txt");
}

// Equal parts of whole chapters: the pass that finds the chapters measures
// the text too, and the next finds the cuts as it writes the pieces, so the
// book is read twice in all.
TEST_F(ChaptersTest, SharesABookAmongPartsAtChapterStartsInTwoReads) {
    const char* const kNumbers[] = {"一", "二", "三", "四", "五", "六", "七", "八"};
    Bytes book = Book({"风云录", ""});
    for (const char* number : kNumbers) {
        book += Book({(std::string("第") + number + "章 夜").c_str()});
        for (int line = 0; line < 1400; ++line) book += "　　夜很长，很长，很长。\r\n";
    }
    testing::FaultyFileSystem system;
    ScopedFileSystem seam(system);

    ASSERT_EQ(Split(book, {SplitMode::EqualParts, 4}).m_nOutcome, SplitOutcome::Completed);

    const std::vector<Bytes> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 4u);
    Bytes joined;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0) {
            EXPECT_TRUE(pieces[index].starts_with("第")) << index;
        }
        joined += pieces[index];
    }
    EXPECT_EQ(joined, book);
    // Written pieces are not read back: every byte read is the source's,
    // two passes, the samples that tell its encoding (192 KiB at most) and
    // a look at its first bytes for a byte-order mark: less than a third
    // pass over this book of over 400 kB.
    ASSERT_GT(book.size(), 400000u);
    EXPECT_LE(system.BytesRead(), 2 * book.size() + 192 * 1024 + 16);
    EXPECT_GE(system.BytesRead(), 2 * book.size());
}

TEST_F(ChaptersTest, WarnsOfNumbersOutOfOrderAndOfOverlongHeadingLines) {
    // (正文 alone is a heading: the lines between say something else.)
    const Bytes book =
        Book({"第1章 甲", "内容", "第2章 乙", "内容", "第5章 丙", "内容", "第5章 丁", "内容",
              "第3章 戊", "内容",
              "第六章 这一行太长了太长了太长了太长了太长了太长了太长了太长了太长了太长了", "内容"});
    ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
    const std::string overlong =
        "第六章 这一行太长了太长了太长了太长了太长了太长了太长了太长了太长了太长了";
    // (The last is taken for a heading whose title runs on: its number is
    // what is wrong with it.)
    EXPECT_EQ(m_observer.m_warnings,
              (std::vector<ChapterWarning>{
                  Numbered(ChapterWarningKind::NumberSkips, 5, "第5章 丙", 5, 2),
                  Numbered(ChapterWarningKind::NumberRepeats, 7, "第5章 丁", 5, 5),
                  Numbered(ChapterWarningKind::NumberGoesBack, 9, "第3章 戊", 3, 5),
                  Numbered(ChapterWarningKind::NumberSkips, 11, overlong, 6, 3)}));
}

// The warnings come after the names of the pieces, whether the chapters are
// found while the pieces are written or in a pass of their own before.
TEST_F(ChaptersTest, WarnsOfHeadingsAfterThePiecesOnEveryPath) {
    class Events final : public SplitObserver {
    public:
        void OnEvent(const SplitEvent& event) override {
            if (std::holds_alternative<events::PieceBegun>(event)) m_events.push_back("piece");
            if (std::holds_alternative<ChapterWarning>(event)) m_events.push_back("warning");
        }
        std::vector<std::string> m_events;
    };
    const Bytes book = Book({"第1章 甲", "内容", "第3章 乙", "内容", "第2章 丙", "内容"});
    WriteBytes(m_source, book);
    for (const ModeValue mode :
         {ModeValue{SplitMode::Chapters, 1}, ModeValue{SplitMode::EqualParts, 2}}) {
        SplitRequest request{m_source, m_out.Prefix(), {mode}};
        request.m_nCutAt = CutAt::Chapter;
        Events events;
        SplitPlan plan;
        ASSERT_EQ(RunSplit(plan, request, &events).m_nOutcome, SplitOutcome::Completed);
        const std::vector<std::string>& seen = events.m_events;
        const auto firstWarning = std::find(seen.begin(), seen.end(), "warning");
        EXPECT_NE(firstWarning, seen.end()) << int(mode.m_nMode);
        EXPECT_NE(firstWarning, seen.begin()) << int(mode.m_nMode);
        EXPECT_EQ(std::find(firstWarning, seen.end(), "piece"), seen.end()) << int(mode.m_nMode);
    }
}

// UTF-16 named by the encoding alone is listed as stored: 上 (U+4E0A) and 业
// (U+4E1A) hold the bytes that text mode takes for a line feed and the end.
TEST_F(ChaptersTest, ListsANamedUtf16BookAsStored) {
    const Bytes book = Book({"第一章 上山", "　　业已完成。", "第二章 下山", "　　业已完成。",
                             "第三章 上路", "　　完了。"});
    for (const TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        WriteBytes(m_source, quillan::testing::InUtf16(book, encoding));
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        request.m_encoding = encoding;
        std::variant<BookChapters, SplitResult> listed = ListChapters(request);
        ASSERT_TRUE(std::holds_alternative<BookChapters>(listed));
        std::vector<std::string> headings;
        for (const Heading& heading : std::get<BookChapters>(listed).headings) {
            if (!heading.contents) headings.push_back(heading.text);
        }
        EXPECT_EQ(headings,
                  (std::vector<std::string>{"第一章 上山", "第二章 下山", "第三章 上路"}));
    }
}

TEST_F(ChaptersTest, TakesACustomPatternAndSaysWhenThereAreNoHeadings) {
    const Bytes book = Book({"Part one", "text", "Part two", "text"});
    ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::NoHeadings);
    EXPECT_TRUE(m_observer.m_names.empty());
    ASSERT_EQ(
        Split(book, {SplitMode::Chapters, 1}, CutAt::Chapter, PieceNaming::Index, "^Part \\w+$")
            .m_nOutcome,
        SplitOutcome::Completed);
    EXPECT_EQ(Pieces(),
              (std::vector<Bytes>{Book({"Part one", "text"}), Book({"Part two", "text"})}));

    // A cut at chapters with none cuts at line ends, and says so.
    EmptyOut();
    Bytes lines;
    while (lines.size() < 3000) lines += "no heading here\r\n";
    ASSERT_EQ(Split(lines, {SplitMode::FixedSize, 1}).m_nOutcome, SplitOutcome::Completed);
    EXPECT_TRUE(m_observer.m_fellBack);
    for (const Bytes& piece : Pieces()) EXPECT_TRUE(piece.ends_with("\r\n"));
}

TEST_F(ChaptersTest, ListsTheHeadingsWithTheirLineNumbers) {
    WriteBytes(m_source, kFront + Book({"第一卷 江湖", ""}) + kChapter1 + kChapter2);
    SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
    std::variant<BookChapters, SplitResult> listed = ListChapters(request);
    ASSERT_TRUE(std::holds_alternative<BookChapters>(listed));
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    for (const Heading& heading : std::get<BookChapters>(listed).headings) {
        if (!heading.contents) lines.emplace_back(heading.line, heading.text);
    }
    EXPECT_EQ(lines, (std::vector<std::pair<std::uint64_t, std::string>>{
                         {4, "第一卷 江湖"}, {6, "第一章 山雨欲来"}, {9, "第二章 风起"}}));
}

// A custom pattern is searched over many lines at once, in other encodings
// than UTF-8 over a block's lines converted to UTF-8, and the lines it finds
// are matched one by one: every encoding must give the same lines.
TEST_F(ChaptersTest, FindsTheSameHeadingsWithACustomPatternInEveryEncoding) {
    // Headings among long runs of text, blank lines of ideographic spaces,
    // a heading with a stray CR at its end, two headings that follow each
    // other closely, text across the 256 KiB blocks, and a line with a byte
    // that is no character (@ here).
    Bytes book = Book({"风云录", ""});
    std::vector<std::uint64_t> headingLines;
    std::uint64_t line = 2;
    for (int chapter = 1; book.size() < 700000; ++chapter) {
        const bool strayCarriageReturn = chapter == 3;
        book +=
            "第 " + std::to_string(chapter) + " 章" + (strayCarriageReturn ? "\r" : "") + "\r\n";
        headingLines.push_back(++line);
        if (chapter % 5 == 0) continue;  // the next heading follows at once
        if (chapter == 7) {
            book += "　　他@\r\n";
            ++line;
        }
        for (int text = 0; text < 40 + chapter % 300; ++text) {
            book += text % 9 == 0 ? "　　\r\n" : "　　他说第二天再来，章法全无。\r\n";
            ++line;
        }
    }
    struct Case {
        const char* pattern;
        bool everyHeading;  // it finds every heading line above, and nothing else
    };
    const Case cases[] = {
        {"^第 \\d+ 章$", true},
        {"第\\s*\\d+\\s*章", true},   // \s may run across lines in one search
        {"(?<!x)^第 \\d+ 章", true},  // a lookbehind: searched line by line
        {"章", false},
        {"^\\s*$", false},
    };
    // The text read from a book, a CR LF read as one LF.
    auto folded = [](const Bytes& bytes) {
        Bytes text;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes.compare(at, 2, "\r\n") != 0) text += bytes[at];
        }
        return text;
    };
    auto listed = [&](const Bytes& bytes, const char* pattern, bool utf8) {
        WriteBytes(m_source, bytes);
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        request.m_headingPattern = CompiledPattern(pattern);
        std::variant<BookChapters, SplitResult> chapters = ListChapters(request);
        EXPECT_TRUE(std::holds_alternative<BookChapters>(chapters)) << pattern;
        std::vector<std::tuple<std::uint64_t, std::string, bool, bool>> headings;
        if (!std::holds_alternative<BookChapters>(chapters)) return headings;
        const Bytes text = utf8 ? folded(bytes) : Bytes();
        for (const Heading& heading : std::get<BookChapters>(chapters).headings) {
            headings.emplace_back(heading.line, heading.text, bool{heading.followsHeadingClosely},
                                  bool{heading.contents});
            if (!utf8) continue;
            // Its offset is where its line starts in the text.
            const std::size_t start = heading.offset;
            EXPECT_TRUE(start == 0 || text[start - 1] == '\n') << pattern << " " << start;
            const Bytes line = text.substr(start, text.find('\n', start) - start);
            EXPECT_NE(line.find(heading.text), Bytes::npos)
                << pattern << " at line " << heading.line;
        }
        return headings;
    };
    // A byte that no character begins with, or a lone surrogate.
    auto broken = [](Bytes bytes, std::string_view at, std::string_view with) {
        const std::size_t place = bytes.find(at);
        EXPECT_NE(place, Bytes::npos);
        return bytes.replace(place, at.size(), with);
    };
    // The same book with LF line ends, but for the stray CR.
    for (const Bytes& lines : {book, folded(book)}) {
        for (const Case& c : cases) {
            const auto inUtf8 = listed(broken(lines, "@", "\xC3"), c.pattern, true);
            EXPECT_EQ(inUtf8, listed(broken(InGb18030(lines), "@", "\x81"), c.pattern, false))
                << c.pattern;
            EXPECT_EQ(inUtf8,
                      listed(broken(InUtf16(lines), {"@\0", 2}, {"\0\xD8", 2}), c.pattern, false))
                << c.pattern;
            if (!c.everyHeading) continue;
            std::vector<std::uint64_t> numbers;
            for (const auto& heading : inUtf8) numbers.push_back(std::get<0>(heading));
            EXPECT_EQ(numbers, headingLines) << c.pattern;
        }
    }
}

// Most lines are passed over by their first character alone, after their
// indent; UTF-16 is read line by line, so the three encodings must agree.
TEST_F(ChaptersTest, FindsTheSameBuiltInHeadingsInEveryEncoding) {
    // Lines that begin plainly, and now and then one that needs a closer look.
    const char* const kLines[] = {"他说第二天再来。",
                                  "雨停了。",
                                  "Rain.",
                                  "他说第二天再来。",
                                  "雨停了。",
                                  "Rain.",
                                  "他说第二天再来。",
                                  "第二天清晨，雨停了。",
                                  "　　",
                                  "Chapter and verse.",
                                  "　　天色暗了下来。",
                                  "序幕拉开了。",
                                  "　　他说第二天再来。",
                                  "    Rain.",
                                  "\t\t雨停了。",
                                  "　　第二天清晨，雨停了。",
                                  "　　　　　第九章 缩进太深",
                                  " 　\t Chapter and verse.",
                                  ""};
    // Headings indented as novels indent their paragraphs, up to four
    // white characters deep.
    const char* const kIndents[] = {"", "　　", "    ", "\t　", " 　\t "};
    Bytes book = Book({"风云录", ""});
    std::vector<std::uint64_t> headingLines;
    std::uint64_t line = 2;
    for (int chapter = 1; book.size() < 600000; ++chapter) {
        const std::string indent = kIndents[chapter % std::size(kIndents)];
        book += Book({(indent + "第" + std::to_string(chapter) + "章 风起").c_str()});
        headingLines.push_back(++line);
        for (int text = 0; text < 30 + chapter % 400; ++text) {
            book += Book({kLines[(text + chapter) % std::size(kLines)]});
            ++line;
        }
    }
    const Bytes encoded[] = {book, InGb18030(book), InUtf16(book)};
    std::vector<std::vector<std::pair<std::uint64_t, std::string>>> found;
    for (const Bytes& bytes : encoded) {
        WriteBytes(m_source, bytes);
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        std::variant<BookChapters, SplitResult> chapters = ListChapters(request);
        ASSERT_TRUE(std::holds_alternative<BookChapters>(chapters));
        found.emplace_back();
        for (const Heading& heading : std::get<BookChapters>(chapters).headings) {
            found.back().emplace_back(heading.line, heading.text);
        }
    }
    EXPECT_EQ(found[0], found[1]);
    EXPECT_EQ(found[0], found[2]);
    std::vector<std::uint64_t> lines;
    for (const auto& heading : found[0]) lines.push_back(heading.first);
    EXPECT_EQ(lines, headingLines);
}

std::wstring Repeated(std::wstring_view text, std::size_t count) {
    std::wstring repeated;
    for (std::size_t i = 0; i < count; ++i) repeated += text;
    return repeated;
}

// Every name fits a name of 255 bytes of UTF-8, as Linux (and Wine, on it)
// takes: the title alone is shortened, never the stem, index, part or
// extension; where the stem leaves no room, the pieces are named by index
// alone, with a warning.
TEST_F(ChaptersTest, NamesPiecesThatFitTheFileSystemByTheirTitles) {
    if (SystemNameLimit().utf8Bytes == 0) GTEST_SKIP() << "names are counted in UTF-16 units";
    const std::string line60 = Utf8FromWide(Repeated(L"长", 60));
    const std::string far60 = Utf8FromWide(Repeated(WideFromUtf8("\xF0\xA0\x80\x80"), 60));
    Bytes longChapter = Book({("第一章 " + Utf8FromWide(Repeated(L"长", 70))).c_str()});
    while (longChapter.size() < 3000) longChapter += "　　夜很长，很长，很长。\r\n";
    const std::wstring longStem = Repeated(L"书", 25);  // 75 bytes
    struct Case {
        const char* what;
        std::wstring stem;
        Bytes book;
        ModeValue mode;
        std::optional<std::string> pattern;
        std::vector<std::wstring> names;  // the first of them
        std::size_t warnings;
    };
    const Case cases[] = {
        // 75 + 3 + 1 + 3k + 4 bytes: 57 of the 60 characters.
        {"a title of 60 characters",
         longStem,
         Book({("《" + line60 + "》").c_str(), "", "第一章 风起", "内容"}),
         {SplitMode::Chapters, 1},
         std::nullopt,
         {longStem + L"000 " + Repeated(L"长", 57) + L".txt", longStem + L"001 第一章 风起.txt"},
         0},
        // 30 + 3 + 1 + 4k + 4 bytes: 54 four-byte characters.
        {"a title of four-byte characters",
         Repeated(L"书", 10),
         Book({("书名：" + far60).c_str(), "第一章 风起", "内容"}),
         {SplitMode::Chapters, 1},
         std::nullopt,
         {Repeated(L"书", 10) + L"000 " + Repeated(WideFromUtf8("\xF0\xA0\x80\x80"), 54) + L".txt"},
         0},
        // 75 + 3 + 1 + 10 + 3k + 4 + 4 bytes: 52 characters, the part kept.
        {"a long chapter in parts",
         longStem,
         longChapter,
         {SplitMode::FixedSize, 1},
         "^第.+章",
         {longStem + L"000 第一章 " + Repeated(L"长", 52) + L" (1).txt",
          longStem + L"001 第一章 " + Repeated(L"长", 52) + L" (2).txt"},
         0},
#ifndef _WIN32
        // (On Windows such a source's own path passes the 260 units a path may have.)
        {"a stem that leaves no room",
         Repeated(L"a", 249),
         Book({"第一章 风起", "内容", "第二章 云涌", "内容"}),
         {SplitMode::Chapters, 1},
         std::nullopt,
         {L"000.txt", L"001.txt"},
         1},
#endif
        {"runs of white space",
         L"Story",
         Book({"第一章  \t 风起", "内容", "第二章\u3000\u3000云涌", "内容"}),
         {SplitMode::Chapters, 1},
         "^第.+章",
         {L"Story000 第一章 风起.txt", L"Story001 第二章 云涌.txt"},
         0},
    };
    for (const Case& c : cases) {
        EmptyOut();
        m_source = m_books.Prefix() + c.stem + L".txt";
        ASSERT_EQ(Split(c.book, c.mode, CutAt::Chapter, PieceNaming::Title, c.pattern).m_nOutcome,
                  SplitOutcome::Completed)
            << c.what;
        ASSERT_GE(m_observer.m_names.size(), c.names.size()) << c.what;
        for (std::size_t index = 0; index < c.names.size(); ++index) {
            EXPECT_EQ(m_observer.m_names[index], m_out.Prefix() + c.names[index]) << c.what;
        }
        for (const std::wstring& name : m_observer.m_names) {
            EXPECT_TRUE(std::filesystem::exists(PathOf(name))) << c.what;
        }
        EXPECT_EQ(m_observer.m_warnings.size() + m_observer.m_namedByNumber.size(), c.warnings)
            << c.what;
        if (c.warnings > 0) {
            ASSERT_EQ(m_observer.m_namedByNumber.size(), 1u) << c.what;
            EXPECT_EQ(m_observer.m_namedByNumber[0], c.names[0]) << c.what;
        }
        std::filesystem::remove(PathOf(m_source));
    }
}

// A book in the encodings the finder reads, each with the encoding named.
struct EncodedBook {
    const char* what;
    TextEncoding encoding;
    Bytes bytes;
};

std::vector<EncodedBook> InEveryEncoding(const Bytes& utf8) {
    return {{"UTF-8", TextEncoding::Utf8, utf8},
            {"GB18030", TextEncoding::Gb18030, InGb18030(utf8)},
            {"Big5", TextEncoding::Big5, InBig5(utf8)},
            {"UTF-16", TextEncoding::Utf16Le, InUtf16(utf8)}};
}

// The patterns users write find the same headings whatever the encoding:
// \S, \s, \w and . take Chinese characters and U+3000, and a group is no
// obstacle, when many lines are searched at once as well as line by line.
TEST_F(ChaptersTest, FindsTheHeadingsOfPatternsUsersWriteInEveryEncoding) {
    const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
    struct Case {
        const char* pattern;
        std::vector<std::uint64_t> lines;  // of the headings it finds
    };
    Case cases[] = {{"^第\\S+章", {}},
                    {"^(第.+章)", {}},
                    {"^\\s*第.+回", {}},
                    {"^[一二三四五六七八九十]+、", {}}};
    Bytes book = Book({"雲錄", ""});
    std::uint64_t line = 2;
    auto add = [&](const std::string& text, std::initializer_list<Case*> findIt) {
        book += text + "\r\n";
        ++line;
        for (Case* c : findIt) c->lines.push_back(line);
    };
    for (std::size_t chapter = 0; chapter < std::size(kNumerals); ++chapter) {
        const std::string numeral = kNumerals[chapter];
        add("第" + numeral + "章 風起", {&cases[0], &cases[1]});
        for (std::size_t text = 0; text < 3 + chapter; ++text) add("　　天色暗了下來。", {});
        add("　　第" + numeral + "回 宴桃園", {&cases[2]});
        add("　　他說正文。", {});
        add(numeral + "、風起", {&cases[3]});
        add("他說第" + numeral + "章。", {});
    }
    for (const EncodedBook& encoded : InEveryEncoding(book)) {
        for (const Case& c : cases) {
            EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, c.pattern), c.lines)
                << encoded.what << " " << c.pattern;
        }
    }
}

// Where PCRE2 gives up on a line, the line is taken for no heading and
// reported by its number; where it gives up on a search over many lines,
// those lines are matched one by one. Either way the search goes on.
TEST_F(ChaptersTest, ReportsTheLinesAPatternGivesUpOnAndGoesOn) {
    const Bytes costlyLine(30, 'a');
    const Bytes book = Book({"第1章 風起", costlyLine.c_str(), "第2章 天色", "正文", "第3章 下來"});
    const std::string limited = "(*LIMIT_MATCH=1000)^(\\w+\\s?)+\\d";
    const ChapterWarning warning = Warned(ChapterWarningKind::PatternLimitReached, 2, costlyLine);
    for (const EncodedBook& encoded : InEveryEncoding(book)) {
        ChapterObserver listing;
        EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, limited, &listing),
                  (std::vector<std::uint64_t>{1, 3, 5}))
            << encoded.what;
        EXPECT_EQ(listing.m_warnings, std::vector<ChapterWarning>{warning}) << encoded.what;

        EmptyOut();
        ASSERT_EQ(Split(encoded.bytes, {SplitMode::Chapters, 1}, CutAt::Chapter, PieceNaming::Index,
                        limited)
                      .m_nOutcome,
                  SplitOutcome::Completed)
            << encoded.what;
        EXPECT_EQ(m_observer.m_names.size(), 3u) << encoded.what;
        EXPECT_EQ(m_observer.m_warnings, listing.m_warnings) << encoded.what;
    }

    // Each line takes a few steps, runs of them far too many (\s takes the
    // LFs between them): headings among them are found in UTF-8, searched
    // across lines, as they are line by line.
    Bytes filler;
    for (int text = 0; text < 300; ++text) filler += "aaaaaa\n";
    Bytes runs;
    std::vector<std::uint64_t> headingLines;
    for (int chapter = 1; chapter <= 5; ++chapter) {
        runs += filler + "第" + std::to_string(chapter) + "章\n";
        headingLines.push_back(static_cast<std::uint64_t>(chapter) * 301);
    }
    runs += filler;
    for (const EncodedBook& encoded : InEveryEncoding(runs)) {
        ChapterObserver listing;
        EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, "^(\\w+\\s?)+\\d", &listing),
                  headingLines)
            << encoded.what;
        EXPECT_TRUE(listing.m_warnings.empty()) << encoded.what;
    }
}

// A custom pattern is matched against whole lines, however long; a line
// longer than it is matched against, cut short by blocks, is named in a
// warning.
TEST_F(ChaptersTest, MatchesACustomPatternAgainstWholeLinesAndNamesThoseTooLong) {
    const Bytes longTitle(3000, 'x');
    const Bytes tooLong(1200 * 1024, 'x');
    Bytes book = Book({"雲錄", ""});
    for (int text = 0; text < 100; ++text) book += Book({"　　天色暗了下來。"});
    book += "第1章 " + longTitle + "\r\n" + Book({"　　天色暗了下來。"});
    book += "第2章 " + tooLong + "\r\n" + Book({"　　天色暗了下來。"});
    book += Book({"第3章 風起", "　　天色暗了下來。"});
    // The warning gives the line's first 512 bytes in UTF-8.
    ChapterWarning warning =
        Warned(ChapterWarningKind::TooLongToMatch, 105, "第2章 " + Bytes(504, 'x'));
    warning.limit = 1048576;
    for (const EncodedBook& encoded : InEveryEncoding(book)) {
        ChapterObserver listing;
        EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, "^第\\d+章", &listing),
                  (std::vector<std::uint64_t>{103, 107}))
            << encoded.what;
        EXPECT_NE(std::find(listing.m_warnings.begin(), listing.m_warnings.end(), warning),
                  listing.m_warnings.end())
            << encoded.what;
    }
}

// A table of contents that never ends is none: past a count of entries no
// book's table has, the headings of a run are real ones.
TEST_F(ChaptersTest, TakesARunOfHeadingsTooLongForATableForRealHeadings) {
    constexpr std::uint64_t kHeadings = 60000;
    Bytes book;
    for (std::uint64_t chapter = 1; chapter <= kHeadings; ++chapter) {
        book += "第" + std::to_string(chapter) + "章\n";
    }
    std::vector<std::uint64_t> every(kHeadings);
    std::iota(every.begin(), every.end(), 1);
    EXPECT_EQ(ListedLines(book, TextEncoding::Utf8, std::nullopt), every);
    // A table of contents as long as books have is still one.
    Bytes table = Book({"目录"});
    for (int chapter = 1; chapter <= 3000; ++chapter) {
        table += Book({("第" + std::to_string(chapter) + "章").c_str()});
    }
    table += Book({"", "第1章", "　　正文。"});
    EXPECT_EQ(ListedLines(table, TextEncoding::Utf8, std::nullopt),
              std::vector<std::uint64_t>{3003});
}

// A search with a costly pattern asks whether to stop within a block, as
// often as it matches a line or searches a run of lines.
TEST_F(ChaptersTest, AHeadingSearchAsksWhetherToStopWithinABlock) {
    class StopOnSecondAsk final : public SplitObserver {
    public:
        bool StopRequested() override { return ++m_nAsked == 2; }
        int m_nAsked = 0;
    };
    Bytes book;
    for (int chapter = 1; chapter <= 20; ++chapter) {
        book += Book({("第" + std::to_string(chapter) + "章").c_str()});
        for (int text = 0; text < 50; ++text) book += Book({"　　天色暗了下來。"});
    }
    ASSERT_LT(book.size(), kSourceBlockSize / 2);
    for (const EncodedBook& encoded : InEveryEncoding(book)) {
        WriteBytes(m_source, encoded.bytes);
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        request.m_encoding = encoded.encoding;
        request.m_headingPattern = CompiledPattern("^第\\d+章");
        StopOnSecondAsk stop;
        EXPECT_THROW(ListChapters(request, &stop), SplitStopped) << encoded.what;
        EXPECT_EQ(stop.m_nAsked, 2) << encoded.what;
    }
}

// The forms of headings that books write, and prose that begins like them,
// in every encoding that has their characters; a heading flush left and
// indented are alike up to 40 characters from the indent.
TEST_F(ChaptersTest, FindsTheBuiltInFormsOfRealBooksInEveryEncoding) {
    struct Line {
        std::string text;
        bool heading;
        bool inBig5;  // Big5 has its characters
    };
    const Line kLines[] = {
        {"第一○回 宴桃園", true, true},
        {"第二○回", true, true},
        {"第一○○回", true, true},
        {"第一〇五回", true, false},
        {"第一百零一章", true, true},
        {"第一節 開始", true, true},
        {"第二話", true, true},
        {"第一冊", true, true},
        {"第貳章", true, true},
        {"第參章", true, true},
        {"第陸章", true, true},
        {"第一萬章", true, true},
        {"後記", true, true},
        {"尾聲", true, true},
        {"終章", true, true},
        {"第 1 章", true, true},
        {"第 十二 章", true, true},
        {"二十四章", true, true},
        {"12章", true, true},
        {"　　第三章" + Utf8FromWide(Repeated(L"長", 37)), true, true},
        {"    第四章" + Utf8FromWide(Repeated(L"長", 37)), true, true},
        {"　　第五章" + Utf8FromWide(Repeated(L"長", 38)), false, true},
        {"第三節比賽結束的時候，他投進了最後一個球。", false, true},
        {"【尾聲】冤家下得忒薄幸，割捨的將人孤另。", false, true},
        {"〖正文〗", false, false},
        {"一回生，二回熟。", false, true},
        {"一個人", false, true},
        {"十二", false, true},
        {"一", false, true},
        {"12", false, true},
        {"回來了", false, true},
        {"１２章", true, false},
        {"２", false, false},
        {"第一章寫完了。", false, true},
    };
    // Each line stands between lines of text, after a first line of text.
    Bytes all = Book({"　　他說了。"});
    Bytes big5 = all;
    std::vector<std::uint64_t> allLines;
    std::vector<std::uint64_t> big5Lines;
    for (std::size_t index = 0; index < std::size(kLines); ++index) {
        const Line& line = kLines[index];
        const Bytes lines = Book({line.text.c_str(), "　　他說了。"});
        if (line.heading) allLines.push_back(2 * index + 2);
        all += lines;
        if (!line.inBig5) continue;
        if (line.heading) {
            big5Lines.push_back(
                static_cast<std::uint64_t>(std::count(big5.begin(), big5.end(), '\n')) + 1);
        }
        big5 += lines;
    }
    const EncodedBook books[] = {{"UTF-8", TextEncoding::Utf8, all},
                                 {"GB18030", TextEncoding::Gb18030, InGb18030(all)},
                                 {"UTF-16", TextEncoding::Utf16Le, InUtf16(all)}};
    for (const EncodedBook& encoded : books) {
        EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, std::nullopt), allLines)
            << encoded.what;
    }
    EXPECT_EQ(ListedLines(InBig5(big5), TextEncoding::Big5, std::nullopt), big5Lines);
}

// A heading written twice, blank lines or none between, as downloaders
// leave it, is one heading: its chapter holds both lines. Said again after
// text, it is a heading of its own.
TEST_F(ChaptersTest, AHeadingRepeatedAtOnceIsOneHeading) {
    const Bytes first = Book({"第一章 風起", "", "第一章　風起", "　　天色暗了下來。"});
    const Bytes second = Book({"第二章 天色", "第二章 天色", "　　他說了。"});
    const Bytes third = Book({"第三章 下來", "　　他說了。"});
    const Bytes again = Book({"第三章 下來"});
    const Bytes book = first + second + third + again;
    for (const EncodedBook& encoded : InEveryEncoding(book)) {
        EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, std::nullopt),
                  (std::vector<std::uint64_t>{1, 5, 8, 10}))
            << encoded.what;
    }
    ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(Pieces(), (std::vector<Bytes>{first, second, third, again}));
}

// A table of contents followed by a blurb lists the headings that begin
// just after it: its last entry is no heading either, be it a chapter, a
// part of an omnibus or a keyword. A table followed at once by the first
// chapter still gives that chapter.
TEST_F(ChaptersTest, TellsATableOfContentsByTheHeadingsThatRepeatItsEntries) {
    const Bytes blurb = Book({"", "　　本書說了。", ""});
    struct Case {
        const char* what;
        std::vector<const char*> entries;
        std::vector<const char*> headings;  // in the text, in order
        bool blurbAfterTable;
        // The front matter and the table, then a piece for each chapter
        // (a volume goes with the chapter after it, and parts that hold no
        // chapter make no piece of their own).
        std::size_t pieces;
    };
    const Case cases[] = {
        {"chapters",
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         true,
         4},
        {"parts", {"第一部", "第二部", "第三部"}, {"第一部", "第二部", "第三部"}, true, 2},
        {"keyword first",
         {"序章", "第一章 風起", "第二章 天色"},
         {"序章", "第一章 風起", "第二章 天色"},
         true,
         4},
        {"spaced otherwise",
         {"第一章　風起", "第二章  天色", "第三章 下來"},
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         true,
         4},
        {"volume first",
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         {"第一卷", "第一章 風起", "第二章 天色", "第三章 下來"},
         true,
         4},
        {"chapter at once",
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         {"第一章 風起", "第二章 天色", "第三章 下來"},
         false,
         4},
    };
    for (const Case& c : cases) {
        Bytes book = Book({"目錄"});
        for (const char* entry : c.entries) book += Book({entry});
        if (c.blurbAfterTable) book += blurb;
        std::vector<std::uint64_t> lines;
        std::uint64_t line = std::count(book.begin(), book.end(), '\n');
        for (const char* heading : c.headings) {
            book += Book({heading, "　　天色暗了下來。"});
            lines.push_back(line + 1);
            line += 2;
        }
        for (const EncodedBook& encoded : InEveryEncoding(book)) {
            EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, std::nullopt), lines)
                << c.what << " in " << encoded.what;
        }
        EmptyOut();
        ASSERT_EQ(Split(book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
        EXPECT_EQ(Pieces().size(), c.pieces) << c.what;
    }
}

// When more than half of a book lies before its first heading or in one
// chapter, the headings found are likely not the book's: a split and a
// listing say so, and name what to do about it. A short text is left alone.
TEST_F(ChaptersTest, SaysWhenMoreThanHalfOfABookIsBeforeItsFirstHeadingOrInOneChapter) {
    const auto text = [](std::size_t bytes) {
        Bytes lines;
        while (lines.size() < bytes) lines += "　　天色暗了下來。\r\n";
        return lines;
    };
    struct Case {
        const char* what;
        Bytes book;
        std::optional<ChapterWarning> warned;
    };
    const Case cases[] = {
        {"front matter",
         text(150000) + Book({"第一章 風起"}) + text(10000) + Book({"第二章 天色"}) + text(10000),
         Warned(ChapterWarningKind::MostBeforeFirstHeading, 5174, "第一章 風起")},
        {"one chapter",
         Book({"第一章 風起"}) + text(10000) + Book({"第二章 天色"}) + text(150000) +
             Book({"第三章 下來"}) + text(10000),
         Warned(ChapterWarningKind::MostInOneChapter, 347, "第二章 天色")},
        {"even", Book({"第一章 風起"}) + text(60000) + Book({"第二章 天色"}) + text(60000),
         std::nullopt},
        {"short", text(50000) + Book({"第一章 風起"}) + text(1000), std::nullopt},
    };
    for (const Case& c : cases) {
        ChapterObserver listing;
        ListedLines(c.book, TextEncoding::Utf8, std::nullopt, &listing);
        EmptyOut();
        ASSERT_EQ(Split(c.book, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
        for (const std::vector<ChapterWarning>& warnings :
             {listing.m_warnings, m_observer.m_warnings}) {
            const auto said = std::find_if(warnings.begin(), warnings.end(), [](const auto& w) {
                return w.kind == ChapterWarningKind::MostBeforeFirstHeading ||
                       w.kind == ChapterWarningKind::MostInOneChapter;
            });
            if (!c.warned) {
                EXPECT_EQ(said, warnings.end()) << c.what;
                continue;
            }
            ASSERT_NE(said, warnings.end()) << c.what;
            EXPECT_EQ(*said, *c.warned) << c.what;
        }
    }
}

// The text before the first heading is named after the book's title as its
// front matter gives it (《书名》, 书名：…, a short line first), not after a
// sentence of its preface, and 前言 when it gives none; the same in the
// listing of the pieces as in their names, in every encoding.
TEST_F(ChaptersTest, NamesTheFrontMatterAfterTheBooksTitle) {
    struct Case {
        Bytes front;
        std::string title;
    };
    const Case cases[] = {
        {Book({"《斗破苍穹》", "作者：天蚕土豆", ""}), "斗破苍穹"},
        {Book({"《风云录》全集 作者：某人"}), "风云录"},
        {Book({"作者：某人", "书名：风云录", ""}), "风云录"},
        {Book({"書名: 《風雲錄》"}), "風雲錄"},
        {Book({"　　风云录  ", "作者：某人", "内容简介：", "　　一个人走了很远的路，又回来了。"}),
         "风云录"},
        {Book({"------------", "[更多好书尽在某某网]", "风云录", "作者：某人"}), "风云录"},
        {Book({"内容简介", "　　在很久很久以前，有一个人走过了很远很远的路，又回来了。", "风云录"}),
         "风云录"},
        {Book({"　　在很久很久以前，有一个人走过了很远很远很远很远很远很远很远很远很远的路。"}),
         "前言"},
        {Book({"作者：某人", "　　一个人走了很远的路。", "☆☆☆☆☆☆"}), "前言"},
        {Book({"一个人走了很远很远很远很远很远很远很远的路又回来了"}), "前言"},
        {Book({"风云录", "目录", "第一章 山雨欲来", "第二章 风起", "第三章 云涌", ""}), "风云录"},
    };
    for (const Case& c : cases) {
        const Bytes utf8 = c.front + kChapter1 + kChapter2 + kChapter3;
        const EncodedBook encodings[] = {{"UTF-8", TextEncoding::Utf8, utf8},
                                         {"GB18030", TextEncoding::Gb18030, InGb18030(utf8)},
                                         {"UTF-16", TextEncoding::Utf16Le, InUtf16(utf8)}};
        for (const EncodedBook& encoded : encodings) {
            EmptyOut();
            WriteBytes(PathOf(m_source), encoded.bytes);
            SplitRequest request{m_source, m_out.Prefix(), {{SplitMode::Chapters, 1}}};
            request.m_encoding = encoded.encoding;
            request.m_nCutAt = CutAt::Chapter;
            request.m_nNaming = PieceNaming::Title;
            SplitPlan plan;
            m_observer = ChapterObserver{};
            ASSERT_EQ(RunSplit(plan, request, &m_observer).m_nOutcome, SplitOutcome::Completed)
                << c.front << encoded.what;
            ASSERT_EQ(m_observer.m_names.size(), 4u) << c.front << encoded.what;
            EXPECT_EQ(m_observer.m_headings[0], c.title) << c.front << encoded.what;
            EXPECT_EQ(m_observer.m_names[0],
                      m_out.Prefix() + L"Story000 " + WideFromUtf8(c.title) + L".txt")
                << c.front << encoded.what;
            EXPECT_EQ(m_observer.m_headings[1], "第一章 山雨欲来") << c.front << encoded.what;
        }
    }
}

// A book of five chapters whose headings `form` writes, each with seven
// lines of text, the second with lists inside it (1、 2、 3、 and 一、 二、):
// its bytes in UTF-8 and the lines of its headings.
struct NumberedBook {
    Bytes utf8;
    std::vector<std::uint64_t> headings;
};

NumberedBook NumberedChapters(const std::function<std::string(int)>& form) {
    const char* const kTitles[] = {"風起", "雲", "天色", "宴桃園", "下來"};
    NumberedBook book{Book({"雲錄", ""}), {}};
    std::uint64_t line = 2;
    const auto add = [&](const std::string& text) {
        book.utf8 += text + "\r\n";
        line += 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    };
    for (int n = 1; n <= 5; ++n) {
        book.headings.push_back(line + 1);
        add(form(n) + kTitles[n - 1]);
        add("");
        for (int text = 0; text < 3; ++text) add("　　天色暗了下來。");
        if (n == 2) {
            for (const char* item : {"1、天色", "2、風起", "3、下來", "一、天色", "二、風起"}) {
                add(item);
            }
        }
        for (int text = 0; text < 3; ++text) add("　　他說了。");
        add("");
    }
    return book;
}

std::string ChineseNumeral(int n) {
    const char* const kNumerals[] = {"一", "二", "三", "四", "五"};
    return kNumerals[n - 1];
}

// Headings numbered without 第 are found as the sequence they make, in
// every encoding, and the lists inside a chapter are not: nor is a form
// with fewer than three chapters in a row.
TEST_F(ChaptersTest, FindsHeadingsNumberedWithout第AsASequenceInEveryEncoding) {
    struct Form {
        const char* what;
        std::function<std::string(int)> heading;  // before the title
        bool inBig5;
    };
    const Form forms[] = {
        {"一 title", [](int n) { return ChineseNumeral(n) + " "; }, true},
        {"一、title", [](int n) { return ChineseNumeral(n) + "、"; }, true},
        {"1. title", [](int n) { return std::to_string(n) + ". "; }, true},
        {"1、title", [](int n) { return std::to_string(n) + "、"; }, true},
        {"001", [](int n) { return "00" + std::to_string(n) + "\r\n"; }, true},
        {"1. 2．27", [](int n) { return std::to_string(n) + (n % 2 ? ". " : "．"); }, false},
        {"part1, bare 3", [](int n) { return n == 3 ? "3\r\n" : "part" + std::to_string(n) + " "; },
         true},
        {"Chapter.N", [](int n) { return "Chapter." + std::to_string(n) + " "; }, true},
        {"☆、title", [](int) { return std::string("☆、"); }, false},
        {"[第N章]", [](int n) { return "[第" + ChineseNumeral(n) + "章] "; }, true},
        {"【第N章】", [](int n) { return "【第" + ChineseNumeral(n) + "章】"; }, true},
        {"《》目录 第N回", [](int n) { return "《》目录 第" + ChineseNumeral(n) + "回 "; }, false},
    };
    for (const Form& form : forms) {
        const NumberedBook book = NumberedChapters(form.heading);
        std::vector<EncodedBook> encodings = {
            {"UTF-8", TextEncoding::Utf8, book.utf8},
            {"GB18030", TextEncoding::Gb18030, InGb18030(book.utf8)},
            {"UTF-16", TextEncoding::Utf16Le, InUtf16(book.utf8)}};
        if (form.inBig5) encodings.push_back({"Big5", TextEncoding::Big5, InBig5(book.utf8)});
        for (const EncodedBook& encoded : encodings) {
            EXPECT_EQ(ListedLines(encoded.bytes, encoded.encoding, std::nullopt), book.headings)
                << form.what << " " << encoded.what;
        }
    }
    // Three chapters in a row make no sequence: numbered notes before a
    // book's first chapter look so.
    Bytes three;
    for (const char* heading : {"一 風起", "二 雲", "三 天色"}) {
        three += Book({heading, "", "　　天色暗了下來。", "　　天色暗了下來。",
                       "　　天色暗了下來。", "　　天色暗了下來。", "　　天色暗了下來。"});
    }
    EXPECT_EQ(ListedLines(three, TextEncoding::Utf8, std::nullopt), std::vector<std::uint64_t>{});
}

// The headings of a sequence are known only once three lines of it number
// chapters in a row, stretches of text after its first line: a split by
// chapters in one pass waits for them, and cuts where a listing does.
TEST_F(ChaptersTest, CutsAtASequenceThatIsKnownOnlyStretchesOfTextAfterItsFirstLine) {
    Bytes prose;
    while (prose.size() < 150000) prose += "　　天色暗了下來，他說了很久很久的話。\r\n";
    Bytes book = Book({"雲錄", "", "楔子", ""}) + prose;
    std::vector<Bytes> heads = {"楔子"};
    for (int n = 1; n <= 6; ++n) {
        const Bytes heading = std::to_string(n) + ". 風起";
        heads.push_back(heading);
        book += heading + "\r\n" + Book({"1、天色", "2、風起"}) + prose;
    }
    for (const Bytes& source : {book, InGb18030(book)}) {
        EmptyOut();
        ASSERT_EQ(Split(source, {SplitMode::Chapters, 1}).m_nOutcome, SplitOutcome::Completed);
        const std::vector<Bytes> pieces = Pieces();
        ASSERT_EQ(pieces.size(), heads.size() + 1);
        for (std::size_t piece = 1; piece < pieces.size(); ++piece) {
            const Bytes expected = source == book ? heads[piece - 1] : InGb18030(heads[piece - 1]);
            EXPECT_TRUE(pieces[piece].starts_with(expected)) << piece;
        }
        // Pieces of whole chapters up to a size: each after the first
        // begins at a heading of the sequence.
        EmptyOut();
        ASSERT_EQ(Split(source, {SplitMode::FixedSize, 200}).m_nOutcome, SplitOutcome::Completed);
        const std::vector<Bytes> sized = Pieces();
        ASSERT_GE(sized.size(), 3u);
        for (std::size_t piece = 1; piece < sized.size(); ++piece) {
            EXPECT_TRUE(std::any_of(heads.begin() + 1, heads.end(),
                                    [&](const Bytes& head) {
                                        return sized[piece].starts_with(
                                            source == book ? head : InGb18030(head));
                                    }))
                << "sized " << piece;
        }
    }
}

}  // namespace
}  // namespace quillan
