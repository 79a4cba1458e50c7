// Filling the source and output boxes: the file chooser, the folder browser
// and a dropped file.
#include <windows.h>
// The other platform headers need windows.h first.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include "PathText.h"
#include "QuillanDlg.h"
#include "ShellOwners.h"
#include "resource.h"

namespace {

using framework::ComPtr;
using framework::ComScope;
using framework::DropHandle;
using framework::ItemIdList;

constexpr DWORD kFileNameBufferSize = 64;

// Explorer-style choosers want a hook procedure once hooking is asked for;
// ours leaves every event to the chooser.
UINT_PTR CALLBACK ChooserHook(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

// The desktop folder's reading of `path`; empty when it names nothing.
ItemIdList ParseFolder(const std::wstring& path) {
    ItemIdList list;
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(desktop.Receive()))) return list;
    std::wstring name = path;  // ParseDisplayName wants a writable text
    if (FAILED(desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr,
                                         reinterpret_cast<PIDLIST_RELATIVE*>(list.Receive()),
                                         nullptr))) {
        *list.Receive() = nullptr;
    }
    return list;
}

}  // namespace

void CQuillanDlg::OnBrowseSource() {
    wchar_t path[MAX_PATH] = {};
    wchar_t name[kFileNameBufferSize] = {};
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = m_hWnd;
    chooser.lpstrFilter = L"Text Files (*.txt)\0*.txt\0";
    chooser.nFilterIndex = 0;
    chooser.lpstrFile = path;
    chooser.nMaxFile = MAX_PATH;
    chooser.lpstrFileTitle = name;
    chooser.nMaxFileTitle = kFileNameBufferSize;
    chooser.Flags = OFN_OVERWRITEPROMPT | OFN_EXPLORER | OFN_ENABLEHOOK;
    chooser.lpfnHook = &ChooserHook;
    chooser.lpstrDefExt = L"txt";
    if (!GetOpenFileNameW(&chooser)) return;
    m_strSourcePath = path;
    // Cut at the last backslash rather than by the length of the name part,
    // whose buffer a long file name overflows.
    m_strOutputDir = ui::FolderOfFile(m_strSourcePath);
    SetDlgItemTextW(m_hWnd, IDC_SOURCE_PATH, m_strSourcePath.c_str());
    SetDlgItemTextW(m_hWnd, IDC_OUTPUT_PATH, m_strOutputDir.c_str());
}

void CQuillanDlg::OnBrowseOutput() {
    m_strOutputDir = GetDlgItemText(IDC_OUTPUT_PATH);
    ComScope com;
    // The browser offers only the folder in the box and those below it.
    const ItemIdList root = ParseFolder(m_strOutputDir);
    BROWSEINFOW browse{};
    browse.hwndOwner = m_hWnd;
    browse.pidlRoot = root.Get();
    browse.lpszTitle = L"请选择文件路径：";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    const ItemIdList chosen(SHBrowseForFolderW(&browse));
    if (chosen.Get() == nullptr) return;
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.Get(), folder)) return;
    m_strOutputDir = ui::WithTrailingBackslash(folder);
    SetDlgItemTextW(m_hWnd, IDC_OUTPUT_PATH, m_strOutputDir.c_str());
}

void CQuillanDlg::OnDropFiles(HDROP hDropInfo) {
    // Only the first item counts; nothing about it is checked here.
    {
        const DropHandle drop(hDropInfo);
        wchar_t path[MAX_PATH] = {};
        DragQueryFileW(drop.Get(), 0, path, MAX_PATH);
        SetDlgItemTextW(m_hWnd, IDC_SOURCE_PATH, path);
    }
    Default();
}
