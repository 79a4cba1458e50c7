// Runs Quillan's application in a thread of its own, as the process would,
// and drives its windows from the test's thread with real messages and keys.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "QuillanApp.h"

namespace gui {

// Polls until `condition` holds; false if it never does within a generous
// limit (the limit only keeps a broken test from hanging).
bool WaitUntil(const std::function<bool()>& condition);

// Presses a key, with the modifier keys held, as the keyboard would.
void PressKey(WORD key, std::initializer_list<WORD> modifiers = {});

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);
bool HasStyle(HWND window, LONG_PTR style);

// A message box of the program, as the user sees it.
struct SeenMessageBox {
    HWND m_hWnd = nullptr;
    HWND m_hOwner = nullptr;
    std::wstring m_strText;
    std::wstring m_strCaption;
    HICON m_hIcon = nullptr;
    std::vector<int> m_buttons;  // ids of the visible buttons
    bool m_bTopmost = false;
};

class RunningApp {
public:
    // Starts the application and waits until its main dialog is up and has
    // the keyboard focus.
    RunningApp();
    // Ends whatever is still open.
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    HWND Dialog() const { return m_hDialog; }
    HWND Item(int id) const { return GetDlgItem(m_hDialog, id); }
    DWORD ThreadId() const { return m_nThreadId; }
    const CQuillanApp& App() const { return m_app; }

    HWND Focus() const;
    int FocusId() const { return GetDlgCtrlID(Focus()); }
    // The program's top-level windows that are not the main dialog.
    std::vector<HWND> OtherWindows() const;

    // Clicks a button by message; returns at once, as a click may open a
    // modal window.
    void Click(int id) const;
    void SetText(int id, const std::wstring& text) const;
    std::wstring Text(int id) const { return WindowText(Item(id)); }
    bool IsChecked(int id) const;
    bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    // Moves the focus to a control as the dialog manager does.
    void FocusOn(int id) const;

    // Waits for a message box of the program and reads it.
    SeenMessageBox WaitForMessageBox() const;
    // Presses its OK button and waits until it is gone.
    void Dismiss(const SeenMessageBox& box) const;

    // Waits until the application's start has returned.
    bool WaitForEnd();
    bool HasEnded() const { return m_ended.load(); }
    int ExitCode() const { return m_nExitCode; }

private:
    void Shutdown();

    CQuillanApp m_app;
    std::atomic<DWORD> m_nThreadId{0};
    std::atomic<bool> m_ended{false};
    int m_nExitCode = -1;
    std::thread m_thread;
    HWND m_hDialog = nullptr;
};

}  // namespace gui
