#include "BooksApp.h"

#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include "BooksWindow.h"
#include "ProgramCatalogue.h"
#include "ShellActions.h"

namespace {

// The paths after the program's own: a drop on the icon, "Open with" and
// Send-to all name the books there.
std::vector<std::wstring> BooksOfCommandLine() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> books;
    for (int index = 1; arguments != nullptr && index < count; ++index)
        books.emplace_back(arguments[index]);
    LocalFree(static_cast<HLOCAL>(arguments));
    return books;
}

}  // namespace

BOOL CBooksApp::InitInstance() {
    quillan::UseUserLanguage();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    const std::wstring folder = ui::FolderOfPath(ui::ProgramPath());
    // In the zip, the command-line tool is in bin\ and the guide beside the window.
    CBooksWnd window(BooksPlaces{ui::ApplicationDataFolder(), folder + L"\\bin\\quillan.exe",
                                 folder + L"\\README.txt", BooksOfCommandLine()});
    m_pMainWnd = &window;
    struct ClearedAtEnd {
        framework::CDialog*& window;
        ~ClearedAtEnd() { window = nullptr; }
    } cleared{m_pMainWnd};
    window.DoModal();
    return FALSE;
}
