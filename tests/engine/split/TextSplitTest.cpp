// Splits that cut text as text: at whole characters or lines, in the
// source's encoding, and into another encoding.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "EncodingSamples.h"
#include "SameBytes.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "TextConverter.h"
#include "TextEncoding.h"
#include "Transcoded.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// Records what a text split reports.
class TextObserver final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* used = std::get_if<events::EncodingInUse>(&event)) {
            m_encoding = used->encoding;
        } else if (const auto* replaced = std::get_if<events::CharactersReplaced>(&event)) {
            m_nReplaced = replaced->count;
        }
    }
    std::optional<TextEncoding> m_encoding;
    std::uint64_t m_nReplaced = 0;
};

class TextSplitTest : public ::testing::Test {
protected:
    SplitResult Split(const Bytes& source, ModeValue mode, CutAt at,
                      PieceEncoding to = PieceEncoding::Keep,
                      std::optional<TextEncoding> encoding = std::nullopt) {
        WriteBytes(m_source, source);
        SplitRequest request{m_source, m_out.Prefix(), {mode}};
        request.m_nCutAt = at;
        request.m_nPieceEncoding = to;
        request.m_encoding = encoding;
        SplitPlan plan;
        return RunSplit(plan, request, &m_observer);
    }
    std::vector<Bytes> Pieces() const {
        std::vector<Bytes> pieces;
        for (const std::wstring& name : m_out.FileNames())
            pieces.push_back(ReadBytes(m_out.Child(name)));
        return pieces;
    }
    static Bytes Joined(const std::vector<Bytes>& pieces, std::size_t repeatedMark = 0) {
        Bytes all;
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            all += pieces[index].substr(index == 0 ? 0 : repeatedMark);
        }
        return all;
    }
    // Whether `bytes` is made of whole, valid characters of `encoding` only.
    static bool DecodesStrictly(TextEncoding encoding, const Bytes& bytes) {
        const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.data());
        for (std::size_t offset = 0; offset < bytes.size();) {
            const Character character = CharacterAt(encoding, at + offset, bytes.size() - offset);
            if (!character.valid) return false;
            offset += character.length;
        }
        return true;
    }
    static Bytes Repeat(std::string_view text, int times, const char* between = "\r\n") {
        Bytes all;
        for (int n = 0; n < times; ++n) all += Bytes(text) + between;
        return all;
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
    TextObserver m_observer;
};

// A GBK character across the 4096-byte and the 256 KiB block boundaries, in a
// text with no byte at which a character surely starts.
TEST_F(TextSplitTest, NeverEndsAPieceInsideACharacter) {
    Bytes source(4095, 'a');
    while (source.size() < 600 * 1024) source += "\xD6\xD0";
    ASSERT_EQ(Split(source, {SplitMode::FixedSize, 4}, CutAt::Character).m_nOutcome,
              SplitOutcome::Completed);
    const std::vector<Bytes> pieces = Pieces();
    ASSERT_GT(pieces.size(), 140u);
    EXPECT_EQ(pieces[0].size(), 4095u);
    for (const Bytes& piece : pieces) {
        EXPECT_TRUE(DecodesStrictly(TextEncoding::Gb18030, piece));
        EXPECT_LE(piece.size(), 4096u);
    }
    EXPECT_EQ(Joined(pieces), source);
    EXPECT_EQ(m_observer.m_encoding, TextEncoding::Gb18030);
}

TEST_F(TextSplitTest, EndsPiecesAtLineEndsInEveryEncoding) {
    struct Book {
        const char* what;
        Bytes text;
        std::size_t mark;  // bytes of a mark that later pieces repeat
        Bytes lineEnd;
    };
    const Book books[] = {
        {"GBK", Repeat(kGbkText, 20), 0, "\r\n"},
        {"Big5", Repeat(kBig5Text, 20), 0, "\r\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + Repeat(kUtf8Text, 20), 3, "\r\n"},
        {"UTF-16LE",
         Bytes("\xFF\xFE", 2) + Bytes("\x2D\x4E\x0D\x00\x0A\x00", 6) +
             [] {
                 Bytes lines;
                 for (int n = 0; n < 3000; ++n) {
                     lines += Bytes("\x2D\x4E\x87\x65\x3D\xD8\x00\xDE", 8);
                     if (n % 7 == 6) lines += Bytes("\x0D\x00\x0A\x00", 4);
                 }
                 return lines + Bytes("\x0D\x00\x0A\x00", 4);
             }(),
         2, Bytes("\x0D\x00\x0A\x00", 4)},
    };
    for (const Book& book : books) {
        m_out.~TempFolder();
        new (&m_out) TempFolder;
        ASSERT_EQ(Split(book.text, {SplitMode::FixedSize, 2}, CutAt::Line).m_nOutcome,
                  SplitOutcome::Completed)
            << book.what;
        const std::vector<Bytes> pieces = Pieces();
        ASSERT_GT(pieces.size(), 2u) << book.what;
        EXPECT_EQ(Joined(pieces, book.mark), book.text) << book.what;
        for (std::size_t index = 0; index + 1 < pieces.size(); ++index) {
            EXPECT_TRUE(pieces[index].ends_with(book.lineEnd)) << book.what << " piece " << index;
        }
    }
}

TEST_F(TextSplitTest, ConvertsPiecesAndCountsTheirSizeInTheirOwnEncoding) {
    const Bytes gbk = Repeat(kGbkText, 30);
    ASSERT_EQ(Split(gbk, {SplitMode::FixedSize, 4}, CutAt::Line, PieceEncoding::Utf8).m_nOutcome,
              SplitOutcome::Completed);
    const std::vector<Bytes> pieces = Pieces();
    EXPECT_EQ(Joined(pieces), Repeat(kUtf8Text, 30));
    for (const Bytes& piece : pieces) {
        // 4 KB of text: each CR LF counts one byte.
        std::size_t lineEnds = 0;
        for (std::size_t at = piece.find("\r\n"); at != Bytes::npos;
             at = piece.find("\r\n", at + 2)) {
            ++lineEnds;
        }
        EXPECT_LE(piece.size() - lineEnds, 4096u);
        EXPECT_TRUE(DecodesStrictly(TextEncoding::Utf8, piece));
    }
    EXPECT_EQ(m_observer.m_nReplaced, 0u);
}

// The line rule over UTF-8 text with LF line ends, plainly: each piece ends
// after its last line feed within `size` bytes, else at its last character
// boundary within them.
std::vector<Bytes> ModelLinePieces(const Bytes& text, std::size_t size) {
    std::vector<Bytes> pieces;
    std::size_t start = 0;
    while (text.size() - start > size) {
        std::size_t end = text.rfind('\n', start + size - 1);
        if (end == Bytes::npos || end < start) {
            end = start + size;
            while ((static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
        } else {
            ++end;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

Bytes WithoutCarriageReturns(Bytes text) {
    std::erase(text, '\r');
    return text;
}

TEST_F(TextSplitTest, CutsConvertedTextByTheLineRuleInOnePass) {
    // Lines of about 800 bytes in UTF-8, some of twice that.
    Bytes gbk;
    Bytes utf8;
    for (int n = 0; n < 40; ++n) {
        const bool doubled = n % 5 == 3;
        gbk += Bytes(kGbkText.substr(0, kGbkText.find("\r\n"))) + (doubled ? "" : "\r\n");
        utf8 += Bytes(kUtf8Text.substr(0, kUtf8Text.find("\r\n"))) + (doubled ? "" : "\n");
    }
    ASSERT_EQ(Split(gbk, {SplitMode::FixedSize, 1}, CutAt::Line, PieceEncoding::Utf8).m_nOutcome,
              SplitOutcome::Completed);
    std::vector<Bytes> pieces = Pieces();
    for (Bytes& piece : pieces) piece = WithoutCarriageReturns(piece);
    EXPECT_EQ(pieces, ModelLinePieces(utf8, 1024));
}

TEST_F(TextSplitTest, PutsAMarkAtTheStartOfEveryPieceButCopiesNotTheSources) {
    const Bytes source = "\xEF\xBB\xBF" + Repeat(kUtf8Text, 10);
    ASSERT_EQ(
        Split(source, {SplitMode::EqualParts, 3}, CutAt::Character, PieceEncoding::Utf8WithMark)
            .m_nOutcome,
        SplitOutcome::Completed);
    const std::vector<Bytes> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    for (const Bytes& piece : pieces) {
        EXPECT_TRUE(piece.starts_with("\xEF\xBB\xBF"));
        EXPECT_FALSE(piece.substr(3).starts_with("\xEF\xBB\xBF"));
    }
    EXPECT_EQ("\xEF\xBB\xBF" + Joined(pieces, 3).substr(3), source);
}

TEST_F(TextSplitTest, ReplacesWhatIsNoCharacterAndSaysHowMany) {
    ASSERT_EQ(Split(Bytes(kGbkCorruptText), {SplitMode::FixedSize, 1}, CutAt::Character,
                    PieceEncoding::Utf8, TextEncoding::Gb18030)
                  .m_nOutcome,
              SplitOutcome::Completed);
    const Bytes all = Joined(Pieces());
    std::size_t replacements = 0;
    for (std::size_t at = all.find("\xEF\xBF\xBD"); at != Bytes::npos;
         at = all.find("\xEF\xBF\xBD", at + 3)) {
        ++replacements;
    }
    // Each byte that starts no character becomes one U+FFFD: a stray byte
    // inside a character takes that character's lead byte with it.
    std::size_t strays = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(kGbkCorruptText.data());
    for (std::size_t at = 0; at < kGbkCorruptText.size();) {
        const Character character =
            CharacterAt(TextEncoding::Gb18030, bytes + at, kGbkCorruptText.size() - at);
        strays += !character.valid;
        at += character.length;
    }
    EXPECT_GE(strays, 3u);
    EXPECT_EQ(replacements, strays);
    EXPECT_EQ(m_observer.m_nReplaced, strays);
}

TEST_F(TextSplitTest, WritesFourByteGb18030Characters) {
    // U+3400 and U+20000 take four bytes in GB18030.
    const Bytes utf8 = Repeat("\xE4\xB8\xAD\xE3\x90\x80\xF0\xA0\x80\x80", 400);
    ASSERT_EQ(
        Split(utf8, {SplitMode::FixedSize, 1}, CutAt::Line, PieceEncoding::Gb18030).m_nOutcome,
        SplitOutcome::Completed);
    const Bytes expected = Repeat("\xD6\xD0\x81\x39\xEE\x39\x95\x32\x82\x36", 400);
#ifdef _WIN32
    // Wine lacks code page 54936; its stand-in has no four-byte characters.
    if (!IsValidCodePage(54936)) {
        EXPECT_EQ(m_observer.m_nReplaced, 800u);
        return;
    }
#endif
    EXPECT_EQ(Joined(Pieces()), expected);
    EXPECT_EQ(m_observer.m_nReplaced, 0u);
}

// Every character is written as GB18030 has it, or, where the system cannot
// (Wine's stand-in code page 936 lacks the four-byte characters), counted as
// replaced: never written as a look-alike, nor the euro sign as 0x80.
TEST(TextConverter, WritesGb18030CharactersOrCountsThemReplaced) {
    struct Case {
        const char* utf8;
        const char* gb18030;
        bool fourBytes;
    };
    const Case cases[] = {
        {"\xC3\x80", "\x81\x30\x86\x38", true},      // À, not A or à
        {"\xC2\xB2", "\x81\x30\x85\x35", true},      // ², not 2
        {"\xC2\xA5", "\x81\x30\x84\x36", true},      // ¥, not ￥
        {"\xE3\x88\xAA", "\x81\x39\xC1\x32", true},  // ㈪, not 月
        {"\xE2\x82\xAC", "\xA2\xE3", false},         // €
        {"\xE4\xB8\xAD", "\xD6\xD0", false},         // 中
        {"\xE2\x91\xA0", "\xA2\xD9", false},         // ①
        {"\xEF\xBD\x9E", "\xA1\xAB", false},
        // Private use: code page 936 writes these as A2 E3 (€) and 0xFF.
        {"\xEE\x9D\xAC", "\x83\x36\xC7\x39", true},
        {"\xEF\xA3\xB5", "\x83\x39\xFE\x30", true},  // ～
    };
    const auto converter = TextConverter::Open(TextEncoding::Utf8, PieceEncoding::Gb18030);
    bool standIn = false;
#ifdef _WIN32
    standIn = !IsValidCodePage(54936);
#endif
    for (const Case& c : cases) {
        const std::string utf8 = std::string("a") + c.utf8 + "b";
        ConvertedText out;
        const std::uint64_t replaced = converter->Convert(
            reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), out);
        const bool replacedHere = standIn && c.fourBytes;
        EXPECT_EQ(replaced, replacedHere ? 1u : 0u) << c.gb18030;
        const std::string expected =
            std::string("a") + (replacedHere ? converter->Replacement() : c.gb18030) + "b";
        EXPECT_EQ(std::string(out.Data(), out.Size()), expected) << c.gb18030;
    }
}

// A byte that is no character of GB18030 is replaced however the system's
// converter reads it (code page 936 reads 0x80 as the euro sign).
TEST(TextConverter, ReplacesBytesThatAreNoGb18030Characters) {
    const auto converter = TextConverter::Open(TextEncoding::Gb18030, PieceEncoding::Utf8);
    for (const std::string& stray : {std::string("\x80"), std::string("\xFF")}) {
        const std::string source = "a" + stray + "\xD6\xD0";
        ConvertedText out;
        EXPECT_EQ(converter->Convert(reinterpret_cast<const std::uint8_t*>(source.data()),
                                     source.size(), out),
                  1u);
        EXPECT_EQ(std::string(out.Data(), out.Size()), "a\xEF\xBF\xBD\xE4\xB8\xAD");
    }
}

TEST_F(TextSplitTest, CountsRealCharactersAndSharesEqualParts) {
    const Bytes utf8 = Repeat(kUtf8Text, 4);
    ASSERT_EQ(Split(utf8, {SplitMode::CharCount, 100}, CutAt::Character).m_nOutcome,
              SplitOutcome::Completed);
    std::vector<Bytes> pieces = Pieces();
    for (std::size_t index = 0; index + 1 < pieces.size(); ++index) {
        std::size_t characters = 0;
        for (const char byte : pieces[index])
            characters += (static_cast<std::uint8_t>(byte) & 0xC0) != 0x80;
        // CR LF is one character of the text.
        std::size_t lineEnds = 0;
        for (std::size_t at = pieces[index].find("\r\n"); at != Bytes::npos;
             at = pieces[index].find("\r\n", at + 2)) {
            ++lineEnds;
        }
        EXPECT_EQ(characters - lineEnds, 100u) << "piece " << index;
    }
    EXPECT_EQ(Joined(pieces), utf8);

    m_out.~TempFolder();
    new (&m_out) TempFolder;
    ASSERT_EQ(Split(utf8, {SplitMode::EqualParts, 3}, CutAt::Line).m_nOutcome,
              SplitOutcome::Completed);
    pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(pieces[0].ends_with("\r\n"));
    EXPECT_TRUE(pieces[1].ends_with("\r\n"));
    EXPECT_EQ(Joined(pieces), utf8);
}

TEST_F(TextSplitTest, RefusesWhatItCannotCut) {
    // One piece holds it all: nothing is written.
    SplitResult result = Split(Bytes(kGbkText), {SplitMode::FixedSize, 100}, CutAt::Character);
    EXPECT_EQ(result.m_notice, (UserNotice{notices::kNoSplitNeeded, NoticeIcon::Information}));
    EXPECT_TRUE(m_out.FileNames().empty());

    // Japanese in Shift_JIS is none of the encodings a character cut knows...
    const Bytes japanese = Repeat(kShiftJisText, 20);
    result = Split(japanese, {SplitMode::FixedSize, 1}, CutAt::Character);
    EXPECT_EQ(result.m_nOutcome, SplitOutcome::EncodingUnknown);
    EXPECT_TRUE(m_out.FileNames().empty());
    // ...but a line cut needs no encoding.
    result = Split(japanese, {SplitMode::FixedSize, 1}, CutAt::Line);
    EXPECT_EQ(result.m_nOutcome, SplitOutcome::Completed);
    EXPECT_EQ(m_observer.m_encoding, std::nullopt);
    EXPECT_EQ(Joined(Pieces()), japanese);
}

// 上 (U+4E0A) and 业 (U+4E1A) hold the bytes 0x0A and 0x1A in UTF-16, which
// text mode would take for a line feed and the end of the text.
TEST_F(TextSplitTest, CutsUtf16AsStoredWhetherItsMarkOrItsNameTellsIt) {
    const Bytes utf8 = Repeat("第一章 上山\r\n　　业已完成，上下一心。", 150);
    struct Cut {
        ModeValue mode;
        CutAt at;
    };
    const Cut cuts[] = {{{SplitMode::FixedSize, 1}, CutAt::Byte},
                        {{SplitMode::FixedSize, 1}, CutAt::Character},
                        {{SplitMode::FixedSize, 1}, CutAt::Line},
                        {{SplitMode::EqualParts, 3}, CutAt::Line},
                        {{SplitMode::FixedSize, 1}, CutAt::Chapter}};
    for (const TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const Bytes mark = encoding == TextEncoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF";
        for (const bool marked : {false, true}) {
            const Bytes source = (marked ? mark : "") + InUtf16(utf8, encoding);
            const std::optional<TextEncoding> named =
                marked ? std::nullopt : std::optional(encoding);
            const std::string what =
                std::string(marked ? "marked" : "named") +
                (encoding == TextEncoding::Utf16Le ? " UTF-16LE" : " UTF-16BE");
            for (const Cut& cut : cuts) {
                m_out.~TempFolder();
                new (&m_out) TempFolder;
                const std::string shown = what + ", cut " + std::to_string(int(cut.at));
                ASSERT_EQ(Split(source, cut.mode, cut.at, PieceEncoding::Keep, named).m_nOutcome,
                          SplitOutcome::Completed)
                    << shown;
                const std::vector<Bytes> pieces = Pieces();
                EXPECT_GT(pieces.size(), 2u) << shown;
                EXPECT_TRUE(SameBytes(Joined(pieces, marked ? 2 : 0), source)) << shown;
                for (const Bytes& piece : pieces) EXPECT_EQ(piece.size() % 2, 0u) << shown;
            }
            // Converted, line ends stay CR LF.
            for (const ModeValue mode :
                 {ModeValue{SplitMode::FixedSize, 1}, ModeValue{SplitMode::EqualParts, 7}}) {
                m_out.~TempFolder();
                new (&m_out) TempFolder;
                ASSERT_EQ(
                    Split(source, mode, CutAt::Character, PieceEncoding::Utf8, named).m_nOutcome,
                    SplitOutcome::Completed)
                    << what;
                EXPECT_TRUE(SameBytes(Joined(Pieces()), utf8)) << what << ", to UTF-8";
            }
        }
    }
}

// Every text cut gives the same answer for the same text, whatever the size
// of the file: a text that ends early at 0x1A and fits one piece is not split.
TEST_F(TextSplitTest, ATextThatEndsEarlyAndFitsOnePieceIsNotSplit) {
    const Bytes text = InGb18030(Repeat("第一章 开始\r\n　　天色暗了下来。", 4));
    ASSERT_LT(text.size(), 1024u);
    const Bytes source = text + "\x1A" + Bytes(22 * 1024, 'a');
    struct Case {
        ModeValue mode;
        CutAt at;
        PieceEncoding to;
    };
    const Case cases[] = {
        {{SplitMode::FixedSize, 1}, CutAt::Character, PieceEncoding::Keep},
        {{SplitMode::FixedSize, 1}, CutAt::Line, PieceEncoding::Keep},
        {{SplitMode::FixedSize, 1}, CutAt::Chapter, PieceEncoding::Keep},
        {{SplitMode::FixedSize, 1}, CutAt::Character, PieceEncoding::Utf8},
    };
    for (const Case& c : cases) {
        m_out.~TempFolder();
        new (&m_out) TempFolder;
        const SplitResult result = Split(source, c.mode, c.at, c.to, TextEncoding::Gb18030);
        EXPECT_EQ(result.m_notice, (UserNotice{notices::kNoSplitNeeded, NoticeIcon::Information}))
            << "cut " << int(c.at) << ", to " << int(c.to);
        EXPECT_TRUE(m_out.FileNames().empty()) << "cut " << int(c.at);
    }
}

// A mark belongs to the text after it: a share so small that it would hold
// the mark alone takes the next character too, and no piece is empty.
TEST_F(TextSplitTest, AMarkIsNeverAPieceOfItsOwn) {
    const Bytes source = "\xEF\xBB\xBF" + Bytes("中中中中");
    for (const PieceEncoding to : {PieceEncoding::Keep, PieceEncoding::Utf8}) {
        for (const CutAt at : {CutAt::Character, CutAt::Line}) {
            m_out.~TempFolder();
            new (&m_out) TempFolder;
            ASSERT_EQ(Split(source, {SplitMode::EqualParts, 5}, at, to).m_nOutcome,
                      SplitOutcome::Completed);
            const std::vector<Bytes> pieces = Pieces();
            ASSERT_FALSE(pieces.empty());
            const std::size_t repeated = to == PieceEncoding::Keep ? 3 : 0;
            for (const Bytes& piece : pieces) {
                EXPECT_GT(piece.size(), repeated) << "to " << int(to) << ", cut " << int(at);
            }
            EXPECT_EQ(pieces[0], to == PieceEncoding::Keep ? source.substr(0, 6) : "中");
            EXPECT_EQ(Joined(pieces, repeated), to == PieceEncoding::Keep ? source : "中中中中");
        }
    }
}

}  // namespace
}  // namespace quillan
