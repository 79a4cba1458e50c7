/*
 * Runs a modal dialog on a second thread, finds its window among that thread's windows, and drives
 * it from the caller's thread. Actions and reads go through SendMessageW or calls like it, which
 * return once the window's thread has handled them, so a read after an action sees what that
 * action did at once. What the window finishes later has to be waited for with WaitUntil. Only the
 * closing message is posted, and the destructor then joins the thread.
 */
#include "BooksDriver.h"

// After windows.h.
#include <commctrl.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>

#include "resource.h"

namespace books {

namespace {

// Gives the thread's first visible top-level window of class #32770, the system's dialog class, or
// null. A dialog that is created but not yet shown is passed over, so callers can poll this until
// it appears.
HWND DialogOfThread(DWORD thread) {
    HWND found = nullptr;
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM result) {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(result) = window;
            // FALSE ends the enumeration, so a later dialog cannot replace the one found.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace

// The condition is tested before the first sleep, so one that already holds costs no wait. The
// limit is looked at only between tests and does not interrupt a condition that blocks.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        Sleep(20);
    }
    return true;
}

RunningWindow::RunningWindow(BooksPlaces places)
    : m_window(std::make_unique<CBooksWnd>(std::move(places))) {
    std::atomic<DWORD> thread{0};
    // DoModal creates the window on the thread that calls it, so the message loop runs there too.
    // The id is stored first because DoModal does not return while the dialog is open; 0 means the
    // thread has not got that far.
    m_thread = std::thread([this, &thread] {
        thread.store(GetCurrentThreadId());
        m_window->DoModal();
    });
    WaitUntil([&] { return thread.load() != 0 && DialogOfThread(thread.load()) != nullptr; });
    m_hWnd = DialogOfThread(thread.load());
}

RunningWindow::~RunningWindow() {
    if (m_hWnd != nullptr) PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    // The thread uses m_window until DoModal returns, so it is joined before the members are
    // destroyed; destroying a joinable std::thread would also end the program.
    if (m_thread.joinable()) m_thread.join();
}

std::wstring RunningWindow::Text(int id) const {
    HWND item = Item(id);
    // GetWindowTextW counts the closing null in the size it is given but not in its result: a text
    // of 5 characters needs a buffer of 6, and the resize to 5 drops the null again.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return text;
}

void RunningWindow::Drop(const std::vector<std::wstring>& paths) const {
    std::wstring names;
    // Each path ends in a null and one more null ends the list: paths a and b become a, null, b,
    // null, null.
    for (const std::wstring& path : paths) names += path + L'\0';
    names += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    // GHND gives zeroed memory, so the fields of DROPFILES that are not set below stay 0.
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    // The window finishes with the drop, which frees the block.
    SendMessageW(m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

// Sends the parent the notice a clicked button would send. The button itself receives nothing, so
// a check box keeps its state and a disabled button does not block the click.
void RunningWindow::Click(int id) const {
    SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Item(id)));
}

void RunningWindow::Choose(int list, int item) const {
    // CB_SETCURSEL changes the selection without a notice to the parent, so CBN_SELCHANGE is sent
    // by hand after it. Items count from 0.
    SendMessageW(Item(list), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(list)));
}

void RunningWindow::Type(int box, const std::wstring& text) const {
    // Setting an edit box's text tells its parent, as typing does.
    SendMessageW(Item(box), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void RunningWindow::Tick(int box, bool ticked) const {
    // BM_SETCHECK tells the parent nothing, and the state is set before the click so that a
    // handler reading the box finds the new one.
    SendMessageW(Item(box), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    Click(box);
}

int RunningWindow::ChapterRows() const {
    return static_cast<int>(SendMessageW(Item(IDC_CHAPTERS), LVM_GETITEMCOUNT, 0, 0));
}

std::wstring RunningWindow::ChapterTitle(int row) const {
    wchar_t title[512] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = title;
    // The size includes the closing null, so a title longer than 511 characters comes back cut.
    item.cchTextMax = 512;
    SendMessageW(Item(IDC_CHAPTERS), LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&item));
    return title;
}

bool RunningWindow::ChapterTicked(int row) const {
    const LRESULT state = SendMessageW(Item(IDC_CHAPTERS), LVM_GETITEMSTATE,
                                       static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK);
    // The state image's index sits in bits 12 to 15. A list with check boxes uses image 1 for
    // unticked and 2 for ticked, so a ticked row gives 0x2000.
    return (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

void RunningWindow::ToggleChapter(int row) const {
    HWND list = Item(IDC_CHAPTERS);
    LVITEMW state{};
    // Only the bits named in the mask change, so the row's tick stays as it was until the space
    // key reaches the list.
    state.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    state.state = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(list, WM_KEYUP, VK_SPACE, 0);
}

void RunningWindow::RenameChapter(int row, const std::wstring& title) const {
    HWND list = Item(IDC_CHAPTERS);
    SetForegroundWindow(m_hWnd);
    auto edit =
        reinterpret_cast<HWND>(SendMessageW(list, LVM_EDITLABELW, static_cast<WPARAM>(row), 0));
    // The list returns the edit box it opened for the label, or null if editing did not begin; the
    // title is then left as it was.
    if (edit == nullptr) return;
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
}

bool RunningWindow::WaitUntilIdle() const {
    return WaitUntil([this] { return !m_window->Busy(); });
}

int RunningWindow::Progress() const {
    return static_cast<int>(SendMessageW(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
}

}  // namespace books
