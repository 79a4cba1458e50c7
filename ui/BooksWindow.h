// The readers' window: the books opened, the chapters of the one selected
// with a preview, the choices of what to make, the equivalent command line,
// and a run on a worker thread with its progress and its report. The window
// only moves text and state between its controls and the model.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "BackgroundWork.h"
#include "BookList.h"
#include "BooksWords.h"
#include "Dialog.h"
#include "GdiFont.h"
#include "Settings.h"

// Window messages that the worker threads post: their results wait in the
// window's slots, so that a message never carries what it owns.
inline constexpr UINT WM_BOOKS_SURVEYED = WM_APP + 1;
inline constexpr UINT WM_BOOKS_PROGRESS = WM_APP + 2;
inline constexpr UINT WM_BOOKS_RUN_ENDED = WM_APP + 3;
// The window's own: lay the controls out again once the system is done.
inline constexpr UINT WM_BOOKS_RELAYOUT = WM_APP + 4;
inline constexpr UINT WM_BOOKS_CLEANING_PREVIEWED = WM_APP + 5;

// Where the window keeps and finds what is not its own.
struct BooksPlaces {
    std::filesystem::path settingsFolder;  // the user's application data folder
    std::wstring tool;                     // quillan.exe, for the command line shown
    std::wstring guide;                    // the reader's guide that help opens
    std::vector<std::wstring> books;       // to open at once: the program's arguments
};

// The conversion `config` asks for, loaded through the model, which keeps
// it; or why it cannot be, in the reader's words.
using ConversionFor = std::optional<quillan::ChineseConversion>;
std::variant<ConversionFor, std::wstring> LoadConversion(
    const std::optional<quillan::ChineseConfig>& config);

class CBooksWnd : public framework::CDialog {
public:
    explicit CBooksWnd(BooksPlaces places);
    ~CBooksWnd() override = default;

    // For a driver of the window: whether a survey or a run is under way.
    bool Busy() const { return m_survey.Running() || m_run.Running(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const framework::MessageMap<CDialog>& GetMessageMap() const override;

    void OnDropFiles(HDROP drop);
    void OnSize(UINT type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSurveyed(WPARAM wParam, LPARAM lParam);
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnRunEnded(WPARAM wParam, LPARAM lParam);
    LRESULT OnCleaningPreviewed(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnDestroy(UINT unused, LPARAM lParam);

    void OnAddBooks();
    void OnRemoveBook();
    void OnBookSelected();
    void OnEncodingChosen();
    void OnApplyHeading();
    void OnChoiceChanged();
    void OnFormatChanged();
    void OnCutChanged();
    void OnOwnChoices();
    void OnBrowseCover();
    void OnBrowseFolder();
    void OnStart();
    void OnStop();
    void OnPreviewCleaning();
    void OnOpenFolder();
    void OnDefaults();
    void OnHelpGuide();
    void OnSendTo();

private:
    struct SurveyDone {
        std::wstring path;
        std::variant<quillan::model::BookSurvey, quillan::model::SurveyFailure, std::wstring>
            result;
    };
    struct BookJob {
        std::wstring path;
        std::wstring folder;
        bool epub = false;
        std::optional<quillan::SplitRequest> request;  // nothing: `refusal` says why
        std::wstring refusal;
        // Loaded on the worker, which the dictionaries' loading would
        // otherwise keep the window waiting for.
        std::optional<quillan::ChineseConfig> conversion;
    };

    // BooksWindowInit.cpp: texts, fonts, lists and choices shown at start.
    void SetTexts();
    void ShowEpubCues(const quillan::model::OpenBook* book);
    void SetChoiceItems();
    void UseChineseFontUnderWine();
    void SetUpChapterList();
    void ShowChoices(const quillan::model::ReaderChoices& choices);
    quillan::model::ReaderChoices ReadChoices() const;
    void ShowPanelOf(quillan::model::OutputKind kind);
    void ShowTxtValue();
    void Layout();

    // BooksWindowBooks.cpp: the list of books and the selected one.
    void AddBooks(const std::vector<std::wstring>& paths);
    void ShowBookList();
    void ShowSelectedBook();
    void ShowEncoding(const quillan::model::OpenBook* book);
    void ResurveySelected();
    void StartSurvey(std::size_t index);
    void FinishSurvey(SurveyDone done);
    void ResurveyConverted();
    void ShowPreview(std::size_t row);
    void ToggleChapter(std::size_t row);
    LRESULT OnChaptersNotify(NMHDR* header);
    quillan::model::OpenBook* SelectedBook();

    // BooksWindowRun.cpp: the command line, the run and its end.
    void ShowCommand();
    std::optional<std::wstring> TocPathFor(std::size_t index, bool write);
    std::vector<BookJob> JobsForRun();
    void SetRunning(bool running);
    void PostProgress(std::uint64_t done, std::uint64_t total);
    void SaveSettings() const;

    BooksPlaces m_places;
    quillan::model::BookList m_books;
    quillan::model::ReaderChoices m_shown;  // the choices the controls show
    std::wstring m_openFolder;
    std::wstring m_lastFolder;  // of the last run's first book
    bool m_bShowing = false;    // the controls are being set, not changed by the user
    ui::GdiFont m_font;
    std::map<std::wstring, std::wstring> m_surveyFailures;  // by path: why it could not be read

    ui::BackgroundWork m_survey;
    ui::BackgroundWork m_run;
    std::mutex m_slotLock;
    std::vector<SurveyDone> m_surveyed;
    std::optional<std::vector<ui::BookRunEnd>> m_runEnd;
    std::optional<std::wstring> m_cleaningPreview;  // the preview's words
    std::atomic<int> m_progress{0};                 // per mille
    std::atomic<bool> m_progressPosted{false};

    static const framework::MessageMapEntry<CDialog> s_messageEntries[];
    static const framework::MessageMap<CDialog> s_messageMap;
};
