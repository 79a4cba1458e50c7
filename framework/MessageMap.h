// A static table per class that pairs a window message, or a control id with
// its notification code, with a member handler. Each class's table names the
// table of its base, which is searched next.
#pragma once

#include <windows.h>
// After windows.h: HDROP
#include <shellapi.h>

#include <span>

namespace framework {

template <class Target>
struct MessageMapEntry {
    using Thunk = LRESULT (*)(Target& target, WPARAM wParam, LPARAM lParam);

    UINT m_nMessage;
    UINT m_nCode;  // WM_COMMAND only: the notification code
    UINT m_nId;    // WM_COMMAND only: the control or command id
    Thunk m_pfnHandler;
};

template <class Target>
struct MessageMap {
    const MessageMap* m_pBaseMap;
    std::span<const MessageMapEntry<Target>> m_entries;

    // The first entry for the message along the chain of tables, or null.
    const MessageMapEntry<Target>* Find(UINT message, WPARAM wParam) const {
        for (const MessageMap* map = this; map != nullptr; map = map->m_pBaseMap) {
            for (const auto& entry : map->m_entries) {
                if (entry.m_nMessage != message) continue;
                if (message != WM_COMMAND ||
                    (entry.m_nId == LOWORD(wParam) && entry.m_nCode == HIWORD(wParam))) {
                    return &entry;
                }
            }
        }
        return nullptr;
    }
};

// Turns a member handler into the table's common calling form. The handler
// shapes are those the messages in our tables need.
template <auto Handler>
struct HandlerThunk;

template <class T, void (T::*Handler)()>
struct HandlerThunk<Handler> {
    template <class Target>
    static LRESULT Call(Target& target, WPARAM, LPARAM) {
        (static_cast<T&>(target).*Handler)();
        return 0;
    }
};

template <class T, void (T::*Handler)(UINT, LPARAM)>
struct HandlerThunk<Handler> {
    template <class Target>
    static LRESULT Call(Target& target, WPARAM wParam, LPARAM lParam) {
        (static_cast<T&>(target).*Handler)(static_cast<UINT>(wParam), lParam);
        return 0;
    }
};

template <class T, HICON (T::*Handler)()>
struct HandlerThunk<Handler> {
    template <class Target>
    static LRESULT Call(Target& target, WPARAM, LPARAM) {
        return reinterpret_cast<LRESULT>((static_cast<T&>(target).*Handler)());
    }
};

template <class T, void (T::*Handler)(HDROP)>
struct HandlerThunk<Handler> {
    template <class Target>
    static LRESULT Call(Target& target, WPARAM wParam, LPARAM) {
        (static_cast<T&>(target).*Handler)(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
};

template <class T, LRESULT (T::*Handler)(WPARAM, LPARAM)>
struct HandlerThunk<Handler> {
    template <class Target>
    static LRESULT Call(Target& target, WPARAM wParam, LPARAM lParam) {
        return (static_cast<T&>(target).*Handler)(wParam, lParam);
    }
};

// Entry for a message, handled by `Handler` of a class derived from Target.
template <class Target, UINT Message, auto Handler>
constexpr MessageMapEntry<Target> OnMessage() {
    return {Message, 0, 0, &HandlerThunk<Handler>::template Call<Target>};
}

// Entry for WM_COMMAND with the notification `Code` from control or command `Id`.
template <class Target, UINT Code, UINT Id, auto Handler>
constexpr MessageMapEntry<Target> OnCommand() {
    return {WM_COMMAND, Code, Id, &HandlerThunk<Handler>::template Call<Target>};
}

}  // namespace framework
