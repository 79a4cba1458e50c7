// Helper of the end-to-end test, run under Wine beside Quillan.exe: lists the
// message boxes that are open on the desktop, as a user would read them.
// A message box here is a visible top-level dialog window with an empty
// caption and a message text control (id 0xFFFF); each is printed as one
// UTF-8 line:
//   owner=<owner's caption>|caption=<caption>|icon=<shown or none>|text=<text>
// Exits 0 when it printed at least one box, 1 when there is none.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kMessageTextId = 0xFFFF;

std::wstring WindowText(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return text;
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                        length, nullptr, nullptr);
    return bytes;
}

bool IsDialog(HWND window) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, static_cast<int>(std::size(className)));
    return std::wstring(className) == L"#32770";
}

// Whether the box shows an icon, as MB_ICONINFORMATION or MB_ICONERROR
// gives it. (Which one cannot be told from here: icon handles belong to
// their process.)
bool ShowsIcon(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageW(child, STM_GETICON, 0, 0) != 0) {
            return true;
        }
    }
    return false;
}

BOOL CALLBACK CollectBox(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || !IsDialog(window) || !WindowText(window).empty()) return TRUE;
    const HWND text = GetDlgItem(window, kMessageTextId);
    if (text == nullptr) return TRUE;
    const HWND owner = GetWindow(window, GW_OWNER);
    const std::string line = "owner=" + Utf8(owner ? WindowText(owner) : L"") +
                             "|caption=" + Utf8(WindowText(window)) +
                             "|icon=" + (ShowsIcon(window) ? "shown" : "none") +
                             "|text=" + Utf8(WindowText(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    ++*reinterpret_cast<int*>(found);
    return TRUE;
}

}  // namespace

int wmain() {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone
    int found = 0;
    EnumWindows(CollectBox, reinterpret_cast<LPARAM>(&found));
    std::fflush(stdout);
    return found > 0 ? 0 : 1;
}
