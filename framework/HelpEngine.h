// The system's help engine, behind a seam so that a test can stand in for it
// and see which topic F1 asks for.
#pragma once

#include <windows.h>

namespace framework {

// Help topics: a dialog's is this plus its template id; while a framework
// message box is up, it is this plus the box's help number.
inline constexpr DWORD kDialogHelpBase = 0x20000;
inline constexpr DWORD kPromptHelpBase = 0x30000;

using HelpEngine = BOOL(WINAPI*)(HWND window, LPCWSTR helpFile, UINT command, ULONG_PTR data);

// WinHelpW, unless a test put another engine in place.
HelpEngine ActiveHelpEngine();

class ScopedHelpEngine {
public:
    explicit ScopedHelpEngine(HelpEngine replacement);
    ~ScopedHelpEngine();
    ScopedHelpEngine(const ScopedHelpEngine&) = delete;
    ScopedHelpEngine& operator=(const ScopedHelpEngine&) = delete;

private:
    HelpEngine m_previous;
};

}  // namespace framework
