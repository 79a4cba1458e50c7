// Owners of the shell's and COM's handles: each releases what it holds
// when it goes.
#pragma once

#include <windows.h>
// The other platform headers need windows.h first.
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <utility>

namespace framework {

// An item list from the shell, freed with the task allocator.
class ItemIdList {
public:
    ItemIdList() = default;
    explicit ItemIdList(PIDLIST_ABSOLUTE list) : m_list(list) {}
    ~ItemIdList() { CoTaskMemFree(m_list); }
    ItemIdList(ItemIdList&& other) noexcept : m_list(std::exchange(other.m_list, nullptr)) {}
    ItemIdList(const ItemIdList&) = delete;
    ItemIdList& operator=(const ItemIdList&) = delete;

    PIDLIST_ABSOLUTE Get() const { return m_list; }
    PIDLIST_ABSOLUTE* Receive() { return &m_list; }

private:
    PIDLIST_ABSOLUTE m_list = nullptr;
};

// A COM interface pointer, released when it goes.
template <class Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (m_pointer) m_pointer->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    Interface* operator->() const { return m_pointer; }
    Interface** Receive() { return &m_pointer; }

private:
    Interface* m_pointer = nullptr;
};

// A dropped set of files, finished with when it goes.
class DropHandle {
public:
    explicit DropHandle(HDROP drop) : m_drop(drop) {}
    ~DropHandle() { DragFinish(m_drop); }
    DropHandle(const DropHandle&) = delete;
    DropHandle& operator=(const DropHandle&) = delete;

    HDROP Get() const { return m_drop; }

private:
    HDROP m_drop;
};

// The shell's folder browser needs COM on this thread while it runs.
class ComScope {
public:
    ComScope() : m_hr(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT m_hr;
};

}  // namespace framework
