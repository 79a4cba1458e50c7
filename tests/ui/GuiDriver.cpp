/*
 * Runs the application on a second thread and lets the test's thread watch and operate its
 * windows. RunningApp publishes the thread's id, finds the main dialog by class and caption, and
 * then reaches controls by their ids. Actions that may open a modal window are posted and return
 * at once, so callers follow them with WaitUntil, on which the waiting methods here are built too.
 * Shutdown closes what is left, both after a normal test and when the dialog never opened.
 */
#include "GuiDriver.h"

#include <chrono>
#include <stdexcept>

#include "Dialog.h"

namespace gui {

namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// A lambda without captures can serve as the Windows callback, so the vector travels through the
// LPARAM. Returning TRUE keeps the enumeration going.
std::vector<HWND> ThreadWindows(DWORD threadId) {
    std::vector<HWND> windows;
    EnumThreadWindows(
        threadId,
        [](HWND window, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// EnumChildWindows also descends into children of children.
std::vector<HWND> Children(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM found) {
            reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    return children;
}

// Windows gives this class to standard dialogs and message boxes alike, so callers need a further
// test to tell them apart.
bool IsDialogWindow(HWND window) {
    return ClassName(window) == L"#32770";
}

INPUT KeyInput(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

SeenMessageBox ReadMessageBox(HWND box) {
    SeenMessageBox seen;
    seen.m_hWnd = box;
    seen.m_hOwner = GetWindow(box, GW_OWNER);
    seen.m_strCaption = WindowText(box);
    seen.m_bTopmost = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    for (HWND child : Children(box)) {
        const std::wstring kind = ClassName(child);
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
            // The type bits of a static hold one number, not separate flags, so they are masked
            // out and compared as a whole.
            if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
                seen.m_hIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            } else if (!WindowText(child).empty()) {
                seen.m_strText = WindowText(child);
            }
        } else if (_wcsicmp(kind.c_str(), L"Button") == 0 && IsWindowVisible(child)) {
            seen.m_buttons.push_back(GetDlgCtrlID(child));
        }
    }
    return seen;
}

}  // namespace

// The condition is tested before the deadline, so one that already holds succeeds without
// sleeping.
bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(5);
    }
    return true;
}

void PressKey(WORD key, std::initializer_list<WORD> modifiers) {
    std::vector<INPUT> inputs;
    for (WORD modifier : modifiers) inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(key, false));
    inputs.push_back(KeyInput(key, true));
    // Modifiers are released in reverse order after the key: Alt+F4 gives Alt down, F4 down, F4
    // up, Alt up. One SendInput call keeps other input from slipping in between.
    for (auto it = modifiers.end(); it != modifiers.begin();)
        inputs.push_back(KeyInput(*--it, true));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::wstring WindowText(HWND window) {
    // One more character for the terminator that GetWindowTextW writes; the resize then cuts the
    // text to the count copied. For "500" that is 4, then 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassName(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool HasStyle(HWND window, LONG_PTR style) {
    // All the given bits must be set. WS_CAPTION consists of two bits, and a window with just a
    // border has one of them.
    return (GetWindowLongPtrW(window, GWL_STYLE) & style) == style;
}

RunningApp::RunningApp() {
    m_thread = std::thread([this] {
        m_nThreadId = GetCurrentThreadId();
        // The exit code is stored before m_ended is set, so whoever sees m_ended true can read the
        // code.
        m_nExitCode = m_app.Run();
        m_ended = true;
    });
    // The window searches below need the thread's id, which is never 0 once set.
    WaitUntil([this] { return m_nThreadId != 0; });
    WaitUntil([this] {
        for (HWND window : ThreadWindows(m_nThreadId)) {
            if (IsWindowVisible(window) && IsDialogWindow(window) &&
                WindowText(window) == L"Quillan") {
                m_hDialog = window;
            }
        }
        return m_hDialog != nullptr && Focus() != nullptr;
    });
    if (m_hDialog == nullptr || Focus() == nullptr) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread would terminate the process.
        Shutdown();
        throw std::runtime_error("the main dialog did not open (is DISPLAY set?)");
    }
    // SendInput delivers keys to the foreground window, so PressKey depends on this.
    SetForegroundWindow(m_hDialog);
}

RunningApp::~RunningApp() {
    Shutdown();
}

void RunningApp::Shutdown() {
    // Close from the top down: message boxes and other dialogs first.
    WaitUntil([this] {
        if (m_ended) return true;
        for (HWND window : ThreadWindows(m_nThreadId)) {
            // The owner of a modal box is disabled and gets skipped; it receives WM_CLOSE in a
            // later round, once the box is gone.
            if (IsWindowVisible(window) && IsWindowEnabled(window))
                PostMessageW(window, WM_CLOSE, 0, 0);
        }
        Sleep(50);
        return m_ended.load();
    });
    if (m_ended) {
        m_thread.join();
    } else {
        m_thread.detach();  // a dialog that will not end; the test has failed already
    }
}

HWND RunningApp::Focus() const {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set. It is used because GetFocus sees only the
    // calling thread's windows.
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(m_nThreadId, &info) ? info.hwndFocus : nullptr;
}

std::vector<HWND> RunningApp::OtherWindows() const {
    std::vector<HWND> others;
    for (HWND window : ThreadWindows(m_nThreadId)) {
        if (window != m_hDialog && IsWindowVisible(window)) others.push_back(window);
    }
    return others;
}

void RunningApp::Click(int id) const {
    PostMessageW(Item(id), BM_CLICK, 0, 0);
}

void RunningApp::SetText(int id, const std::wstring& text) const {
    // Sent rather than posted, so the text stays alive until the control has taken it.
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool RunningApp::IsChecked(int id) const {
    return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void RunningApp::FocusOn(int id) const {
    // TRUE says that the first parameter is a window handle and not a direction.
    SendMessageW(m_hDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
}

SeenMessageBox RunningApp::WaitForMessageBox() const {
    HWND box = nullptr;
    WaitUntil([&] {
        for (HWND window : OtherWindows()) {
            // The program's own dialogs, such as the About box, have a CDialog object; a system
            // message box has none.
            if (IsDialogWindow(window) && framework::CDialog::FromHandle(window) == nullptr)
                box = window;
        }
        return box != nullptr;
    });
    // After a time-out the empty result makes the caller's comparisons fail.
    if (box == nullptr) return {};
    return ReadMessageBox(box);
}

void RunningApp::Dismiss(const SeenMessageBox& box) const {
    PostMessageW(GetDlgItem(box.m_hWnd, IDOK), BM_CLICK, 0, 0);
    WaitUntil([&] { return !IsWindow(box.m_hWnd); });
}

bool RunningApp::WaitForEnd() {
    return WaitUntil([this] { return m_ended.load(); });
}

}  // namespace gui
