// Runs the readers' window on a thread of its own, as the program would, and
// drives it from the test's thread with window messages: a drop of files,
// keys and label edits in the chapter list, clicks, and the texts read back.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BooksWindow.h"

namespace books {

// Polls until `condition` holds; false if it never does within a generous
// limit, which only keeps a broken test from hanging.
bool WaitUntil(const std::function<bool()>& condition);

class RunningWindow {
public:
    explicit RunningWindow(BooksPlaces places);
    ~RunningWindow();
    RunningWindow(const RunningWindow&) = delete;
    RunningWindow& operator=(const RunningWindow&) = delete;

    HWND Window() const { return m_hWnd; }
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    std::wstring Text(int id) const;

    // Drops the files on the window as the shell does: WM_DROPFILES with a
    // block of wide paths.
    void Drop(const std::vector<std::wstring>& paths) const;
    void Click(int id) const;
    void Choose(int list, int item) const;
    void Type(int box, const std::wstring& text) const;
    // Sets a check box as a click would, and tells the window so.
    void Tick(int box, bool ticked) const;

    int ChapterRows() const;
    std::wstring ChapterTitle(int row) const;
    // Whether the row's check box shows a tick.
    bool ChapterTicked(int row) const;
    // Focuses the row and presses the space bar, which ticks or unticks it.
    void ToggleChapter(int row) const;
    // Edits the row's title as F2 does, and presses Enter.
    void RenameChapter(int row, const std::wstring& title) const;

    // Waits until no survey or run is under way.
    bool WaitUntilIdle() const;
    int Progress() const;

private:
    std::unique_ptr<CBooksWnd> m_window;
    std::thread m_thread;
    HWND m_hWnd = nullptr;
};

}  // namespace books
