/*
 * Routes window messages and control notifications through one table to the window's handlers, and
 * holds those for opening, closing, adding books, browsing and the shell. OnInitDialog fills the
 * controls, loads the settings into m_books and the controls, and then adds the books given at the
 * start. OnClose and OnDestroy stop both workers, and OnDestroy saves the settings. In between,
 * handlers change the model or a control and then have the view shown again, while failures of the
 * shell go to the report box.
 */
#include "BooksWindow.h"

#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include "ControlText.h"
#include "FrameworkIds.h"
#include "ShellActions.h"
#include "Translation.h"
#include "resource.h"

using framework::OnCommand;
using framework::OnMessage;
using quillan::Format;
using quillan::Translate;
namespace model = quillan::model;

// The notification code has to suit the kind of control: EN_CHANGE for edit boxes, CBN_SELCHANGE
// for drop-down lists, BN_CLICKED for buttons and ticks. Most choices share OnChoiceChanged; the
// format and the cut have handlers of their own. A new control does nothing until it has an entry
// here.
const framework::MessageMapEntry<framework::CDialog> CBooksWnd::s_messageEntries[] = {
    OnMessage<CDialog, WM_DROPFILES, &CBooksWnd::OnDropFiles>(),
    OnMessage<CDialog, WM_SIZE, &CBooksWnd::OnSize>(),
    OnMessage<CDialog, WM_GETMINMAXINFO, &CBooksWnd::OnGetMinMaxInfo>(),
    OnMessage<CDialog, WM_DPICHANGED, &CBooksWnd::OnDpiChanged>(),
    OnMessage<CDialog, WM_BOOKS_RELAYOUT, &CBooksWnd::OnRelayout>(),
    OnMessage<CDialog, WM_NOTIFY, &CBooksWnd::OnNotify>(),
    OnMessage<CDialog, WM_BOOKS_SURVEYED, &CBooksWnd::OnSurveyed>(),
    OnMessage<CDialog, WM_BOOKS_PROGRESS, &CBooksWnd::OnProgress>(),
    OnMessage<CDialog, WM_BOOKS_RUN_ENDED, &CBooksWnd::OnRunEnded>(),
    OnMessage<CDialog, WM_BOOKS_CLEANING_PREVIEWED, &CBooksWnd::OnCleaningPreviewed>(),
    OnMessage<CDialog, WM_CLOSE, &CBooksWnd::OnClose>(),
    OnMessage<CDialog, WM_DESTROY, &CBooksWnd::OnDestroy>(),
    OnCommand<CDialog, BN_CLICKED, IDC_ADD_BOOKS, &CBooksWnd::OnAddBooks>(),
    OnCommand<CDialog, BN_CLICKED, IDC_REMOVE_BOOK, &CBooksWnd::OnRemoveBook>(),
    OnCommand<CDialog, LBN_SELCHANGE, IDC_BOOKS, &CBooksWnd::OnBookSelected>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_ENCODING, &CBooksWnd::OnEncodingChosen>(),
    OnCommand<CDialog, BN_CLICKED, IDC_APPLY_HEADING, &CBooksWnd::OnApplyHeading>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_FORMAT, &CBooksWnd::OnFormatChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_TXT_CUT, &CBooksWnd::OnCutChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_TXT_VALUE, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_TXT_PLACE, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_TXT_NAMES, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_TXT_TO, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_EPUB_BOOKS, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_EPUB_CHAPTERS, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_EPUB_TITLE, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_EPUB_AUTHOR, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_EPUB_LANGUAGE, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_EPUB_COVER, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_OUTPUT_FOLDER, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, CBN_SELCHANGE, IDC_CONVERT, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_URLS, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_ADS, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_TITLES, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_BLANKS, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_INDENT, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_SPACES, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CLEAN_UNWRAP, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, EN_CHANGE, IDC_REMOVE, &CBooksWnd::OnChoiceChanged>(),
    OnCommand<CDialog, BN_CLICKED, IDC_PREVIEW_CLEANING, &CBooksWnd::OnPreviewCleaning>(),
    OnCommand<CDialog, BN_CLICKED, IDC_OWN_CHOICES, &CBooksWnd::OnOwnChoices>(),
    OnCommand<CDialog, BN_CLICKED, IDC_BROWSE_COVER, &CBooksWnd::OnBrowseCover>(),
    OnCommand<CDialog, BN_CLICKED, IDC_BROWSE_FOLDER, &CBooksWnd::OnBrowseFolder>(),
    OnCommand<CDialog, BN_CLICKED, IDC_START, &CBooksWnd::OnStart>(),
    OnCommand<CDialog, BN_CLICKED, IDC_CANCEL, &CBooksWnd::OnStop>(),
    OnCommand<CDialog, BN_CLICKED, IDC_OPEN_FOLDER, &CBooksWnd::OnOpenFolder>(),
    OnCommand<CDialog, BN_CLICKED, IDC_DEFAULTS, &CBooksWnd::OnDefaults>(),
    OnCommand<CDialog, BN_CLICKED, IDC_HELP_GUIDE, &CBooksWnd::OnHelpGuide>(),
    OnCommand<CDialog, 0, ID_HELP, &CBooksWnd::OnHelpGuide>(),
    OnCommand<CDialog, BN_CLICKED, IDC_SEND_TO, &CBooksWnd::OnSendTo>(),
};

// Chained to the base's map, so that messages without an entry here can still be handled there.
const framework::MessageMap<framework::CDialog> CBooksWnd::s_messageMap{&CDialog::s_messageMap,
                                                                        s_messageEntries};

CBooksWnd::CBooksWnd(BooksPlaces places) : CDialog(IDD_BOOKS_WINDOW), m_places(std::move(places)) {}

const framework::MessageMap<framework::CDialog>& CBooksWnd::GetMessageMap() const {
    return s_messageMap;
}

// The order matters: the lists need their items before ShowChoices can select among them, and the
// settings go into the model before the first books are added.
BOOL CBooksWnd::OnInitDialog() {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    for (const WPARAM size : {ICON_BIG, ICON_SMALL}) {
        const int side = GetSystemMetrics(size == ICON_BIG ? SM_CXICON : SM_CXSMICON);
        // The title bar and the task switcher use different sizes, so each is loaded at its own.
        // LR_SHARED leaves the icons to the system, and they must not be destroyed here.
        SendMessageW(m_hWnd, WM_SETICON, size,
                     reinterpret_cast<LPARAM>(LoadImageW(module, MAKEINTRESOURCEW(IDR_BOOKS),
                                                         IMAGE_ICON, side, side, LR_SHARED)));
    }
    SetTexts();
    SetChoiceItems();
    UseChineseFontUnderWine();
    SetUpChapterList();
    const model::Settings settings = model::LoadSettings(m_places.settingsFolder);
    m_books.ApplyToAll(settings.choices);
    m_openFolder = settings.openFolder;
    ShowChoices(settings.choices);
    // The range is in thousandths, the unit of m_progress.
    SendMessageW(GetDlgItem(IDC_PROGRESS), PBM_SETRANGE32, 0, 1000);
    ui::SetTicked(GetDlgItem(IDC_SEND_TO), ui::HasSendToEntry());
    SetRunning(false);
    // There is no folder to open yet: m_lastFolder is empty until a run has set it.
    EnableWindow(GetDlgItem(IDC_OPEN_FOLDER), FALSE);
    // The saved size of the window is not kept: it opens at its template's.
    Layout();
    AddBooks(m_places.books);
    ShowSelectedBook();
    // TRUE lets the dialog manager set the first focus.
    return TRUE;
}

// Enter: the default button, Start.
void CBooksWnd::OnOK() {
    OnStart();
}

// Escape stops a run; with none, it closes the window, as the close box does.
void CBooksWnd::OnCancel() {
    // Only a run holds the window open; a survey under way does not, as OnClose stops it.
    if (m_run.Running()) {
        OnStop();
        return;
    }
    OnClose();
}

void CBooksWnd::OnClose() {
    // Stop sets the flag and then joins, so closing waits until the work notices it. The workers
    // must post their messages to this window and not send them: a sent message would wait for
    // this thread while this thread waits for the worker.
    m_run.Stop();
    m_survey.Stop();
    EndDialog(m_hWnd, IDCANCEL);
}

void CBooksWnd::OnDestroy(UINT, LPARAM) {
    // This covers a window destroyed without OnClose; after OnClose there is no thread left to
    // join and the calls return at once. The workers have to end here, since members are destroyed
    // last to first and the result slots would go before m_run and m_survey.
    m_run.Stop();
    m_survey.Stop();
    SaveSettings();
    Default();
}

void CBooksWnd::SaveSettings() const {
    model::Settings settings;
    // Only the shared choices are kept; those made for a single book end with the window.
    settings.choices = m_books.SharedChoices();
    settings.openFolder = m_openFolder;
    // Settings that cannot be kept are the defaults at the next start.
    (void)model::SaveSettings(m_places.settingsFolder, settings);
}

void CBooksWnd::OnDropFiles(HDROP drop) {
    AddBooks(ui::DroppedFiles(drop));
    ShowSelectedBook();
}

void CBooksWnd::OnAddBooks() {
    const std::vector<std::wstring> chosen = ui::ChooseBooks(m_hWnd, m_openFolder);
    // An empty answer leaves the remembered folder and the list as they were.
    if (chosen.empty()) return;
    // The next file dialog starts from the folder of the first book chosen, and SaveSettings keeps
    // it for the next start.
    m_openFolder = ui::FolderOfPath(chosen.front());
    AddBooks(chosen);
    ShowSelectedBook();
}

void CBooksWnd::OnBrowseCover() {
    if (const auto cover = ui::ChooseCover(m_hWnd)) {
        // Setting the text of a single-line edit box raises EN_CHANGE, so the new path reaches
        // OnChoiceChanged through the table just as typing does. The same holds for the output
        // folder below.
        SetWindowTextW(GetDlgItem(IDC_EPUB_COVER), cover->c_str());
    }
}

void CBooksWnd::OnBrowseFolder() {
    if (const auto folder = ui::ChooseFolder(m_hWnd)) {
        SetWindowTextW(GetDlgItem(IDC_OUTPUT_FOLDER), folder->c_str());
    }
}

// Resets the choices for all books, in the model first and then in the controls, and makes the
// command line anew. The remembered folder for opening books stays.
void CBooksWnd::OnDefaults() {
    const model::ReaderChoices defaults = model::DefaultSettings().choices;
    m_books.ApplyToAll(defaults);
    ui::SetTicked(GetDlgItem(IDC_OWN_CHOICES), false);
    ShowChoices(defaults);
    ShowCommand();
}

void CBooksWnd::OnOpenFolder() {
    if (m_lastFolder.empty()) return;
    // OpenInShell gives a value only on failure, an error code that SystemErrorText puts into
    // words. The numbered places in the text let a translation put the path and the reason in
    // another order.
    if (const auto failure = ui::OpenInShell(m_hWnd, m_lastFolder)) {
        SetWindowTextW(GetDlgItem(IDC_REPORT),
                       Format(Translate("{1} could not be opened: {2}"),
                              {m_lastFolder, quillan::SystemErrorText(static_cast<int>(*failure))})
                           .c_str());
    }
}

void CBooksWnd::OnHelpGuide() {
    if (const auto failure = ui::OpenInShell(m_hWnd, m_places.guide)) {
        SetWindowTextW(
            GetDlgItem(IDC_REPORT),
            Format(Translate("The guide {1} could not be opened: {2}"),
                   {m_places.guide, quillan::SystemErrorText(static_cast<int>(*failure))})
                .c_str());
    }
}

void CBooksWnd::OnSendTo() {
    // The tick already shows what the user wants when the click arrives, so it decides between
    // adding and removing.
    const bool wanted = ui::IsTicked(GetDlgItem(IDC_SEND_TO));
    const std::optional<std::wstring> failure =
        wanted ? ui::AddSendToEntry(ui::ProgramPath(), Translate("Quillan Books"))
               : ui::RemoveSendToEntry();
    if (failure) {
        SetWindowTextW(
            GetDlgItem(IDC_REPORT),
            Format(Translate("The Send-to entry could not be changed: {1}"), {*failure}).c_str());
    }
    // The tick is set from what is really there, so after a failed change it goes back to the true
    // state.
    ui::SetTicked(GetDlgItem(IDC_SEND_TO), ui::HasSendToEntry());
}
