// The forms of headings that real books write, each line read in the context
// of the lines around it, in every encoding that has its characters: which
// lines are headings, at which level of the book's outline, and where a
// title that runs on into its text ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Chapters.h"
#include "HeadingSequences.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "Transcoded.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Levels count from 0, the outermost, so -1 cannot be mistaken for one.
constexpr int kText = -1;  // a line that is no heading

// A line of a book, and the level it is listed at if it is a heading, and
// its title where the listing shows other than the line.
struct Line {
    // Left implicit, like the one below, so that a braced text with or without a level can stand
    // as an element of a list of lines.
    Line(std::string line, int listedAt = kText, std::string listedAs = {})  // NOLINT
        : text(std::move(line)), level(listedAt), title(std::move(listedAs)) {}
    // Takes a literal in one conversion. By way of std::string it would need two user-defined
    // ones, and an implicit conversion may hold only one.
    Line(const char* line, int listedAt = kText, std::string listedAs = {})  // NOLINT
        : Line(std::string(line), listedAt, std::move(listedAs)) {}

    // UTF-8, whatever encoding the book is later written in, and without the line end, which
    // Joined adds.
    std::string text;
    int level;
    // Empty means that the line itself is the expected text. It is set where a title ends before
    // its line does, or where a repeated heading lends its fuller title to the first one.
    std::string title;
};

// Used in books of both scripts, so its characters must be in the Big5 table too. It is defined
// above kBooks because objects of one file are initialised in the order of their definitions, and
// kBooks copies it.
const Line kProse{"　　他說了。"};

// Lines joined with CR LF, each ending in one.
Bytes Joined(const std::vector<Line>& lines) {
    // Since the last line gets its CR LF too, the results of several calls can be strung together
    // and give the same bytes as one call with all the lines. The tests of pieces build their
    // books that way. An empty line becomes a bare CR LF.
    Bytes book;
    for (const Line& line : lines) book += line.text + "\r\n";
    return book;
}

// The characters of the traditional books below in Big5: ASCII stays.
Bytes InBig5(const Bytes& utf8) {
    // Pairs of a character in UTF-8 and its bytes in Big5. A new character in a book marked for
    // Big5 needs a row here.
    static const std::pair<std::string_view, std::string_view> kBig5[] = {
#include "HeadingFormsBig5.inc"
    };
    Bytes big5;
    for (std::size_t at = 0; at < utf8.size();) {
        // A byte below 0x80 is a whole character in UTF-8, never part of a longer one, so it can
        // be copied alone.
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            big5 += utf8[at++];
            continue;
        }
        const auto* known = std::find_if(std::begin(kBig5), std::end(kBig5), [&](const auto& pair) {
            // Compares at a character's first byte, because the position moves on by whole
            // characters only.
            return utf8.compare(at, pair.first.size(), pair.first) == 0;
        });
        // The return is needed as well as the failure: nothing would move the position past an
        // unknown character, and the loop would not end. The message shows three bytes, the length
        // of a common Chinese character in UTF-8.
        if (known == std::end(kBig5)) {
            ADD_FAILURE() << "no Big5 here for " << utf8.substr(at, 3);
            return big5;
        }
        big5 += known->second;
        // Moves by the length of the UTF-8 key, not by that of the Big5 bytes just written: a
        // Chinese character of three bytes here is two in Big5.
        at += known->first.size();
    }
    return big5;
}

// One book's bytes in one encoding, with the name that a failed check prints and the encoding that
// the request states.
struct EncodedBook {
    const char* what;
    TextEncoding encoding;
    Bytes bytes;
};

// Gives the same text in three or four encodings, so that one expectation can be held against them
// all. Big5 is added on request only, since InBig5 reports a test failure for a character that its
// table lacks.
std::vector<EncodedBook> Encoded(const Bytes& utf8, bool inBig5) {
    std::vector<EncodedBook> books = {
        {"UTF-8", TextEncoding::Utf8, utf8},
        {"GB18030", TextEncoding::Gb18030, InGb18030(utf8)},
        {"UTF-16", TextEncoding::Utf16Le, "\xFF\xFE" + InUtf16(utf8, TextEncoding::Utf16Le)}};
    if (inBig5) books.push_back({"Big5", TextEncoding::Big5, InBig5(utf8)});
    return books;
}

// A heading as a listing shows it: its line, level and text.
struct Listed {
    // Counted from 1, with blank lines and prose included.
    std::uint64_t line = 0;
    int level = 0;
    std::string text;

    // Compares line, level and text together, so a heading with the right title on the wrong line
    // or level is a mismatch.
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& listed) {
    return out << listed.line << " (" << listed.level << ") " << listed.text;
}

std::vector<Listed> ListedOf(const BookChapters& book) {
    std::vector<Listed> listed;
    for (const Heading& heading : book.headings) {
        // Entries of a table of contents stay among the book's headings and are told apart by
        // their flag. They are passed over here, which is why the books below give such lines no
        // level.
        if (!heading.contents) listed.push_back({heading.line, heading.level, heading.text});
    }
    return listed;
}

// GoogleTest makes a new fixture for each test, so the folders are shared by the calls within one
// test but not between tests. Both helpers write their book to the same path, and a loop over
// encodings therefore replaces the source at each step.
class HeadingFormsTest : public ::testing::Test {
protected:
    // The encoding is stated in the request, whereas Pieces leaves it at the request's default.
    // When the listing yields a SplitResult in place of chapters, an empty book is returned.
    BookChapters Chapters(const Bytes& bytes, TextEncoding encoding) {
        WriteBytes(m_source, bytes);
        SplitRequest request{m_source, L"", {{SplitMode::Chapters, 1}}};
        request.m_encoding = encoding;
        std::variant<BookChapters, SplitResult> chapters = ListChapters(request);
        if (!std::holds_alternative<BookChapters>(chapters)) return {};
        // Moving the variant lets the headings be moved out of it instead of copied.
        return std::get<BookChapters>(std::move(chapters));
    }
    // The pieces of one chapter each that a split of `bytes` writes.
    std::vector<Bytes> Pieces(const Bytes& bytes) {
        // Returns what m_out holds after the split, so call it once in a test: files of an earlier
        // split could be among the pieces.
        WriteBytes(m_source, bytes);
        SplitRequest request{m_source, m_out.Prefix(), {{SplitMode::Chapters, 1}}};
        request.m_nCutAt = CutAt::Chapter;
        SplitPlan plan;
        // EXPECT_EQ and not ASSERT_EQ, which returns without a value and so cannot be used in a
        // function that returns one. After a failure the files that exist are still read and
        // compared.
        EXPECT_EQ(RunSplit(plan, request, nullptr).m_nOutcome, SplitOutcome::Completed);
        std::vector<Bytes> pieces;
        // The order of the names becomes the order of the pieces, and the tests compare it with
        // the order of the text in the book.
        for (const std::wstring& name : m_out.FileNames()) {
            pieces.push_back(ReadBytes(m_out.Path() / std::filesystem::path(name)));
        }
        return pieces;
    }

    TempFolder m_books;
    TempFolder m_out;
    // Must stay below m_books: members are initialised in the order of their declaration, and this
    // one asks that folder for its path.
    std::wstring m_source = m_books.Child(L"Book.txt");
};

// What a listing of `lines` should show: each heading line's number, level
// and text without white space around it.
std::vector<Listed> Expected(const std::vector<Line>& lines) {
    std::vector<Listed> listed;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Lines without a level are left out but still counted, so a heading after two lines of
        // prose keeps line number 3.
        if (lines[index].level == kText) continue;
        // A title given for the line takes the place of the whole line, and is trimmed in the same
        // way.
        std::string text = lines[index].title.empty() ? lines[index].text : lines[index].title;
        // Works on UTF-8 bytes: the ASCII space is one byte, while U+3000 and U+FEFF are three
        // each. The loop below erases by the same lengths, so an indent of two ideographic spaces
        // goes in two steps of three bytes. At the end of a text only ASCII spaces are removed.
        const auto white = [](const std::string& t, std::size_t at) {
            return t.compare(at, 1, " ") == 0 || t.compare(at, 3, "\u3000") == 0 ||
                   t.compare(at, 3, "\uFEFF") == 0;
        };
        while (!text.empty() && white(text, 0)) text.erase(0, text[0] == ' ' ? 1 : 3);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // The index counts from 0 and the listing from 1.
        listed.push_back({index + 1, lines[index].level, text});
    }
    return listed;
}

// One book and what its listing should show; the expectation sits in the lines themselves, so text
// and result cannot drift apart.
struct BookCase {
    const char* what;
    std::vector<Line> lines;
    bool inBig5;  // Big5 has its characters
};

// Lines of prose between headings.
std::vector<Line> Prose(int count) {
    return std::vector<Line>(static_cast<std::size_t>(count), kProse);
}

// `count` headings numbered in Chinese from `first` + 1, `prose` lines of
// prose after each.
std::vector<Line> Numbered(const std::string& before, const std::string& after, int count,
                           int prose, int first = 0) {
    // Eight numerals, so `first` + `count` must not exceed 8. With `first` 2 and `count` 4 the
    // headings run from 三 to 六, which lets a second call go on where an earlier one stopped.
    const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八"};
    std::vector<Line> lines;
    for (int number = first; number < first + count; ++number) {
        // Every heading made here is expected at the top level.
        lines.push_back({before + kNumerals[number] + after, 0});
        const std::vector<Line> between = Prose(prose);
        lines.insert(lines.end(), between.begin(), between.end());
    }
    return lines;
}

// Strings runs of lines together, so that a generated run can have a book's name before it or
// stray lines after it.
std::vector<Line> Concatenated(std::initializer_list<std::vector<Line>> parts) {
    std::vector<Line> lines;
    for (const std::vector<Line>& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Put straight after a title, with neither space nor line end between, so that only the words can
// tell where the title ends. It is long enough that the joined line is far longer than the titles
// around it.
const std::string kVerse = "诗曰：愁旋释，还似织；泪暗拭，又偷滴。棋布栽松，灯光透户，人散后。";

const BookCase kBooks[] = {
    {"parts over volumes over chapters, a volume's count restarting in a part",
     {{"第一部 風", 0},
      kProse,
      {"第一卷 雲", 1},
      kProse,
      {"第一章 起", 2},
      kProse,
      kProse,
      {"第二章 落", 2},
      kProse,
      {"第二卷 雨", 1},
      kProse,
      {"第三章 開", 2},
      kProse,
      {"第二部 雪", 0},
      kProse,
      {"第一卷 山", 1},
      kProse,
      {"第一章 水", 2},
      kProse},
     true},
    {"seasons over chapters, and a quarter of a year in prose",
     {{"第一季 青", 0},
      kProse,
      {"第一章", 1},
      {"第一季度的帳目很亂。"},
      {"第二章", 1},
      kProse,
      {"第二季", 0},
      kProse,
      {"第三章", 1},
      kProse},
     true},
    {"volumes written 卷一 or 卷之三 without 第",
     {{"卷一 少年", 0},
      kProse,
      {"第一章 甲", 1},
      {"卷一卷書就走了。"},
      {"卷二：青年", 0},
      kProse,
      {"第二章 乙", 1},
      kProse,
      {"卷之三 老年", 0},
      kProse,
      {"第三章 丙", 1},
      kProse},
     true},
    {"a prologue before a volume beside it, what comes after the last at the top",
     {{"序章", 0},
      kProse,
      {"第一卷", 0},
      kProse,
      {"第一章", 1},
      kProse,
      {"第二章", 1},
      kProse,
      {"楔子", 0},
      kProse,
      {"第二卷", 0},
      kProse,
      {"第一章", 1},
      kProse,
      {"後記", 0},
      kProse,
      {"番外一 歸來", 0},
      kProse},
     true},
    {"a prologue before a volume whose count starts again, above it",
     {{"第一部 風", 0},
      kProse,
      {"第一卷", 1},
      kProse,
      {"第一章", 2},
      kProse,
      {"第二卷", 1},
      kProse,
      {"第二章", 2},
      kProse,
      {"楔子", 0},
      kProse,
      {"第一卷", 0},
      kProse,
      {"第一章", 1},
      kProse},
     true},
    {"keywords among chapters without volumes",
     {{"楔子", 0}, kProse, {"第一章", 0}, kProse, {"第二章", 0}, kProse, {"尾聲", 0}, kProse},
     true},
    {"titles with punctuation after a clear chapter number",
     {{"第016章神魂融合技，幽冥白虎", 0},
      kProse,
      {"第三次见面的时候，他笑了。"},
      {"第017章毁灭的尽头是创造？", 0},
      {"第一节课上，老师说：“都坐好。”"},
      kProse,
      {"第018章战！", 0},
      {"第二章写完了，我很满意。"},
      kProse,
      {"【第19章，归来】NO.5：重逢", 0},
      kProse},
     false},
    {"front and back matter alone on a short line, with the book's name or not",
     {{"前言", 0},
      kProse,
      {"自序", 0},
      kProse,
      {"第一章", 0},
      {"跋涉了三天。"},
      {"第二章", 0},
      {"序幕拉开了。"},
      {"附录", 0},
      kProse,
      {"《风云录》后记", 0},
      kProse,
      {"结束语", 0},
      kProse,
      {"跋", 0},
      kProse},
     false},
    {"a keyword centred far",
     {{"第一章", 0}, kProse, {"第二章", 0}, kProse, {std::string(37, ' ') + "尾声", 0}, kProse},
     false},
    {"a heading that runs on into its chapter's first verse",
     {{"第五十七回 甲", 0},
      kProse,
      kProse,
      {"第五十八回潘金莲打狗伤人孟玉楼周贫磨镜" + kVerse, 0,
       "第五十八回潘金莲打狗伤人孟玉楼周贫磨镜"},
      kProse,
      {"第五十九回 乙 诗曰：丙丁。", 0, "第五十九回 乙"},
      kProse},
     false},
    {"one heading written twice, in other numerals or with its title",
     {{"第五章", 0},
      {""},
      {"第伍章"},
      kProse,
      {"番外一", 0, "番外一 魂归故里"},
      {""},
      {"番外一 魂归故里"},
      kProse,
      {"第六章 风起", 0},
      {"第六章　风起"},
      kProse},
     false},
    {"one heading written twice with a site's ad between",
     {{"第五章", 0, "第五章 风起"},
      {"最快更新无错小说阅读，请访问www.xxx.com"},
      {"第五章 风起"},
      kProse,
      {"第六章", 0, "第六章 云涌"},
      {""},
      {"本书首发ｗｗｗ．ｘｘｘ．ｃｏｍ"},
      {""},
      {"第六章 云涌"},
      kProse,
      {"第七章", 0},
      {"第七章"},
      kProse},
     false},
    {"a heading, one line of text, the heading again: two headings",
     {{"第五章", 0},
      {"他说了。"},
      {"第五章 风起", 0},
      kProse,
      {"第六章", 0},
      {"最快更新，请收藏本站"},
      {"第六章 云涌", 0},
      kProse,
      {"第七章", 0},
      {"“你去看看他的网站，叫什么来着？”"},
      {"第七章", 0},
      kProse,
      {"第八章", 0},
      {"网址是www.xxx."
       "com，他说，这个网站上写着第九章的事，可是第九章还没写完，谁也没读过它的结局，他们只好等着作"
       "者在下个月写出来再说。"},
      {"第八章 尾", 0},
      kProse},
     false},
    {"a collection's titles, each after a separator line",
     {{"风云集"},     {""},   {"-----"}, {"雨夜", 0},    {""},        kProse,
      kProse,         kProse, {""},      {"-----"},      {"归途", 0}, {""},
      kProse,         kProse, kProse,    {"＊＊＊＊＊"}, {""},        {"远方的信", 0},
      {"＊＊＊＊＊"}, kProse, kProse,    kProse},
     false},
    {"a collection's titles between blank lines, named by its own contents",
     {{"风云集"},  {""},
      {"目录"},    {"雨夜"},
      {"归途"},    {"远方的信"},
      {"后来"},    {""},
      {"雨夜", 0}, {""},
      kProse,      kProse,
      {""},        {"归途", 0},
      {""},        kProse,
      kProse,      {"后来他又去了一次"},
      {""},        {"远方的信", 0},
      kProse,      kProse,
      {""},        {"后来", 0},
      kProse},
     false},
    {"a book of poems whose titles its contents list",
     {{"目录"},
      {"静夜思"},
      {"春晓"},
      {"登鹳雀楼"},
      {""},
      {"静夜思", 0},
      {""},
      {"床前明月光，"},
      {"疑是地上霜。"},
      {""},
      {"春晓", 0},
      {""},
      {"春眠不觉晓，"},
      {"处处闻啼鸟。"},
      {""},
      {"登鹳雀楼", 0},
      {""},
      {"白日依山尽，"},
      {"黄河入海流。"}},
     false},
    {"short lines of verse and prose, scenes parted by separators: no titles",
     {{"风云集"},     {""},
      {"他走了"},     {""},
      {"天黑了"},     {""},
      kProse,         {""},
      {"他走了"},     {""},
      {"雨一直下"},   {"风也不停"},
      {""},           {"雨一直下"},
      {"***"},        kProse,
      kProse,         {"***"},
      {"“你来了？”"}, kProse,
      {"***"},        {"　　他走了很久，才回到家里。"},
      kProse,         {"***"},
      {"天黑了"},     kProse},
     false},
    {"a contents list whose entries the book does not set apart: no titles",
     {{"人物"},
      {"张三"},
      {"李四"},
      {"王五"},
      {"赵六"},
      {""},
      kProse,
      {"张三"},
      kProse,
      {"李四"},
      kProse,
      {""},
      {"赵六"},
      {"王五"},
      kProse},
     false},
    {"a numbered book with separators lists only its numbered headings",
     {{"第一章 起", 0},
      kProse,
      {"-----"},
      {"雨夜"},
      kProse,
      kProse,
      kProse,
      kProse,
      {"-----"},
      {"归途"},
      kProse,
      kProse,
      kProse,
      kProse,
      {"-----"},
      {"远方"},
      kProse,
      {"第二章 落", 0},
      kProse},
     false},
    {"a prefix written before every heading, indented",
     Numbered("  ◆ 《风云录》 第", "回　甲 ◆", 4, 6), false},
    {"a downloader's prefix indented by ideographic spaces",
     Numbered("　　《》目录 第", "回　甲", 4, 6), false},
    {"a prefix of plain words after #",
     Concatenated({{{"风云录"}, {""}}, Numbered("## 风云录 正文 第", "章　甲", 4, 6)}), false},
    {"the book's name before every heading",
     Concatenated({{{"风云录"}, {"作者：某人"}, {""}},
                   Numbered("风云录 第", "章　甲", 4, 6),
                   {{"风云录里的人第一次见面。"}}}),
     false},
    {"the book's name, a numeral first, before every heading",
     Concatenated({{{"《一念》"}, {""}}, Numbered("一念 第", "章 甲", 4, 6), {{"一章 乙", 0}}}),
     false},
    {"numbers in brackets as the book's only numbering, a list of them inside",
     Concatenated({Numbered("（", "）风起", 2, 6),
                   {{"（一）先洗手"}, {"（二）再吃饭"}, kProse, kProse, kProse},
                   Numbered("（", "）归来", 4, 6, 2)}),
     false},
    {"bare numbers five lines apart",
     {{"1", 0}, kProse,   {"“1、2、3，跑！”"},
      kProse,   kProse,   {"2", 0},
      kProse,   kProse,   kProse,
      kProse,   {"3", 0}, kProse,
      kProse,   kProse,   kProse,
      {"4", 0}, kProse,   kProse,
      kProse,   kProse,   {"5", 0},
      kProse},
     true},
    {"prose, dialogue, lists and verse that begin like headings",
     {{"第一章 起", 0},
      {"第三次見面時，他笑了。"},
      {"　　第一節課上，老師說了。"},
      {"3個人走了進來。"},
      {"“1、2、3，跑！”"},
      {"1、蘋果"},
      {"2、香蕉"},
      {"一去二三里，"},
      {"煙村四五家。"},
      {"卷起了簾子。"},
      {"序是他寫的。"},
      {"第二章 落", 0},
      kProse},
     true},
};

// The expectation is the same for every encoding: line numbers, levels and the UTF-8 text of a
// heading must not depend on how the book was stored. A mismatch is reported with the book and
// encoding, and the loop goes on to the next.
TEST_F(HeadingFormsTest, FindsEachFormInContextAtItsLevelInEveryEncoding) {
    for (const BookCase& book : kBooks) {
        for (const EncodedBook& encoded : Encoded(Joined(book.lines), book.inBig5)) {
            EXPECT_EQ(ListedOf(Chapters(encoded.bytes, encoded.encoding)), Expected(book.lines))
                << book.what << " in " << encoded.what;
        }
    }
}

// A heading that runs on into its text keeps where its title ends in the
// line without its indent, for the rest to be the chapter's first paragraph;
// a heading whose whole line is its title keeps 0.
TEST_F(HeadingFormsTest, KeepsWhereTheTitleOfAHeadingThatRunsOnEnds) {
    // 19 characters of three bytes each, so its title should end at 57, and at 63 if the indent
    // were wrongly counted. The line below has six such characters and a space, which gives 19.
    const std::string runOn = "第五十八回潘金莲打狗伤人孟玉楼周贫磨镜";
    const std::string shortLine = "第五十九回 乙";
    // Only the texts are used here; the levels play no part in what is compared.
    const std::vector<Line> lines = {{"第五十七回 甲", 0},
                                     kProse,
                                     {"　　" + runOn + kVerse, 0},
                                     kProse,
                                     {shortLine + " 诗曰：丙丁。", 0},
                                     kProse};
    for (const EncodedBook& encoded : Encoded(Joined(lines), false)) {
        std::vector<std::uint16_t> ends;
        // The loop may run over a member of the returned book: binding the member keeps the whole
        // temporary alive until the loop ends.
        for (const Heading& heading : Chapters(encoded.bytes, encoded.encoding).headings) {
            ends.push_back(heading.titleEnd);
        }
        // The ends are offsets into the UTF-8 text, so 0, 57 and 19 are expected for GB18030 and
        // UTF-16 as well, though the characters have other lengths there. The casts give the list
        // the element type of the vector without a narrowing conversion.
        EXPECT_EQ(ends, (std::vector<std::uint16_t>{0, static_cast<std::uint16_t>(runOn.size()),
                                                    static_cast<std::uint16_t>(shortLine.size())}))
            << encoded.what;
    }
}

// U+FEFF, left inside a text made of several files, before a heading: the
// Unicode encodings have it as a character.
TEST_F(HeadingFormsTest, FindsAHeadingAfterAByteOrderMarkInsideTheText) {
    const std::vector<Line> lines = {{"第一章", 0}, kProse, {"\uFEFF第二章", 0}, kProse};
    for (const EncodedBook& encoded : Encoded(Joined(lines), false)) {
        // UTF-8 and UTF-16 remain. The UTF-16 book then holds the character twice: once as its own
        // byte order mark and once before the second chapter.
        if (encoded.encoding == TextEncoding::Gb18030) continue;
        EXPECT_EQ(ListedOf(Chapters(encoded.bytes, encoded.encoding)), Expected(lines))
            << encoded.what;
    }
}

// A volume's line that goes on into its first chapter begins that chapter:
// the next chapter's heading begins a piece of its own.
TEST_F(HeadingFormsTest, AVolumeOnTheLineOfItsFirstChapterBeginsThatChapter) {
    // Volume and chapter share one line, and the piece must begin with that line whole. The lines
    // carry no levels, since this test compares bytes and not a listing.
    const Bytes first = Joined({{"第一卷：木兰歌 第一回　甲"}, {"　　正文一。"}});
    const Bytes second = Joined({{"第二回　乙"}, {"　　正文二。"}});
    const Bytes third = Joined({{"第三回　丙"}, {"　　正文三。"}});
    // The expected pieces joined are the source byte for byte, so a line lost, doubled or moved
    // across a cut fails as well.
    EXPECT_EQ(Pieces(first + second + third), (std::vector<Bytes>{first, second, third}));
}

// A heading written again after a site's ad begins one piece, which holds
// the ad: no piece holds the ad alone.
TEST_F(HeadingFormsTest, AHeadingWrittenAgainAfterASiteAdBeginsOnePiece) {
    // Both the short heading and its fuller repetition stay in the piece. Leaving a line out of
    // the listing does not take it out of the text.
    const Bytes fifth =
        Joined({{"第五章"}, {"最快更新无错小说阅读，请访问www.xxx.com"}, {"第五章 风起"}, kProse});
    const Bytes sixth = Joined({{"第六章 云涌"}, kProse});
    EXPECT_EQ(Pieces(fifth + sixth), (std::vector<Bytes>{fifth, sixth}));
}

// A collection's titles cut it into its stories, after the front matter
// that lists them.
TEST_F(HeadingFormsTest, CutsACollectionAtTheTitlesItsContentsName) {
    // The same three titles stand here and in the stories, but only the later ones may cut. This
    // part has no listed heading of its own and still comes out as the first piece.
    const Bytes front =
        Joined({{"风云集"}, {""}, {"目录"}, {"雨夜"}, {"归途"}, {"远方的信"}, {""}});
    // A piece starts right at its title, so the blank line before the next title belongs to the
    // end of this one.
    const Bytes first = Joined({{"雨夜"}, {""}, kProse, kProse, {""}});
    const Bytes second = Joined({{"归途"}, {""}, kProse, {""}});
    const Bytes third = Joined({{"远方的信"}, kProse});
    EXPECT_EQ(Pieces(front + first + second + third),
              (std::vector<Bytes>{front, first, second, third}));
}

// A long collection is found to its end: its layout shows in its first
// stories, the titles after them count as well.
TEST_F(HeadingFormsTest, FindsTheTitlesOfALongCollectionToItsEnd) {
    const char* const kTitles[] = {"雨夜", "归途", "远方的信", "后来", "山中", "旧梦"};
    std::vector<Line> lines = {{"风云集"}, {""}};
    for (const char* title : kTitles) {
        // Carries no level: the separator announces a title but is not listed itself.
        lines.push_back({"-----"});
        lines.push_back({title, 0});
        lines.insert(lines.end(), 1500, kProse);
    }
    for (const EncodedBook& encoded : Encoded(Joined(lines), false)) {
        EXPECT_EQ(ListedOf(Chapters(encoded.bytes, encoded.encoding)), Expected(lines))
            << encoded.what;
    }
}

// A table of contents whose chapters stand under lines that name their
// volumes (卷一：…) is one table: none of its entries is listed.
TEST_F(HeadingFormsTest, ATableOfContentsGroupedByVolumesListsNoEntry) {
    std::vector<Line> lines = {{"风云录"}, {""}, {"目录"}};
    const char* const kVolumes[] = {"卷一：少年", "卷二：青年"};
    const char* const kChapters[] = {"第一章 甲", "第二章 乙", "第三章 丙",
                                     "第四章 丁", "第五章 戊", "第六章 己"};
    for (int volume = 0; volume < 2; ++volume) {
        // The same texts come again below with levels. Here they have none, so an entry that slips
        // into the listing shows up as an extra heading on a line before 13.
        lines.push_back({kVolumes[volume]});
        for (int chapter = 0; chapter < 3; ++chapter)
            lines.push_back({kChapters[volume * 3 + chapter]});
    }
    lines.push_back({""});
    for (int volume = 0; volume < 2; ++volume) {
        lines.push_back({kVolumes[volume], 0});
        // In the body each volume line is followed at once by its first chapter, just as in the
        // table. The prose after each chapter is what sets the two apart.
        for (int chapter = 0; chapter < 3; ++chapter) {
            lines.push_back({kChapters[volume * 3 + chapter], 1});
            lines.push_back(kProse);
        }
    }
    for (const EncodedBook& encoded : Encoded(Joined(lines), false)) {
        EXPECT_EQ(ListedOf(Chapters(encoded.bytes, encoded.encoding)), Expected(lines))
            << encoded.what;
    }
}

// Headings counted by a number before them (1、 第一章) are one style, not
// one for each number.
TEST_F(HeadingFormsTest, NamesHeadingsCountedBeforeTheir第AsOneStyle) {
    std::vector<Line> lines;
    const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七"};
    for (int chapter = 0; chapter < 7; ++chapter) {
        // The number in front and the numeral after 第 rise together, from "1、 第一章 甲" to "7、 第七章
        // 甲", so both parts differ from heading to heading.
        lines.push_back({std::to_string(chapter + 1) + "、 第" + kNumerals[chapter] + "章 甲", 0});
        for (int prose = 0; prose < 6; ++prose) lines.push_back(kProse);
    }
    const BookChapters book = Chapters(Joined(lines), TextEncoding::Utf8);
    EXPECT_EQ(ListedOf(book), Expected(lines));
    // One style for all seven: the numeral after 第 is shown as N, while the count in front is
    // shown as the first heading has it. The last field is how many headings share the style, and
    // a style for each number would give seven entries of 1.
    EXPECT_EQ(HeadingStyles(book), (std::vector<HeadingStyle>{{"1、 第N章", true, 7}}));
}

}  // namespace
}  // namespace quillan
