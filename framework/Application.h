// The application object: one per process, constructed before the entry point
// runs. It keeps the values derived from the program file, starts the program
// through InitInstance and answers commands that no window handles.
#pragma once

#include <windows.h>

#include <string>

#include "MessageMap.h"

namespace framework {

class CDialog;

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // The process's application object, or null before it is constructed.
    static CWinApp* Current();

    // The framework's part of process start and end: the error mode, the
    // application values, InitInstance. Returns the process exit status.
    int Run();

    const std::wstring& AppName() const { return m_strAppName; }
    const std::wstring& HelpFilePath() const { return m_strHelpPath; }
    const std::wstring& RegistryKey() const { return m_strRegistryKey; }

    // The main window while it exists; set by InitInstance, cleared by the
    // window when it goes away.
    CDialog* m_pMainWnd = nullptr;

    // A command that no window's table names. Returns whether it was handled.
    bool RouteCommand(UINT code, UINT id);

    // The help number of the framework message box now up, 0 when none is.
    DWORD m_dwPromptContext = 0;

    // F1: asks the help engine for the topic of the window with the focus.
    void OnHelp();

protected:
    virtual BOOL InitInstance();
    virtual const MessageMap<CWinApp>& GetMessageMap() const;

    // Records the name under which settings would be kept; none are kept.
    void SetRegistryKey(const wchar_t* key);

private:
    std::wstring m_strAppName;
    std::wstring m_strHelpPath;
    std::wstring m_strRegistryKey;
    std::wstring m_strProfileName;
};

}  // namespace framework
