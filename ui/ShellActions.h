// What the readers' window asks of the shell: the file and folder
// choosers, opening a folder or the guide, the user's folders, and the
// Send-to entry of the current user.
#pragma once

#include <windows.h>
// After windows.h: HDROP.
#include <shellapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The books the user picks in the system's file-open dialog, which starts
// in `folder`; none when the user cancels.
std::vector<std::wstring> ChooseBooks(HWND owner, const std::wstring& folder);
// A JPEG or PNG image for an EPUB cover.
std::optional<std::wstring> ChooseCover(HWND owner);
// A folder, by the system's folder browser.
std::optional<std::wstring> ChooseFolder(HWND owner);

// Opens a folder or a document as the shell does by a double-click; the
// system's code when it cannot.
std::optional<DWORD> OpenInShell(HWND owner, const std::wstring& path);

// The user's roaming application data folder.
std::filesystem::path ApplicationDataFolder();
// The full path of the running program, and of its folder.
std::wstring ProgramPath();
std::wstring FolderOfPath(const std::wstring& path);

// The dropped files, with paths of any length.
std::vector<std::wstring> DroppedFiles(HDROP drop);

// The current user's Send-to entry for the program: whether it is there,
// and adding or removing it. A failure gives the system's reason.
bool HasSendToEntry();
std::optional<std::wstring> AddSendToEntry(const std::wstring& program,
                                           const std::wstring& description);
std::optional<std::wstring> RemoveSendToEntry();

}  // namespace ui
