// Filling the path boxes: dropping files, the file chooser and the folder
// browser, driven through their real windows.
#include <gtest/gtest.h>
#include <windows.h>
// The other platform headers need windows.h first.
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <filesystem>

#include "GuiDriver.h"
#include "TempFolder.h"
#include "resource.h"

namespace {

using gui::RunningApp;

// A drop of `paths`, as the shell hands it to a window.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    // Each path ends with its own null and one more null closes the list, so two paths a and b
    // become a, null, b, null, null. Without the closing null a reader would run past the last
    // path.
    std::wstring list;
    for (const std::wstring& path : paths) list += path + L'\0';
    list += L'\0';
    // GHND makes the block movable and fills it with zeros, so the DROPFILES members that are not
    // set below are zero. The size is in bytes, hence the factor for wide characters.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset is counted in bytes from the start of the structure and has to match the place
    // the list is copied to, drop + 1, directly behind the header.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::copy(list.begin(), list.end(), reinterpret_cast<wchar_t*>(drop + 1));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

struct DropCase {
    const char* m_szName;
    std::vector<std::wstring> m_paths;
    std::wstring m_strOutput;  // box 1002 before and after
};

// GoogleTest finds this overload by argument lookup and prints a failing parameter by its name
// instead of as raw bytes.
void PrintTo(const DropCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class DroppedFiles : public testing::TestWithParam<DropCase> {};

TEST_P(DroppedFiles, TheFirstPathGoesIntoTheSourceBoxUnchanged) {
    const DropCase& test = GetParam();
    RunningApp app;
    // This placeholder differs from the first path of each case, so the wait below can end only
    // after the box has been rewritten.
    app.SetText(IDC_SOURCE_PATH, L"C:\\before.txt");
    app.SetText(IDC_OUTPUT_PATH, test.m_strOutput);
    // Posting returns before the drop is handled, which is why the test then polls the source box.
    // The memory block goes along with the message and is not freed here.
    PostMessageW(app.Dialog(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(test.m_paths)), 0);
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Text(IDC_SOURCE_PATH) != L"C:\\before.txt"; }));
    EXPECT_EQ(app.Text(IDC_SOURCE_PATH), test.m_paths.front());
    EXPECT_EQ(app.Text(IDC_OUTPUT_PATH), test.m_strOutput);
    EXPECT_TRUE(app.OtherWindows().empty()) << "no message is shown";
}

// The last argument names each instance after its case, as in
// EveryKind/DroppedFiles.TheFirstPathGoesIntoTheSourceBoxUnchanged/TwoFiles. These names must be
// unique and may hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, DroppedFiles,
    testing::Values(DropCase{"TwoFiles", {L"C:\\books\\第一卷.txt", L"C:\\books\\第二卷.txt"}, L""},
                    DropCase{"Folder", {L"C:\\books"}, L"D:\\out\\"},
                    DropCase{"OtherExtension", {L"C:\\books\\notes.doc"}, L"D:\\out\\"}),
    [](const testing::TestParamInfo<DropCase>& info) { return info.param.m_szName; });

// The chooser or browser that a browse button opened.
HWND WaitForChooser(const RunningApp& app) {
    HWND chooser = nullptr;
    // The result of the wait is dropped on purpose of the return value: if no dialog turns up,
    // chooser is still null, and callers must assert on that before using it.
    gui::WaitUntil([&] {
        for (HWND window : app.OtherWindows()) {
            // #32770 is the system's window class for dialogs. The file chooser and the folder
            // browser both have it, so one helper serves both.
            if (gui::ClassName(window) == L"#32770") chooser = window;
        }
        return chooser != nullptr && IsWindowVisible(chooser);
    });
    return chooser;
}

// Returns the first descendant of the class, or null. EnumChildWindows also visits nested
// children, so the control need not sit directly on the parent. The callback captures nothing, as
// it must convert to a plain function pointer; the search record travels through the LPARAM
// instead. Returning FALSE ends the enumeration at the first match.
HWND FindChild(HWND parent, const wchar_t* className) {
    struct Search {
        const wchar_t* m_szClass;
        HWND m_hFound;
    } search{className, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) {
            auto* search = reinterpret_cast<Search*>(data);
            if (_wcsicmp(gui::ClassName(child).c_str(), search->m_szClass) != 0) return TRUE;
            search->m_hFound = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.m_hFound;
}

// The click is posted, so this returns at once and does not wait for the dialog to close. Callers
// have to wait for the window to disappear before they check results.
void PressButton(HWND dialog, int id) {
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// The file-name field of the open chooser.
HWND FileNameField(HWND chooser) {
    // The ids are tried in order and the first control that exists in the chooser is taken; null
    // means it has neither.
    for (int id : {0x480 /* edt1 */, 0x47c /* cmb13 */}) {
        if (HWND field = GetDlgItem(chooser, id)) return field;
    }
    return nullptr;
}

struct ChooserCase {
    const char* m_szName;
    std::wstring m_strFile;
};

void PrintTo(const ChooserCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class FileChooser : public testing::TestWithParam<ChooserCase> {};

TEST_P(FileChooser, FillsTheSourceAndItsFolder) {
    quillan::testing::TempFolder folder;
    const std::wstring path = folder.Child(GetParam().m_strFile);
    quillan::testing::WriteBytes(path, "text");
    RunningApp app;
    // A folder other than the source's, so that the final check proves the chooser replaced the
    // output text rather than finding it already right.
    app.SetText(IDC_OUTPUT_PATH, L"D:\\earlier\\");
    app.Click(IDC_BROWSE_SOURCE);
    HWND chooser = WaitForChooser(app);
    ASSERT_NE(chooser, nullptr);
    // The chooser must be owned by the main dialog, which keeps it in front of that dialog.
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), app.Dialog());
    // One filter, for text files, and the read-only check box.
    HWND filter = GetDlgItem(chooser, 0x470 /* cmb1 */);
    EXPECT_EQ(SendMessageW(filter, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(gui::WindowText(filter), L"Text Files (*.txt)");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(chooser, 0x410 /* chx1 */)));
    HWND field = FileNameField(chooser);
    ASSERT_NE(field, nullptr);
    SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PressButton(chooser, IDOK);
    ASSERT_TRUE(gui::WaitUntil([&] { return !IsWindow(chooser); }));
    // The chooser's window can be gone before the command has filled the boxes, so the source text
    // is awaited separately.
    ASSERT_TRUE(gui::WaitUntil([&] { return app.Text(IDC_SOURCE_PATH) == path; }))
        << app.Text(IDC_SOURCE_PATH);
    EXPECT_EQ(app.Text(IDC_OUTPUT_PATH), folder.Prefix());
    EXPECT_EQ(app.FocusId(), IDC_BROWSE_SOURCE);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileChooser,
    testing::Values(ChooserCase{"Short", L"novel.txt"},
                    // 70 characters: longer than the chooser's 64-character name buffer.
                    ChooserCase{"Long", std::wstring(33, L'长') +
                                            L"篇小说之全集第一部分上下册合订本完整版本.txt"}),
    [](const testing::TestParamInfo<ChooserCase>& info) { return info.param.m_szName; });

TEST(FileChooser, CancelChangesNothing) {
    RunningApp app;
    app.SetText(IDC_SOURCE_PATH, L"C:\\a.txt");
    app.SetText(IDC_OUTPUT_PATH, L"C:\\out\\");
    app.Click(IDC_BROWSE_SOURCE);
    HWND chooser = WaitForChooser(app);
    ASSERT_NE(chooser, nullptr);
    PressButton(chooser, IDCANCEL);
    // Cancelling changes no text that could be waited for. The end of the command is recognised by
    // the chooser being gone and the main dialog taking input again; only then do unchanged boxes
    // mean anything.
    ASSERT_TRUE(
        gui::WaitUntil([&] { return !IsWindow(chooser) && IsWindowEnabled(app.Dialog()); }));
    EXPECT_EQ(app.Text(IDC_SOURCE_PATH), L"C:\\a.txt");
    EXPECT_EQ(app.Text(IDC_OUTPUT_PATH), L"C:\\out\\");
}

// Selects the tree's root item, or the child of it named `name`.
bool SelectInTree(HWND tree, const std::wstring& name) {
    // A tree without a root yet gives false rather than a failure, so the caller can simply poll
    // this function until the browser has filled its tree.
    auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    if (root == nullptr) return false;
    if (name.empty()) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
        return true;
    }
    // The folder browser adds subfolders when their parent is expanded, so without this the loop
    // could find no children.
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    const auto selected = root;
    // Walks only the direct children of the root: TVGN_CHILD gives the first, TVGN_NEXT each
    // following sibling, and null ends the loop.
    for (auto item = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(selected)));
         item != nullptr; item = reinterpret_cast<HTREEITEM>(SendMessageW(
                              tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        wchar_t text[MAX_PATH] = {};
        TVITEMW data{};
        data.mask = TVIF_TEXT;
        data.hItem = item;
        data.pszText = text;
        data.cchTextMax = MAX_PATH;
        // The tree writes the label into the local buffer through the pointer in data. The system
        // does not carry that pointer across processes, so the tree must belong to the test's own
        // process.
        SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
        if (name == text) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            return true;
        }
    }
    // Not found may just mean not listed yet; a later call expands and searches again.
    return false;
}

// When m_bCancel is set, the pick is ignored and nothing is selected in the tree.
struct BrowserCase {
    const char* m_szName;
    std::wstring m_strPick;  // subfolder to choose; empty: the root itself
    bool m_bCancel;
};

void PrintTo(const BrowserCase& test, std::ostream* out) {
    *out << test.m_szName;
}

class FolderBrowser : public testing::TestWithParam<BrowserCase> {};

TEST_P(FolderBrowser, StartsAtTheOutputFolderAndFillsItWithOneBackslash) {
    const BrowserCase& test = GetParam();
    quillan::testing::TempFolder folder;
    std::filesystem::create_directory(folder.Path() / L"out");
    RunningApp app;
    app.SetText(IDC_SOURCE_PATH, L"C:\\a.txt");
    // This text decides where the browser starts. The subfolder case relies on it: out is looked
    // up directly below the tree's root, so the root has to be this folder.
    app.SetText(IDC_OUTPUT_PATH, folder.Prefix());
    app.Click(IDC_BROWSE_OUTPUT);
    HWND browser = WaitForChooser(app);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(gui::WindowText(browser).empty(), false);
    HWND tree = nullptr;
    // The tree is polled for because the browser's window can be visible before its controls
    // exist.
    ASSERT_TRUE(
        gui::WaitUntil([&] { return (tree = FindChild(browser, WC_TREEVIEWW)) != nullptr; }));
    const std::wstring title = L"请选择文件路径：";
    EXPECT_TRUE(gui::WaitUntil([&] {
        // The title is a static text among the browser's direct children, so its siblings are
        // walked one by one, not the window's caption.
        for (HWND child = GetWindow(browser, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (gui::WindowText(child) == title) return true;
        }
        return false;
    })) << "the browser shows its title";
    if (test.m_bCancel) {
        PressButton(browser, IDCANCEL);
    } else {
        ASSERT_TRUE(gui::WaitUntil([&] { return SelectInTree(tree, test.m_strPick); }));
        PressButton(browser, IDOK);
    }
    ASSERT_TRUE(
        gui::WaitUntil([&] { return !IsWindow(browser) && IsWindowEnabled(app.Dialog()); }));
    // Cancel leaves the prefix as typed. Picking the root also expects the prefix, which already
    // ends with a backslash and must not get a second one. Picking out expects the child path plus
    // one backslash.
    const std::wstring expected =
        test.m_bCancel
            ? folder.Prefix()
            : (test.m_strPick.empty() ? folder.Prefix() : folder.Child(test.m_strPick) + L"\\");
    EXPECT_EQ(app.Text(IDC_OUTPUT_PATH), expected);
    EXPECT_EQ(app.Text(IDC_SOURCE_PATH), L"C:\\a.txt");
}

INSTANTIATE_TEST_SUITE_P(EveryChoice, FolderBrowser,
                         testing::Values(BrowserCase{"Subfolder", L"out", false},
                                         BrowserCase{"Root", L"", false},
                                         BrowserCase{"Cancel", L"", true}),
                         [](const testing::TestParamInfo<BrowserCase>& info) {
                             return info.param.m_szName;
                         });

}  // namespace
