// Moving text and choices in and out of controls, for the readers' window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

inline std::wstring TextOfWindow(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

inline void SetTextOfWindow(HWND window, const std::wstring& text) {
    SetWindowTextW(window, text.c_str());
}

// The item chosen in a drop-down list, 0 when none is.
inline int ChosenItem(HWND list) {
    const LRESULT chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
    return chosen == CB_ERR ? 0 : static_cast<int>(chosen);
}

inline void ChooseItem(HWND list, int item) {
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

// A box's whole number; nothing for text that is not one, or out of range,
// for the model to refuse.
inline std::int32_t NumberOfWindow(HWND box) {
    const std::wstring text = TextOfWindow(box);
    if (text.empty() || text.size() > 10) return 0;
    std::int64_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + (c - L'0');
    }
    return value > INT32_MAX ? 0 : static_cast<std::int32_t>(value);
}

inline bool IsTicked(HWND box) {
    return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

inline void SetTicked(HWND box, bool ticked) {
    SendMessageW(box, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace ui
