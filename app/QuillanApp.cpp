#include "QuillanApp.h"

#include <commctrl.h>

#include "FailureReport.h"
#include "FileErrorReport.h"
#include "FrameworkIds.h"
#include "QuillanDlg.h"
#include "TextStream.h"

namespace {

// A stream closed by its destructor cannot pass a failure on; the user sees it here.
void ShowDestructorFailure(const std::wstring& message) {
    framework::FrameworkMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

const framework::MessageMapEntry<framework::CWinApp> CQuillanApp::s_messageEntries[] = {
    framework::OnCommand<CWinApp, 0, ID_HELP, &CWinApp::OnHelp>(),
};

const framework::MessageMap<framework::CWinApp> CQuillanApp::s_messageMap{nullptr,
                                                                          s_messageEntries};

CQuillanApp::CQuillanApp() {
    quillan::SetDestructorFailureReporter(&ShowDestructorFailure);
    framework::SetFailureDescriber(&DescribeFileError);
}

const framework::MessageMap<framework::CWinApp>& CQuillanApp::GetMessageMap() const {
    return s_messageMap;
}

BOOL CQuillanApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    SetRegistryKey(L"Quillan");
    CQuillanDlg dialog;
    m_pMainWnd = &dialog;
    // The main window is the dialog for as long as it lives and no longer,
    // however DoModal ends, its window made or not.
    struct ClearedAtEnd {
        framework::CDialog*& window;
        ~ClearedAtEnd() { window = nullptr; }
    } cleared{m_pMainWnd};
    dialog.DoModal();
    // No message loop follows: the program ends with its dialog.
    return FALSE;
}
