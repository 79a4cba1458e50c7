// The readers' window run for real under Wine and driven by window messages:
// a book dropped on it, its chapters listed as the engine finds them, a
// heading unticked and a title edited, a run whose files are those that
// quillan.exe writes for the command the window shows; and a run cancelled
// midway, which leaves only whole pieces.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>

#include "BookSurvey.h"
#include "BooksDriver.h"
#include "SameBytes.h"
#include "ShellActions.h"
#include "TempFolder.h"
#include "WideText.h"
#include "resource.h"

namespace books {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::SameBytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

Bytes Gbk(const std::string& utf8) {
    std::wstring wide = quillan::WideFromUtf8(utf8);
    const int size = WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    Bytes gbk(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), gbk.data(), size,
                        nullptr, nullptr);
    return gbk;
}

// Three volumes of four chapters, GBK, CR LF, some 240 KB: a book as readers
// have them, with a name of Chinese and a space. With `leftovers`, each
// chapter repeats its heading and carries a download site's link and blank
// lines, for cleaning to take.
Bytes VolumesBook(int linesPerChapter, bool leftovers = false) {
    const char* const numerals[] = {"一", "二", "三"};
    const char* const titles[] = {"夜雨", "归人", "旧约", "远山"};
    std::string book = "书名：山河远行记\r\n作者：林青\r\n\r\n";
    int chapter = 0;
    for (const char* volume : numerals) {
        book += "第" + std::string(volume) + "卷 风起\r\n";
        for (const char* title : titles) {
            const std::string heading = "第" + std::to_string(++chapter) + "章 " + title;
            book += heading + "\r\n";
            if (leftovers) book += heading + "\r\nwww.example.com\r\n\r\n\r\n本书首发于某站\r\n";
            for (int line = 0; line < linesPerChapter; ++line) {
                book += "　　清晨的雨落在老城的石板路上，行人撑着伞匆匆走过。\r\n";
            }
        }
    }
    return Gbk(book);
}

std::wstring WindowsPath(const std::string& built) {
    std::wstring path = quillan::WideFromUtf8(built);
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return path.starts_with(L'\\') ? L"Z:" + path : path;
}

// The files of a folder, by name, with their bytes.
std::map<std::wstring, Bytes> FilesIn(const std::filesystem::path& folder) {
    std::map<std::wstring, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().wstring()] = ReadBytes(entry.path());
    }
    return files;
}

// Runs a command line as it stands, as a console would; its exit status.
DWORD RunCommandLine(std::wstring line) {
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &start, &process)) {
        return GetLastError();
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// What the window wrote to `folder`, set aside; then what the command it
// shows writes to the same folder.
struct TwoRuns {
    std::map<std::wstring, Bytes> window;
    std::map<std::wstring, Bytes> tool;
};
TwoRuns WindowThenTool(const std::filesystem::path& folder, const std::wstring& command) {
    TwoRuns runs;
    runs.window = FilesIn(folder);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(RunCommandLine(command), 0u) << quillan::Utf8FromWide(command);
    runs.tool = FilesIn(folder);
    return runs;
}

class BooksWindowTest : public ::testing::Test {
protected:
    BooksPlaces Places() const {
        return {m_folder.Path() / L"settings",
                WindowsPath(QUILLAN_TOOL),
                m_folder.Child(L"README.txt"),
                {}};
    }
    TempFolder m_folder;
};

TEST_F(BooksWindowTest, WritesWhatTheCommandItShowsWrites) {
    const std::wstring book = m_folder.Child(L"山河 远行记.txt");
    WriteBytes(book, VolumesBook(400));
    const auto survey = quillan::model::SurveyBook({book, std::nullopt, std::nullopt});
    ASSERT_TRUE(std::holds_alternative<quillan::model::BookSurvey>(survey));
    const int headings =
        static_cast<int>(std::get<quillan::model::BookSurvey>(survey).chapters.size());
    ASSERT_EQ(headings, 15);  // three volumes of four chapters

    RunningWindow window(Places());
    ASSERT_NE(window.Window(), nullptr);
    window.Drop({book});
    ASSERT_TRUE(WaitUntil([&] { return window.ChapterRows() == headings; }))
        << window.ChapterRows() << " rows, " << quillan::Utf8FromWide(window.Text(IDC_BOOK_FACTS));
    EXPECT_EQ(window.ChapterTitle(1), L"第1章 夜雨");
    EXPECT_EQ(window.Text(IDC_COMMAND).find(L"--toc"), std::wstring::npos);

    EXPECT_TRUE(window.ChapterTicked(3));
    window.ToggleChapter(3);  // 第3章 joins 第2章
    EXPECT_FALSE(window.ChapterTicked(3));
    EXPECT_TRUE(window.ChapterTicked(2));
    EXPECT_NE(window.Text(IDC_COMMAND).find(L"--toc="), std::wstring::npos);
    window.RenameChapter(7, L"第6章 改过的题目");
    EXPECT_EQ(window.ChapterTitle(7), L"第6章 改过的题目");

    // Pieces of a chapter each, named by their titles, show both edits.
    window.Choose(IDC_TXT_CUT, 1);
    window.Type(IDC_TXT_VALUE, L"1");
    const std::wstring command = window.Text(IDC_COMMAND);
    EXPECT_NE(command.find(L"--chapters=1"), std::wstring::npos) << quillan::Utf8FromWide(command);
    window.Click(IDC_START);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(window.Item(IDC_START)) != FALSE; }));
    EXPECT_TRUE(window.Text(IDC_REPORT).starts_with(L"Done: 1 book cut."))
        << quillan::Utf8FromWide(window.Text(IDC_REPORT));
    EXPECT_NE(IsWindowEnabled(window.Item(IDC_OPEN_FOLDER)), FALSE);

    const TwoRuns runs = WindowThenTool(m_folder.Path() / L"山河 远行记", command);
    // The lines before the first heading, then a piece a chapter: a volume's
    // heading starts the piece of its first chapter, and the unticked
    // chapter is in the piece before it.
    EXPECT_EQ(runs.window.size(), static_cast<std::size_t>(1 + headings - 3 - 1));
    ASSERT_EQ(runs.window.size(), runs.tool.size());
    for (auto made = runs.window.begin(), told = runs.tool.begin(); made != runs.window.end();
         ++made, ++told) {
        EXPECT_EQ(made->first, told->first);
        EXPECT_TRUE(SameBytes(made->second, told->second)) << quillan::Utf8FromWide(made->first);
    }
    const bool renamed = std::any_of(runs.window.begin(), runs.window.end(), [](const auto& file) {
        return file.first.find(L"改过的题目") != std::wstring::npos;
    });
    EXPECT_TRUE(renamed);
}

void ExpectSameFiles(const TwoRuns& runs, const char* what) {
    EXPECT_GT(runs.window.size(), 0u) << what;
    ASSERT_EQ(runs.window.size(), runs.tool.size()) << what;
    for (auto made = runs.window.begin(), told = runs.tool.begin(); made != runs.window.end();
         ++made, ++told) {
        EXPECT_EQ(made->first, told->first) << what;
        EXPECT_TRUE(SameBytes(made->second, told->second))
            << what << ": " << quillan::Utf8FromWide(made->first);
    }
}

// A conversion and a cleaning chosen in the window: the preview tells the
// lines cleaning takes before anything is written, the end report counts
// them, and the files are those of the command the window shows.
TEST_F(BooksWindowTest, ConvertsAndCleansAsTheCommandItShows) {
    const std::wstring book = m_folder.Child(L"山河 远行记.txt");
    WriteBytes(book, VolumesBook(300, true));
    RunningWindow window(Places());
    window.Drop({book});
    // Uncleaned, a repeated heading is a heading too.
    ASSERT_TRUE(WaitUntil([&] { return window.ChapterRows() >= 15; }));
    const std::filesystem::path folder = m_folder.Path() / L"山河 远行记";

    const struct {
        const char* what;
        int conversion;  // the item of the list: 0 none, 5 s2twp
        bool clean;
        const wchar_t* options;
        const wchar_t* title;  // a piece's name holds it
    } cases[] = {
        {"to Taiwan's words", 5, false, L"--convert=s2twp", L"歸人"},
        {"cleaned", 0, true, L"--clean=urls,titles,blanks \"--remove=^本书首发\"", L"归人"},
    };
    for (const auto& c : cases) {
        window.Choose(IDC_CONVERT, c.conversion);
        // The chapter list, surveyed again, shows the headings in the
        // conversion chosen; the choices are shown again with it.
        const auto listed = [&] {
            for (int row = 0; row < window.ChapterRows(); ++row) {
                if (window.ChapterTitle(row) == std::wstring(L"第2章 ") + c.title) return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitUntil(listed)) << c.what;
        ASSERT_TRUE(window.WaitUntilIdle());
        for (const int tick : {IDC_CLEAN_URLS, IDC_CLEAN_TITLES, IDC_CLEAN_BLANKS}) {
            window.Tick(tick, c.clean);
        }
        window.Type(IDC_REMOVE, c.clean ? L"^本书首发" : L"");
        window.Choose(IDC_TXT_CUT, 1);  // a chapter a piece, named by its title
        window.Type(IDC_TXT_VALUE, L"1");
        const std::wstring command = window.Text(IDC_COMMAND);
        EXPECT_NE(command.find(c.options), std::wstring::npos)
            << c.what << ": " << quillan::Utf8FromWide(command);

        if (c.clean) {
            window.Click(IDC_PREVIEW_CLEANING);
            ASSERT_TRUE(
                WaitUntil([&] { return IsWindowEnabled(window.Item(IDC_START)) != FALSE; }));
            const std::wstring preview = window.Text(IDC_PREVIEW);
            EXPECT_TRUE(preview.starts_with(L"Cleaning would take or change 48 lines:"))
                << quillan::Utf8FromWide(preview);
            // The first chapter's heading is line 5, after the book's title,
            // author, a blank line and its volume's.
            EXPECT_NE(preview.find(L"Line 6 goes (repeated titles): 第1章 夜雨"),
                      std::wstring::npos)
                << quillan::Utf8FromWide(preview);
            EXPECT_NE(preview.find(L"Line 10 goes (your pattern): 本书首发于某站"),
                      std::wstring::npos)
                << quillan::Utf8FromWide(preview);
            EXPECT_FALSE(std::filesystem::exists(folder));
        }
        window.Click(IDC_START);
        ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(window.Item(IDC_START)) != FALSE; }));
        const std::wstring report = window.Text(IDC_REPORT);
        EXPECT_TRUE(report.starts_with(L"Done: 1 book cut.")) << quillan::Utf8FromWide(report);
        EXPECT_EQ(report.find(L"12 lines taken out (links)") != std::wstring::npos, c.clean)
            << quillan::Utf8FromWide(report);
        const TwoRuns runs = WindowThenTool(folder, command);
        ExpectSameFiles(runs, c.what);
        const bool titled = std::any_of(runs.window.begin(), runs.window.end(), [&](const auto& f) {
            return f.first.find(c.title) != std::wstring::npos;
        });
        EXPECT_TRUE(titled) << c.what;
        std::filesystem::remove_all(folder);
    }
}

// A heading pattern of the user's replaces the built-in rules and the list
// follows it; one that does not compile says why and lists nothing; the
// built-in rules come back when it is emptied.
TEST_F(BooksWindowTest, TheListFollowsTheHeadingPattern) {
    const std::wstring book = m_folder.Child(L"卷.txt");
    WriteBytes(book, VolumesBook(20));
    RunningWindow window(Places());
    window.Drop({book});
    ASSERT_TRUE(WaitUntil([&] { return window.ChapterRows() == 15; }));

    const struct {
        const wchar_t* pattern;
        int rows;
        const wchar_t* facts;
    } cases[] = {
        {L"^第.卷", 3, L"3 headings"},
        {L"(", 0, L"The heading pattern is not valid"},
        {L"", 15, L"15 headings"},
    };
    for (const auto& c : cases) {
        window.Type(IDC_HEADING, c.pattern);
        window.Click(IDC_APPLY_HEADING);
        EXPECT_TRUE(WaitUntil([&] {
            return window.ChapterRows() == c.rows &&
                   window.Text(IDC_BOOK_FACTS).find(c.facts) != std::wstring::npos;
        })) << quillan::Utf8FromWide(c.pattern)
            << ": " << window.ChapterRows() << " rows, "
            << quillan::Utf8FromWide(window.Text(IDC_BOOK_FACTS));
    }
}

// The box of the Send-to entry adds the entry for the current user and
// takes it away, and shows whether it is there.
TEST_F(BooksWindowTest, TheSendToEntryComesAndGoes) {
    ASSERT_FALSE(ui::HasSendToEntry());
    RunningWindow window(Places());
    for (const bool wanted : {true, false}) {
        SendMessageW(window.Item(IDC_SEND_TO), BM_SETCHECK, wanted ? BST_CHECKED : BST_UNCHECKED,
                     0);
        window.Click(IDC_SEND_TO);
        EXPECT_EQ(ui::HasSendToEntry(), wanted);
        EXPECT_EQ(SendMessageW(window.Item(IDC_SEND_TO), BM_GETCHECK, 0, 0) == BST_CHECKED, wanted);
    }
}

// Help, by its button or F1, opens the reader's guide; a guide that is not
// there is named, with the system's reason.
TEST_F(BooksWindowTest, HelpSaysWhyTheGuideCannotBeOpened) {
    RunningWindow window(Places());
    window.Click(IDC_HELP_GUIDE);
    const std::wstring said = window.Text(IDC_REPORT);
    EXPECT_TRUE(
        said.starts_with(L"The guide " + m_folder.Child(L"README.txt") + L" could not be opened: "))
        << quillan::Utf8FromWide(said);
    SetWindowTextW(window.Item(IDC_REPORT), L"");
    HELPINFO help{sizeof help, HELPINFO_WINDOW, IDC_START, window.Item(IDC_START), 0, {0, 0}};
    SendMessageW(window.Window(), WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(window.Text(IDC_REPORT), said);
}

RECT ClientPlace(HWND window, HWND control) {
    RECT place{};
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The layout follows the window's size, and is made again after a change
// of DPI: the lists grow with the window, the buttons stay at its edges.
TEST_F(BooksWindowTest, TheLayoutFollowsTheWindowsSize) {
    RunningWindow window(Places());
    const LONG before = ClientPlace(window.Window(), window.Item(IDC_CHAPTERS)).right -
                        ClientPlace(window.Window(), window.Item(IDC_CHAPTERS)).left;
    for (const UINT message : {UINT{0}, UINT{WM_DPICHANGED}}) {
        SetWindowPos(window.Window(), nullptr, 0, 0, 1400, 1000, SWP_NOZORDER | SWP_NOMOVE);
        if (message != 0) {
            RECT suggested{0, 0, 1400, 1000};
            SendMessageW(window.Window(), message, MAKEWPARAM(96, 96),
                         reinterpret_cast<LPARAM>(&suggested));
        }
        RECT client{};
        GetClientRect(window.Window(), &client);
        EXPECT_TRUE(WaitUntil([&] {
            const RECT help = ClientPlace(window.Window(), window.Item(IDC_HELP_GUIDE));
            const RECT start = ClientPlace(window.Window(), window.Item(IDC_START));
            return client.right - help.right < 20 && client.bottom - start.bottom < 20 &&
                   start.bottom <= client.bottom;
        })) << message;
        const RECT chapters = ClientPlace(window.Window(), window.Item(IDC_CHAPTERS));
        EXPECT_GT(chapters.right - chapters.left, before) << message;
    }
}

TEST_F(BooksWindowTest, ACancelLeavesOnlyWholePieces) {
    const std::wstring book = m_folder.Child(L"长 篇.txt");
    WriteBytes(book, VolumesBook(60000));  // some 40 MB
    RunningWindow window(Places());
    window.Drop({book});
    ASSERT_TRUE(WaitUntil([&] { return window.ChapterRows() == 15; }));
    window.Choose(IDC_TXT_CUT, 2);  // pieces of a size
    window.Type(IDC_TXT_VALUE, L"200");
    const std::wstring command = window.Text(IDC_COMMAND);
    window.Click(IDC_START);
    ASSERT_TRUE(WaitUntil([&] { return window.Progress() >= 20; }));
    window.Click(IDC_CANCEL);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(window.Item(IDC_START)) != FALSE; }));
    EXPECT_NE(window.Text(IDC_REPORT).find(L"Stopped:"), std::wstring::npos)
        << quillan::Utf8FromWide(window.Text(IDC_REPORT));

    const TwoRuns runs = WindowThenTool(m_folder.Path() / L"长 篇", command);
    EXPECT_GT(runs.window.size(), 0u);
    EXPECT_LT(runs.window.size(), runs.tool.size());
    for (const auto& [name, bytes] : runs.window) {
        ASSERT_TRUE(runs.tool.contains(name)) << quillan::Utf8FromWide(name);
        EXPECT_TRUE(SameBytes(bytes, runs.tool.at(name))) << quillan::Utf8FromWide(name);
    }
}

}  // namespace
}  // namespace books
