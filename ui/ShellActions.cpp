/*
 * Wraps the shell and common-dialog calls behind functions that take and return standard strings,
 * paths and optionals. No state is kept between calls; the three functions for the Send-to entry
 * meet only in the file path that SendToEntry builds. An empty optional has two meanings: from the
 * cover and folder choosers it means nothing was chosen, but from OpenInShell and from adding or
 * removing the entry it means success.
 */
#include "ShellActions.h"

// After windows.h, which ShellActions.h includes.
#include <commdlg.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "FileSystem.h"
#include "ShellOwners.h"
#include "Translation.h"

namespace ui {

using quillan::Translate;

namespace {

// The filter of a file-open dialog: pairs of a name and patterns, each
// ended by a null, the whole by two.
std::wstring Filter(std::initializer_list<std::pair<std::wstring, std::wstring>> entries) {
    // The text returned ends with one null of its own; the second that the dialog looks for is the
    // terminator that c_str() supplies, so callers must pass c_str() and keep the string alive
    // during the call.
    std::wstring filter;
    for (const auto& [name, patterns] : entries) {
        filter += name;
        filter += L'\0';
        filter += patterns;
        filter += L'\0';
    }
    return filter;
}

// The names in a multiple choice: the folder, then each name; or one path.
std::vector<std::wstring> ChosenPaths(const std::wstring& buffer) {
    std::vector<std::wstring> parts;
    // An empty name, that is a null straight after another, ends the list. "C:\Books", "a.txt" and
    // "b.txt" become three parts and then two paths, "C:\Books\a.txt" and "C:\Books\b.txt".
    for (std::size_t at = 0; at < buffer.size() && buffer[at] != L'\0';) {
        const std::size_t end = buffer.find(L'\0', at);
        parts.push_back(buffer.substr(at, end - at));
        at = end + 1;
    }
    if (parts.size() <= 1) return parts;
    std::wstring folder = parts.front();
    // A drive root such as "C:\" already ends with its backslash.
    if (folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> paths;
    for (std::size_t index = 1; index < parts.size(); ++index)
        paths.push_back(folder + parts[index]);
    return paths;
}

// Gives an empty path when the lookup fails. The text must be freed whether or not the call
// succeeded, and CoTaskMemFree accepts null.
std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR found = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &found))) folder = found;
    CoTaskMemFree(found);
    return folder;
}

std::filesystem::path SendToEntry() {
    return KnownFolder(FOLDERID_SendTo) / L"Quillan Books.lnk";
}

std::wstring HresultText(HRESULT result) {
    return quillan::SystemErrorText(static_cast<std::int32_t>(result));
}

}  // namespace

std::vector<std::wstring> ChooseBooks(HWND owner, const std::wstring& folder) {
    const std::wstring filter = Filter(
        {{Translate("Text books (*.txt)"), L"*.txt"}, {Translate("All files (*.*)"), L"*.*"}});
    // The leading null means no file name is preselected. The size leaves room for many names; a
    // choice that does not fit makes the call fail and gives an empty list, as a cancel does.
    std::wstring buffer(64 * 1024, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY |
                   OFN_LONGNAMES | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&dialog)) return {};
    return ChosenPaths(buffer);
}

std::optional<std::wstring> ChooseCover(HWND owner) {
    const std::wstring filter =
        Filter({{Translate("Images (*.jpg, *.jpeg, *.png)"), L"*.jpg;*.jpeg;*.png"},
                {Translate("All files (*.*)"), L"*.*"}});
    std::wstring buffer(32 * 1024, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameW(&dialog)) return std::nullopt;
    // Built from c_str() to stop at the first null; copying the buffer itself would keep all 32768
    // characters.
    return std::wstring(buffer.c_str());
}

std::optional<std::wstring> ChooseFolder(HWND owner) {
    // Declared before the item list so that it is destroyed after it.
    framework::ComScope com;
    const std::wstring title = Translate("The folder the pieces go to:");
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.lpszTitle = title.c_str();
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    framework::ItemIdList chosen(SHBrowseForFolderW(&browse));
    if (chosen.Get() == nullptr) return std::nullopt;
    std::wstring path(32 * 1024, L'\0');
    // Unlike SHGetPathFromIDListW, this call takes the buffer's size, so the path may be longer
    // than MAX_PATH.
    if (!SHGetPathFromIDListEx(chosen.Get(), path.data(), static_cast<DWORD>(path.size()),
                               GPFIDL_DEFAULT)) {
        return std::nullopt;
    }
    return std::wstring(path.c_str());
}

std::optional<DWORD> OpenInShell(HWND owner, const std::wstring& path) {
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    // The shell shows no error box of its own, so telling the user is left to the caller, who gets
    // the code.
    run.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    run.hwnd = owner;
    run.lpVerb = L"open";
    run.lpFile = path.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&run)) return std::nullopt;
    return GetLastError();
}

std::filesystem::path ApplicationDataFolder() {
    return KnownFolder(FOLDERID_RoamingAppData);
}

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length proves it whole. The buffer grows from 260 to 520, then 1040. A failure
        // returns 0 and so gives an empty text.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Drops the separator, unlike FolderOfFile: "C:\Books\a.txt" gives "C:\Books". A forward slash
// counts too.
std::wstring FolderOfPath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::vector<std::wstring> DroppedFiles(HDROP drop) {
    framework::DropHandle dropped(drop);
    // This index asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<std::wstring> paths;
    for (UINT index = 0; index < count; ++index) {
        // The length reported leaves out the null, which the second call still writes: a path of
        // 10 characters needs 11, and the resize then cuts it back to 10.
        std::wstring path(DragQueryFileW(drop, index, nullptr, 0) + 1, L'\0');
        const UINT length =
            DragQueryFileW(drop, index, path.data(), static_cast<UINT>(path.size()));
        path.resize(length);
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

bool HasSendToEntry() {
    std::error_code ignored;
    // The error_code overload does not throw; a failed check reads as no entry.
    return std::filesystem::exists(SendToEntry(), ignored);
}

std::optional<std::wstring> AddSendToEntry(const std::wstring& program,
                                           const std::wstring& description) {
    // Must outlive both interface pointers below, which are destroyed before it in reverse order
    // of declaration.
    framework::ComScope com;
    framework::ComPtr<IShellLinkW> link;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(link.Receive()));
    if (FAILED(result)) return HresultText(result);
    link->SetPath(program.c_str());
    link->SetDescription(description.c_str());
    link->SetIconLocation(program.c_str(), 0);
    framework::ComPtr<IPersistFile> file;
    // The link object writes itself to disk through this second interface, so its properties are
    // set before the save.
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Receive()));
    if (FAILED(result)) return HresultText(result);
    result = file->Save(SendToEntry().c_str(), TRUE);
    if (FAILED(result)) return HresultText(result);
    return std::nullopt;
}

std::optional<std::wstring> RemoveSendToEntry() {
    std::error_code error;
    // Removing an entry that is not there sets no error and so counts as success.
    std::filesystem::remove(SendToEntry(), error);
    if (error) return quillan::ErrorText(error);
    return std::nullopt;
}

}  // namespace ui
