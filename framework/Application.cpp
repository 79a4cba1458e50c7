#include "Application.h"

#include "Dialog.h"
#include "FailureReport.h"
#include "FrameworkIds.h"
#include "HelpEngine.h"

namespace framework {

namespace {

CWinApp* g_app = nullptr;
HelpEngine g_helpEngine = nullptr;

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// Where the extension of the path's file name starts: its last dot, or the
// path's end when the name has none.
std::size_t ExtensionStart(const std::wstring& path, std::size_t nameStart) {
    const std::size_t dot = path.find_last_of(L'.');
    return (dot == std::wstring::npos || dot < nameStart) ? path.size() : dot;
}

// The file name without directory and extension.
std::wstring NameOfProgram(const std::wstring& path) {
    const std::size_t start = path.find_last_of(L"\\/") + 1;
    return path.substr(start, ExtensionStart(path, start) - start);
}

std::wstring WithExtension(const std::wstring& path, const wchar_t* extension) {
    const std::size_t start = path.find_last_of(L"\\/") + 1;
    return path.substr(0, ExtensionStart(path, start)) + extension;
}

// Our dialog that holds the window, or that owns it through any number of
// other windows (a message box, for instance).
CDialog* DialogAround(HWND window) {
    for (HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr; top != nullptr;
         top = GetWindow(top, GW_OWNER)) {
        if (CDialog* dialog = CDialog::FromHandle(top)) return dialog;
    }
    return nullptr;
}

// The application's own map is empty; a program's class adds entries.
const MessageMap<CWinApp> s_baseAppMap{nullptr, {}};

}  // namespace

HelpEngine ActiveHelpEngine() {
    return g_helpEngine ? g_helpEngine : &WinHelpW;
}

ScopedHelpEngine::ScopedHelpEngine(HelpEngine replacement) : m_previous(g_helpEngine) {
    g_helpEngine = replacement;
}

ScopedHelpEngine::~ScopedHelpEngine() {
    g_helpEngine = m_previous;
}

CWinApp::CWinApp() {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

CWinApp* CWinApp::Current() {
    return g_app;
}

int CWinApp::Run() {
    // Keep every flag already set; a drive without a medium then fails the
    // file call instead of asking the user.
    SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const std::wstring path = ProgramPath();
    m_strAppName = NameOfProgram(path);
    m_strHelpPath = WithExtension(path, L".HLP");
    // The program has no message loop of its own: InitInstance runs the main
    // dialog to its end, and its answer makes no difference.
    InitInstance();
    return 0;
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

const MessageMap<CWinApp>& CWinApp::GetMessageMap() const {
    return s_baseAppMap;
}

void CWinApp::SetRegistryKey(const wchar_t* key) {
    m_strRegistryKey = key;
    m_strProfileName = m_strAppName;
}

bool CWinApp::RouteCommand(UINT code, UINT id) {
    const auto* entry = GetMessageMap().Find(WM_COMMAND, MAKEWPARAM(id, code));
    if (entry == nullptr) return false;
    entry->m_pfnHandler(*this, MAKEWPARAM(id, code), 0);
    return true;
}

void CWinApp::OnHelp() {
    DWORD topic = 0;
    if (m_dwPromptContext != 0) {
        // The report that help failed must not ask for help again.
        if (m_dwPromptContext == kPromptHelpBase + IDS_FAILED_TO_LAUNCH_HELP) return;
        topic = m_dwPromptContext;
    } else if (CDialog* dialog = DialogAround(GetFocus())) {
        topic = kDialogHelpBase + dialog->GetTemplateId();
    } else {
        return;
    }
    HWND top = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const BOOL taken = ActiveHelpEngine()(top, m_strHelpPath.c_str(), HELP_CONTEXT, topic);
    SetCursor(previous);
    if (!taken) {
        FrameworkMessageBox(LoadResourceString(IDS_FAILED_TO_LAUNCH_HELP),
                            MB_OK | MB_ICONEXCLAMATION, IDS_FAILED_TO_LAUNCH_HELP);
    }
}

}  // namespace framework
