// The system's help engine, behind a seam so that a test can stand in for it
// and see which topic F1 asks for.
#pragma once

#include <windows.h>

namespace framework {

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
