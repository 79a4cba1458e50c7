// A modal dialog made from a dialog template. The object keeps `this` with
// its window and forwards every message through its class's message map;
// whatever escapes a handler is reported there and the dialog carries on.
#pragma once

#include <windows.h>

#include <string>

#include "MessageMap.h"

namespace framework {

class CDialog {
public:
    // `parent` null: the application's main window becomes the owner when
    // the dialog runs, if it has one.
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    virtual ~CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Runs the dialog until it ends; returns the end result, -1 when the
    // window cannot be created.
    INT_PTR DoModal();

    HWND GetSafeHwnd() const { return m_hWnd; }
    UINT GetTemplateId() const { return m_nTemplateId; }

    // The dialog object of a window made by this class, or null.
    static CDialog* FromHandle(HWND window);

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Whether to centre the dialog after its opening: only when its template
    // asks for no position of its own.
    virtual BOOL CheckAutoCenter();
    virtual const MessageMap<CDialog>& GetMessageMap() const;

    // Lets the dialog manager's own processing run for the message being
    // handled, once the handler returns.
    void Default() { m_bDefault = true; }

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    std::wstring GetDlgItemText(int id) const;
    void CenterWindow();

    HWND m_hWnd = nullptr;

    static const MessageMap<CDialog> s_messageMap;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Answer(UINT message, LRESULT result);
    INT_PTR ReportEscapedFailure(UINT message, LPARAM lParam);
    HWND ChooseOwner() const;
    POINT TemplatePosition() const;

    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT HandleHelp(WPARAM wParam, LPARAM lParam);
    LRESULT HandleNcDestroy(WPARAM wParam, LPARAM lParam);
    void HandleOK() { OnOK(); }
    void HandleCancel() { OnCancel(); }

    UINT m_nTemplateId;
    HWND m_hWndParent;
    bool m_bDefault = false;

    static const MessageMapEntry<CDialog> s_messageEntries[];
};

}  // namespace framework
