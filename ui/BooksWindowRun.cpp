// The readers' window's choices turned into the equivalent command line and
// into a run of every book on a worker thread, and the report at its end.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <fstream>

#include "BooksWindow.h"
#include "CommandLineText.h"
#include "ControlText.h"
#include "EngineEvents.h"
#include "Translation.h"
#include "WideText.h"
#include "resource.h"

using quillan::Format;
using quillan::Translate;
namespace model = quillan::model;

namespace {

std::wstring PatternText(const quillan::PatternError& error) {
    return Format(Translate("The heading pattern is not valid: {1}"),
                  {quillan::WideFromUtf8(error.message)});
}

// Gives `request` the converter of `conversion`, loaded once and kept by
// the model; why not, when it cannot be loaded.
std::optional<std::wstring> Convert(quillan::SplitRequest& request,
                                    const std::optional<quillan::ChineseConfig>& conversion) {
    // An error leaves the request as it was and comes back as a text to show. With no conversion
    // asked for, the request is given an empty one, and that is a success.
    auto loaded = LoadConversion(conversion);
    if (auto* why = std::get_if<std::wstring>(&loaded)) return std::move(*why);
    request.m_conversion = std::get<0>(loaded);
    return std::nullopt;
}

}  // namespace

// Used by both the survey and the runs, so that a failure to load reads the same in each. An empty
// ConversionFor means that no conversion is wanted; it is not an error, which always comes as the
// text.
std::variant<ConversionFor, std::wstring> LoadConversion(
    const std::optional<quillan::ChineseConfig>& config) {
    if (!config) return ConversionFor();
    quillan::LoadedConverter loaded = model::ConverterFor(*config);
    if (const auto* failure = std::get_if<quillan::ConverterLoadFailure>(&loaded)) {
        return ui::ConverterFailureText(*failure);
    }
    return ConversionFor(quillan::ChineseConversion{
        *config, std::get<std::shared_ptr<const quillan::ChineseConverter>>(loaded)});
}

// Takes a change from the controls to the books: the controls are read into m_shown, and that goes
// to the selected book if it has choices of its own, otherwise to the shared ones. Does nothing
// while the program itself is filling the controls.
void CBooksWnd::OnChoiceChanged() {
    if (m_bShowing) return;
    // Kept before m_shown is replaced, to tell below whether the conversion is what changed. It
    // alone among these choices affects the surveys, which are costly to repeat.
    const std::optional<quillan::ChineseConfig> conversion = m_shown.conversion;
    m_shown = ReadChoices();
    const std::optional<std::size_t> selected = m_books.Selected();
    if (selected && m_books.At(*selected).ownChoices) {
        m_books.ApplyToSelected(m_shown);
    } else {
        m_books.ApplyToAll(m_shown);
    }
    EnableWindow(GetDlgItem(IDC_EPUB_CHAPTERS), m_shown.epub.wholeBook ? FALSE : TRUE);
    if (m_shown.conversion != conversion) ResurveyConverted();
    ShowCommand();
}

void CBooksWnd::OnFormatChanged() {
    // First, as it brings m_shown up to date, and the panel is chosen by its kind.
    OnChoiceChanged();
    ShowPanelOf(m_shown.kind);
}

void CBooksWnd::OnCutChanged() {
    // The order matters: this stores the number in the box under the cut it was entered for, and
    // only then does ShowTxtValue put the new cut's number in its place. Swapped, the typed number
    // would be lost.
    OnChoiceChanged();
    ShowTxtValue();
}

void CBooksWnd::OnOwnChoices() {
    model::OpenBook* book = SelectedBook();
    if (book == nullptr) {
        // Without a book there is nothing to hold choices, so the tick just made is taken back.
        ui::SetTicked(GetDlgItem(IDC_OWN_CHOICES), false);
        return;
    }
    if (ui::IsTicked(GetDlgItem(IDC_OWN_CHOICES))) {
        // Ticking gives the book what the controls show now, so nothing changes until the user
        // edits it. Unticking drops its own choices and shows the shared ones.
        m_books.ApplyToSelected(ReadChoices());
    } else {
        book->ownChoices.reset();
        ShowChoices(m_books.SharedChoices());
    }
    ShowCommand();
}

// The table of contents of an edited book, kept under the settings folder
// for `--toc=FILE`, so that the command shown can be run as it is.
std::optional<std::wstring> CBooksWnd::TocPathFor(std::size_t index, bool write) {
    const model::OpenBook& book = m_books.At(index);
    // A table of contents matters only if the user changed the chapters and the cut falls at them;
    // otherwise the command does without `--toc`.
    if (!book.edits.Edited() || !model::CutsAtChapters(m_books.ChoicesFor(index))) {
        return std::nullopt;
    }
    const std::filesystem::path folder = m_places.settingsFolder / L"Quillan" / L"chapters";
    // The book's name without its extension gives the file's: "novel.txt" becomes "novel.toc.txt".
    const std::filesystem::path toc =
        folder / (std::filesystem::path(book.source.path).stem().native() + L".toc.txt");
    if (write) {
        std::error_code ignored;  // a file that cannot be written fails the command, which says so
        std::filesystem::create_directories(folder, ignored);
        // Binary mode keeps the line ends as TocText wrote them, and truncation removes what is
        // left of a longer, earlier table.
        std::ofstream file(toc, std::ios::binary | std::ios::trunc);
        file << quillan::TocText(book.edits.Toc());
    }
    return toc.wstring();
}

// Called after changes to the books, their choices and their chapters. A fault in the choices
// takes the place of the command, which is built only from choices that passed the check.
void CBooksWnd::ShowCommand() {
    HWND command = GetDlgItem(IDC_COMMAND);
    const std::optional<std::size_t> selected = m_books.Selected();
    if (!selected) {
        SetWindowTextW(command, L"");
        return;
    }
    const model::ReaderChoices& choices = m_books.ChoicesFor(*selected);
    if (const auto fault = model::FindChoiceFault(choices)) {
        SetWindowTextW(command, ui::ChoiceFaultText(*fault).c_str());
        return;
    }
    // The table of contents is written along with it, so the file named in the command holds the
    // edits as they stand.
    const std::vector<std::wstring> arguments =
        model::CommandArguments(m_books.At(*selected).source, choices, TocPathFor(*selected, true));
    SetWindowTextW(command, model::WindowsCommandLine(m_places.tool, arguments).c_str());
}

// Gathers on the window's thread all that the run needs, so the worker need not read m_books. Each
// book gets a job, even one that cannot be run: it then has a refusal and no request, and the
// report can say why.
std::vector<CBooksWnd::BookJob> CBooksWnd::JobsForRun() {
    std::vector<BookJob> jobs;
    for (std::size_t index = 0; index < m_books.Size(); ++index) {
        const model::OpenBook& book = m_books.At(index);
        const model::ReaderChoices& choices = m_books.ChoicesFor(index);
        BookJob job{book.source.path,
                    model::OutputFolderFor(book.source.path, choices.output),
                    choices.kind == model::OutputKind::Epub,
                    std::nullopt,
                    std::wstring(),
                    choices.conversion};
        if (const auto fault = model::FindChoiceFault(choices)) {
            job.refusal = ui::ChoiceFaultText(*fault);
        } else {
            auto order = model::OrderFor(m_books, index);
            if (const auto* error = std::get_if<quillan::PatternError>(&order)) {
                job.refusal = PatternText(*error);
            } else {
                job.request = std::get<model::BookOrder>(std::move(order)).request;
                // Called for its answer as well as for the file. The request itself gets the
                // headings from memory, as a copy of its own, so chapters edited during the run do
                // not reach it.
                if (TocPathFor(index, true)) {
                    job.request->m_givenHeadings =
                        std::make_shared<const std::vector<quillan::TocEntry>>(book.edits.Toc());
                }
            }
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

void CBooksWnd::SetRunning(bool running) {
    EnableWindow(GetDlgItem(IDC_START), running ? FALSE : TRUE);
    EnableWindow(GetDlgItem(IDC_CANCEL), running ? TRUE : FALSE);
    if (running) SendMessageW(GetDlgItem(IDC_PROGRESS), PBM_SETPOS, 0, 0);
}

void CBooksWnd::OnStart() {
    // The preview of the cleaning uses the same worker, so either keeps the other from starting.
    if (m_run.Running()) return;
    if (m_books.Size() == 0) {
        SetWindowTextW(GetDlgItem(IDC_REPORT), Translate("Open a book first.").c_str());
        return;
    }
    std::vector<BookJob> jobs = JobsForRun();
    SetRunning(true);
    SetWindowTextW(GetDlgItem(IDC_REPORT), Translate("Cutting...").c_str());
    m_run.Start([this, jobs = std::move(jobs)](const std::atomic<bool>& stop) {
        std::vector<ui::BookRunEnd> ends;
        for (std::size_t index = 0; index < jobs.size(); ++index) {
            const BookJob& job = jobs[index];
            // A copy, because the lambda's jobs are constant and Convert has to put the converter
            // into the request.
            std::optional<quillan::SplitRequest> request = job.request;
            // The refusal, if there is one, is taken over as the failure, so a job without a
            // request needs no branch of its own.
            ui::BookRunEnd end{job.path, job.folder, job.epub, std::nullopt, job.refusal, false};
            // Checked before each book: once a stop is asked for, those not begun are still
            // reported, as skipped.
            if (stop.load()) {
                end.skipped = true;
            } else if (request) {
                std::error_code made;
                std::filesystem::create_directories(std::filesystem::path(job.folder), made);
                // A folder that already exists is no error here, so this is set only when there is
                // none to write to.
                if (made) {
                    end.failure = Format(Translate("The folder {1} could not be made: {2}."),
                                         {job.folder, quillan::ErrorText(made)});
                } else if (std::optional<std::wstring> why = Convert(*request, job.conversion)) {
                    end.failure = std::move(*why);
                } else {
                    const std::uint64_t count = jobs.size();
                    const model::WorkWatch watch{
                        [this, index, count](std::uint64_t done, std::uint64_t total) {
                            // Treats the books as equal shares of the bar. In the third of four
                            // books, with 50 of 100 done, this gives 250 of 400, or 625
                            // thousandths. Reports with a total of zero are passed over, as they
                            // would throw the bar back to 0.
                            if (total > 0) PostProgress(index * total + done, count * total);
                        },
                        [&stop] { return stop.load(); }};
                    try {
                        end.report = model::RunHearing(*request, watch);
                    } catch (const quillan::FileError& error) {
                        // Caught for each book by itself, so one that fails does not keep the
                        // following ones from being cut.
                        end.failure = ui::FileErrorText(error);
                    } catch (const std::exception& error) {
                        end.failure = quillan::WideFromUtf8(error.what());
                    }
                }
            }
            ends.push_back(std::move(end));
        }
        {
            const std::lock_guard<std::mutex> lock(m_slotLock);
            // Stored before the message is posted, so OnRunEnded finds it there.
            m_runEnd = std::move(ends);
        }
        PostMessageW(m_hWnd, WM_BOOKS_RUN_ENDED, 0, 0);
    });
}

// The selected book's cleaning, as its choices ask, run on the worker and
// shown in the preview pane before anything is written.
void CBooksWnd::OnPreviewCleaning() {
    // The checks below run from cheap to costly and end with a message before a worker is started,
    // so the buttons change only when there is work to do.
    if (m_run.Running()) return;
    const std::optional<std::size_t> selected = m_books.Selected();
    HWND preview = GetDlgItem(IDC_PREVIEW);
    if (!selected) {
        SetWindowTextW(GetDlgItem(IDC_REPORT), Translate("Open a book first.").c_str());
        return;
    }
    const model::ReaderChoices& choices = m_books.ChoicesFor(*selected);
    if (!choices.cleaning.Any()) {
        SetWindowTextW(preview, Translate("Tick what to clean first.").c_str());
        return;
    }
    if (const auto fault = model::FindChoiceFault(choices)) {
        SetWindowTextW(preview, ui::ChoiceFaultText(*fault).c_str());
        return;
    }
    auto order = model::OrderFor(m_books, *selected);
    if (const auto* error = std::get_if<quillan::PatternError>(&order)) {
        SetWindowTextW(preview, PatternText(*error).c_str());
        return;
    }
    quillan::SplitRequest request = std::get<model::BookOrder>(std::move(order)).request;
    SetRunning(true);
    SetWindowTextW(preview, Translate("Looking at what cleaning would do...").c_str());
    // The request and the conversion are the lambda's own copies, as the user may alter the
    // choices meanwhile. It is mutable because Convert changes the request and the preview then
    // moves it away.
    m_run.Start([this, request = std::move(request),
                 conversion = choices.conversion](const std::atomic<bool>& stop) mutable {
        std::wstring text;
        if (std::optional<std::wstring> why = Convert(request, conversion)) {
            text = std::move(*why);
        } else {
            const model::WorkWatch watch{[this](std::uint64_t done, std::uint64_t total) {
                                             if (total > 0) PostProgress(done, total);
                                         },
                                         [&stop] { return stop.load(); }};
            try {
                text = ui::CleaningPreviewText(model::PreviewCleaning(std::move(request), watch));
            } catch (const quillan::FileError& error) {
                text = ui::FileErrorText(error);
            }
        }
        {
            const std::lock_guard<std::mutex> lock(m_slotLock);
            m_cleaningPreview = std::move(text);
        }
        PostMessageW(m_hWnd, WM_BOOKS_CLEANING_PREVIEWED, 0, 0);
    });
}

LRESULT CBooksWnd::OnCleaningPreviewed(WPARAM, LPARAM) {
    std::optional<std::wstring> text;
    {
        const std::lock_guard<std::mutex> lock(m_slotLock);
        // Takes the text out and leaves the slot empty for the next preview.
        text.swap(m_cleaningPreview);
    }
    // The worker posts this message as its last step, so the wait is short. It is over before the
    // buttons allow another start.
    m_run.Join();
    SetRunning(false);
    if (text) SetWindowTextW(GetDlgItem(IDC_PREVIEW), text->c_str());
    return 0;
}

void CBooksWnd::OnStop() {
    // Only asks. The worker notices between books or through its watch, then posts its end message
    // as usual, and the handler of that message sets the buttons back. Waiting here would freeze
    // the window.
    m_run.RequestStop();
}

LRESULT CBooksWnd::OnRunEnded(WPARAM, LPARAM) {
    std::optional<std::vector<ui::BookRunEnd>> ends;
    {
        const std::lock_guard<std::mutex> lock(m_slotLock);
        ends.swap(m_runEnd);
    }
    m_run.Join();
    SetRunning(false);
    if (!ends) return 0;
    // The bar counts in thousandths, so this fills it. It is done also after a stop, since the run
    // is over either way.
    SendMessageW(GetDlgItem(IDC_PROGRESS), PBM_SETPOS, 1000, 0);
    SetWindowTextW(GetDlgItem(IDC_REPORT), ui::RunEndText(*ends).c_str());
    // Cleared first, so the button cannot open the folder of an earlier run. The first output
    // folder that exists is taken, in the order of the books.
    m_lastFolder.clear();
    for (const ui::BookRunEnd& end : *ends) {
        std::error_code ignored;
        // With an error code, a path that cannot be looked up counts as no folder instead of
        // throwing.
        if (std::filesystem::is_directory(std::filesystem::path(end.folder), ignored)) {
            m_lastFolder = end.folder;
            break;
        }
    }
    EnableWindow(GetDlgItem(IDC_OPEN_FOLDER), m_lastFolder.empty() ? FALSE : TRUE);
    return 0;
}
