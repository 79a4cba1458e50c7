// The names of a split's pieces, .txt files and EPUB books alike: by number,
// by title shortened to fit, and by number alone where the stem leaves a
// title no room, said once.
#include <gtest/gtest.h>

#include <filesystem>
#include <variant>

#include "PieceNamer.h"
#include "SplitRun.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using namespace quillan::testing;

class NamingObserver final : public SplitObserver {
public:
    void OnEvent(const SplitEvent& event) override {
        if (const auto* named = std::get_if<events::NamedByNumber>(&event)) {
            namedByNumber.push_back(named->example);
        } else if (const auto* piece = std::get_if<events::PieceWritten>(&event)) {
            written.push_back(piece->name);
        }
    }
    std::vector<std::wstring> namedByNumber;
    std::vector<std::wstring> written;  // the pieces and books, in order
};

std::optional<PieceLabel> Titled(const wchar_t* title) {
    return PieceLabel{"", NameTitle{title, 0}};
}

// Each case names the first two pieces of a split.
TEST(PieceNamer, NamesEachFormatsPiecesByNumberOrByFittedTitle) {
    struct Case {
        const char* what;
        std::wstring_view extension;
        std::wstring stem;
        std::optional<PieceLabel> label;
        std::wstring first;
        std::wstring second;
        bool namedByNumber;
    };
    const std::wstring a241(241, L'a');
    const std::wstring a250(250, L'a');
    const Case cases[] = {
        {"by number", kTxtExtension, L"Story", std::nullopt, L"out/Story000.txt",
         L"out/Story001.txt", false},
        {"a book by number", kEpubExtension, L"Story", std::nullopt, L"out/Story000.epub",
         L"out/Story001.epub", false},
        {"no title in the label", kEpubExtension, L"Story", PieceLabel{"x", std::nullopt},
         L"out/Story000.epub", L"out/Story001.epub", false},
        {"by title", kTxtExtension, L"Story", Titled(L"第一章 风起"),
         L"out/Story000 第一章 风起.txt", L"out/Story001 第一章 风起.txt", false},
        {"a book by title", kEpubExtension, L"Story", Titled(L"第一章 风起"),
         L"out/Story000 第一章 风起.epub", L"out/Story001 第一章 风起.epub", false},
        // 241 + 3 + 1 + 6 + 4 bytes fill a name of 255: ".epub" takes a
        // byte more, one character of the title less.
        {"a title shortened", kTxtExtension, a241, Titled(L"第一章"),
         L"out/" + a241 + L"000 第一.txt", L"out/" + a241 + L"001 第一.txt", false},
        {"a book's title shortened further", kEpubExtension, a241, Titled(L"第一章"),
         L"out/" + a241 + L"000 第.epub", L"out/" + a241 + L"001 第.epub", false},
        {"a stem that leaves no room", kTxtExtension, a250, Titled(L"第一章"), L"out/000.txt",
         L"out/001.txt", true},
        {"a book's stem that leaves no room", kEpubExtension, a250, Titled(L"第一章"),
         L"out/000.epub", L"out/001.epub", true},
    };
    if (SystemNameLimit().utf8Bytes == 0) GTEST_SKIP() << "names are counted in UTF-16 units";
    for (const Case& c : cases) {
        const SplitRequest request{L"books/" + c.stem + L".txt", L"out/", {kDefaultMode}};
        NamingObserver observer;
        Progress progress(&observer, 1);
        const SplitChoice choice;
        PieceNamer namer(PieceJob{choice, request, progress, &observer}, c.extension);
        EXPECT_EQ(namer.NameOf(0, c.label), c.first) << c.what;
        EXPECT_EQ(namer.NameOf(1, c.label), c.second) << c.what;
        const std::vector<std::wstring> told = c.namedByNumber
                                                   ? std::vector<std::wstring>{c.first.substr(4)}
                                                   : std::vector<std::wstring>{};
        EXPECT_EQ(observer.namedByNumber, told) << c.what;
    }
}

#ifndef _WIN32
// (On Windows such a source's own path passes the 260 units a path may have.)
// A source whose name leaves a title no room: its pieces and its books are
// named by number alone, and the split says so once and goes on.
TEST(PieceNamer, ALongSourceNameNamesTxtPiecesAndBooksByNumberAlike) {
    struct Case {
        const char* what;
        PieceFormat format;
        std::vector<std::wstring> names;
    };
    const Case cases[] = {
        {".txt pieces", PieceFormat::Text, {L"000.txt", L"001.txt"}},
        {"EPUB books", PieceFormat::Epub, {L"000.epub", L"001.epub"}},
    };
    Bytes book;
    for (int chapter = 1; chapter <= 7; ++chapter) {
        book += "第" + std::to_string(chapter) + "章 风起\r\n　　内容。\r\n";
    }
    for (const Case& c : cases) {
        TempFolder in;
        TempFolder out;
        const std::wstring source = in.Child(std::wstring(250, L'a') + L".txt");
        WriteBytes(source, book);
        SplitRequest request{source, out.Prefix(), {{SplitMode::Chapters, 5}}};
        request.m_nCutAt = CutAt::Chapter;
        request.m_nNaming = PieceNaming::Title;
        request.m_nFormat = c.format;
        if (c.format == PieceFormat::Epub) request.m_nPieceEncoding = PieceEncoding::Utf8;
        NamingObserver observer;
        SplitPlan plan;
        EXPECT_EQ(RunSplit(plan, request, &observer).m_nOutcome, SplitOutcome::Completed) << c.what;
        EXPECT_EQ(out.FileNames(), c.names) << c.what;
        std::vector<std::wstring> expected;
        for (const std::wstring& name : c.names) expected.push_back(out.Prefix() + name);
        EXPECT_EQ(observer.written, expected) << c.what;
        EXPECT_EQ(observer.namedByNumber, std::vector<std::wstring>{c.names[0]}) << c.what;
    }
}
#endif

}  // namespace
}  // namespace quillan
