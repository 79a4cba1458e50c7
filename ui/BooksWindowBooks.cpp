// The readers' window's books: the list, the survey of the one selected on
// a worker thread, its chapters in a virtual list view, and its preview.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>

#include "BooksTexts.h"
#include "BooksWindow.h"
#include "ControlText.h"
#include "PreviewText.h"
#include "Translation.h"
#include "WideText.h"
#include "resource.h"

using quillan::Translate;
namespace model = quillan::model;

namespace {

std::wstring Wide(std::string_view utf8) {
    return quillan::WideFromUtf8(utf8);
}

// An edit control shows CR LF as a line end, and a lone LF as nothing.
std::wstring WithCrLf(const std::wstring& text) {
    // Expects text whose line ends are bare LF, since each LF gets a CR in front whatever stands
    // before it: "a\nb" becomes "a\r\nb". ShowPreview also measures with this, so box text and its
    // offsets must both pass through here.
    std::wstring shown;
    // Room for one line end in every sixteen characters; a text with more of them still fits, as
    // the string grows.
    shown.reserve(text.size() + text.size() / 16);
    for (const wchar_t c : text) {
        if (c == L'\n') shown += L'\r';
        shown += c;
    }
    return shown;
}

// Fills the buffer that a list view hands over with a display request. lstrcpynW writes at most
// cchTextMax characters, the closing null among them, so a long title is cut short rather than
// overrunning. With no buffer or no room, nothing is written.
void CopyInto(LVITEMW& item, const std::wstring& text) {
    if (item.pszText != nullptr && item.cchTextMax > 0) {
        lstrcpynW(item.pszText, text.c_str(), item.cchTextMax);
    }
}

}  // namespace

// Null means no selection, which the callers test for. Otherwise it points at the book held in
// m_books, so what is set through it, such as an encoding, a heading pattern or a chapter edit,
// changes the open book itself.
model::OpenBook* CBooksWnd::SelectedBook() {
    const std::optional<std::size_t> selected = m_books.Selected();
    return selected ? &m_books.At(*selected) : nullptr;
}

void CBooksWnd::AddBooks(const std::vector<std::wstring>& paths) {
    for (const std::wstring& path : paths) m_books.Add(path);
    ShowBookList();
}

// Rebuilds the whole list so that row N is book N of m_books. OnBookSelected uses the row number
// as the book's index, so the box has to keep the order in which rows are added and must not sort
// them.
void CBooksWnd::ShowBookList() {
    HWND list = GetDlgItem(IDC_BOOKS);
    // Painting is off while the rows are replaced, to avoid flicker. It must be turned on again
    // below, and the box invalidated, or the new rows would not appear.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t index = 0; index < m_books.Size(); ++index) {
        const std::wstring& path = m_books.At(index).source.path;
        // Both separators count: "C:\novels/one.txt" is listed as "one.txt". A path without any is
        // shown whole.
        const std::size_t slash = path.find_last_of(L"\\/");
        const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    // Resetting the content dropped the box's selection, so it is put back from the model.
    // LB_SETCURSEL sends no selection notice, so this does not lead back into OnBookSelected.
    if (const auto selected = m_books.Selected()) {
        SendMessageW(list, LB_SETCURSEL, *selected, 0);
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    EnableWindow(GetDlgItem(IDC_REMOVE_BOOK), m_books.Size() > 0 ? TRUE : FALSE);
}

void CBooksWnd::OnBookSelected() {
    const LRESULT chosen = SendMessageW(GetDlgItem(IDC_BOOKS), LB_GETCURSEL, 0, 0);
    if (chosen == LB_ERR) return;
    m_books.Select(static_cast<std::size_t>(chosen));
    ShowSelectedBook();
}

void CBooksWnd::OnRemoveBook() {
    const std::optional<std::size_t> selected = m_books.Selected();
    if (!selected) return;
    // Must come before the removal, after which the index no longer stands for this book. Without
    // it the old failure would be found again if the same path were added later, and the book
    // would not be read.
    m_surveyFailures.erase(m_books.At(*selected).source.path);
    m_books.Remove(*selected);
    ShowBookList();
    ShowSelectedBook();
}

// The encoding list's first item says what was detected, once it is known.
void CBooksWnd::ShowEncoding(const model::OpenBook* book) {
    HWND list = GetDlgItem(IDC_ENCODING);
    std::wstring detected = Translate("As detected");
    // An encoding the user has set is not a detection, so the name is added only when none is set
    // and a survey has told what the book is in.
    if (book != nullptr && book->survey && !book->source.encoding) {
        detected += L": " + ui::EncodingName(book->survey->encoding);
    }
    // While m_bShowing is set, OnEncodingChosen and OnChoiceChanged return at once, so filling
    // controls is not taken for the user's choice. The former value is put back, not false,
    // because such stretches nest: an inner one must not end the outer one's.
    const bool wasShowing = std::exchange(m_bShowing, true);
    // A combo box cannot change an item's text in place, so item 0 is deleted and inserted anew.
    // That can lose the selection, which is why it is chosen again below.
    SendMessageW(list, CB_DELETESTRING, 0, 0);
    SendMessageW(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(detected.c_str()));
    int chosen = 0;
    if (book != nullptr && book->source.encoding) {
        const auto named = ui::NamedEncodings();
        // Item 0 is detection, so the encoding at index 2 of NamedEncodings is item 3.
        // OnEncodingChosen takes the same 1 off again; the two must change together.
        chosen =
            1 + static_cast<int>(std::find(named.begin(), named.end(), *book->source.encoding) -
                                 named.begin());
    }
    ui::ChooseItem(list, chosen);
    m_bShowing = wasShowing;
}

// Fills the panes from the selected book and starts its survey when one is due. A book is in one
// of three states here: surveyed, failed with a text in m_surveyFailures, or not yet read. Only
// the last starts a survey; OnSurveyed then records a result or a failure and calls this again, so
// a failed book is not read over and over.
void CBooksWnd::ShowSelectedBook() {
    model::OpenBook* book = SelectedBook();
    ShowEncoding(book);
    ShowEpubCues(book);
    HWND chapters = GetDlgItem(IDC_CHAPTERS);
    SetWindowTextW(GetDlgItem(IDC_PREVIEW), L"");
    const bool wasShowing = std::exchange(m_bShowing, true);
    // The converted string is a temporary that lives until the call returns, so its pointer may be
    // passed on but not kept.
    SetWindowTextW(GetDlgItem(IDC_HEADING), book && book->source.headingPattern
                                                ? Wide(*book->source.headingPattern).c_str()
                                                : L"");
    m_bShowing = wasShowing;
    if (book == nullptr) {
        ListView_SetItemCountEx(chapters, 0, 0);
        SetWindowTextW(GetDlgItem(IDC_BOOK_FACTS),
                       Translate("Open a book: Add, or drop it here.").c_str());
        ShowCommand();
        return;
    }
    // A book was found, so there is a selection and the optional holds an index.
    const std::size_t index = *m_books.Selected();
    ShowChoices(m_books.ChoicesFor(index));
    ui::SetTicked(GetDlgItem(IDC_OWN_CHOICES), book->ownChoices.has_value());
    if (book->survey) {
        SetWindowTextW(GetDlgItem(IDC_BOOK_FACTS), ui::BookFactsText(*book->survey).c_str());
        // A virtual list is told only how many rows there are; OnChaptersNotify supplies their
        // content when it is asked for. The repaint matters when the count is unchanged but the
        // book is another.
        ListView_SetItemCountEx(chapters, book->edits.Size(), 0);
        InvalidateRect(chapters, nullptr, TRUE);
        // The first heading shown in the preview, and its row ready for the keys.
        if (book->edits.Size() > 0) {
            ListView_SetItemState(chapters, 0, LVIS_SELECTED | LVIS_FOCUSED,
                                  LVIS_SELECTED | LVIS_FOCUSED);
            // The selection above reaches ShowPreview through LVN_ITEMCHANGED only if the row was
            // not selected before. This call fills the preview, emptied earlier, in either case.
            ShowPreview(0);
        }
    } else {
        ListView_SetItemCountEx(chapters, 0, 0);
        // Keyed by path, the failure outlasts a change of selection. ResurveySelected,
        // ResurveyConverted and OnRemoveBook erase it, which lets the book be tried again.
        const auto failure = m_surveyFailures.find(book->source.path);
        if (failure != m_surveyFailures.end()) {
            SetWindowTextW(GetDlgItem(IDC_BOOK_FACTS), failure->second.c_str());
        } else {
            SetWindowTextW(GetDlgItem(IDC_BOOK_FACTS), Translate("Reading the book...").c_str());
            StartSurvey(index);
        }
    }
    ShowCommand();
}

// The source and the conversion are copied here, on the window's thread, so the worker reads
// nothing from m_books, which may change while it runs. What it sends back goes through
// FinishSurvey and PostProgress.
void CBooksWnd::StartSurvey(std::size_t index) {
    const model::BookSource source = m_books.At(index).source;
    const std::optional<quillan::ChineseConfig> config = m_books.ChoicesFor(index).conversion;
    m_survey.Start([this, source, config](const std::atomic<bool>& stop) {
        const model::WorkWatch watch{
            [this](std::uint64_t done, std::uint64_t total) { PostProgress(done, total); },
            [&stop] { return stop.load(); }};
        // The path goes along because the book's index may have changed, or the book may be gone,
        // by the time the result is handled.
        SurveyDone done{source.path, std::wstring()};
        try {
            std::variant<ConversionFor, std::wstring> conversion = LoadConversion(config);
            // A converter that cannot be loaded ends the survey before the book is read; the
            // reason travels as plain text, which OnSurveyed records as the failure.
            if (const auto* why = std::get_if<std::wstring>(&conversion)) {
                done.result = *why;
                FinishSurvey(std::move(done));
                return;
            }
            std::variant<model::BookSurvey, model::SurveyFailure> surveyed =
                model::SurveyBook(source, watch, std::get<ConversionFor>(conversion));
            if (auto* survey = std::get_if<model::BookSurvey>(&surveyed)) {
                done.result = std::move(*survey);
            } else {
                done.result = std::get<model::SurveyFailure>(std::move(surveyed));
            }
        } catch (const quillan::FileError& error) {
            // Both handlers turn the exception into a text, so the window still gets a result and
            // does not stay at "Reading the book...".
            done.result = ui::FileErrorText(error);
        } catch (const std::exception& error) {
            done.result = Wide(error.what());
        }
        FinishSurvey(std::move(done));
    });
}

// Runs on the worker. Results are queued, not kept in a single slot, as a second may arrive before
// the first is taken. The message is posted after the push, so its handler finds the result, and
// posting does not make the worker wait for the window.
void CBooksWnd::FinishSurvey(SurveyDone done) {
    {
        const std::lock_guard<std::mutex> lock(m_slotLock);
        m_surveyed.push_back(std::move(done));
    }
    PostMessageW(m_hWnd, WM_BOOKS_SURVEYED, 0, 0);
}

// Books surveyed in another conversion than their choices' now are surveyed
// again, their chapter edits afresh, as for another encoding.
void CBooksWnd::ResurveyConverted() {
    bool selectedAgain = false;
    for (std::size_t index = 0; index < m_books.Size(); ++index) {
        model::OpenBook& book = m_books.At(index);
        const auto wanted = m_books.ChoicesFor(index).conversion;
        const bool failed = m_surveyFailures.contains(book.source.path);
        // A surveyed book is left alone if it was read in the conversion now wanted. One without a
        // survey is touched only if it failed, since the failure may have been that of the
        // converter.
        if (book.survey ? book.survey->convertedBy == wanted : !failed) continue;
        if (m_books.Selected() == index) {
            m_survey.Stop();
            selectedAgain = true;
        }
        // The edits refer to the rows of the old survey and go with it. A book that is not
        // selected is only cleared here; ShowSelectedBook surveys it once it is chosen.
        book.survey.reset();
        book.edits = model::ChapterEdits();
        m_surveyFailures.erase(book.source.path);
    }
    if (selectedAgain) ShowSelectedBook();
}

LRESULT CBooksWnd::OnSurveyed(WPARAM, LPARAM) {
    std::vector<SurveyDone> surveyed;
    {
        const std::lock_guard<std::mutex> lock(m_slotLock);
        // Takes the whole queue at once and holds the lock only for the swap. One message may so
        // handle several results, and the next find none, which does no harm.
        surveyed.swap(m_surveyed);
    }
    bool selectedChanged = false;
    for (SurveyDone& done : surveyed) {
        const auto* failure = std::get_if<model::SurveyFailure>(&done.result);
        // A stopped survey says nothing about the book, so no failure is recorded for it.
        if (failure != nullptr && failure->stopped) continue;
        for (std::size_t index = 0; index < m_books.Size(); ++index) {
            model::OpenBook& book = m_books.At(index);
            // Found by path, a result whose book was removed meanwhile matches nothing and is
            // dropped. A survey already in place is not overwritten.
            if (book.source.path != done.path || book.survey) continue;
            if (auto* survey = std::get_if<model::BookSurvey>(&done.result)) {
                // Made before the conversion changed: it is made again when
                // the book is shown.
                if (survey->convertedBy != m_books.ChoicesFor(index).conversion) continue;
                model::TakeSurvey(book, std::move(*survey));
            } else if (failure != nullptr) {
                m_surveyFailures[done.path] = ui::SurveyFailureText(*failure);
            } else {
                m_surveyFailures[done.path] = std::get<std::wstring>(done.result);
            }
            selectedChanged = selectedChanged || m_books.Selected() == index;
        }
    }
    // The bar is shared with the run of all books, whose position must not be reset by a survey
    // that ends meanwhile.
    if (!m_run.Running()) SendMessageW(GetDlgItem(IDC_PROGRESS), PBM_SETPOS, 0, 0);
    if (selectedChanged) ShowSelectedBook();
    return 0;
}

// Called on worker threads. Progress is kept in thousandths, so 300 of 1200 is 250, and a total of
// zero gives 0. An unchanged figure posts nothing, and m_progressPosted allows one waiting message
// at a time, so a fast worker cannot flood the window's queue.
void CBooksWnd::PostProgress(std::uint64_t done, std::uint64_t total) {
    const int permille = total == 0 ? 0 : static_cast<int>(done * 1000 / total);
    if (m_progress.exchange(permille) == permille) return;
    if (!m_progressPosted.exchange(true)) PostMessageW(m_hWnd, WM_BOOKS_PROGRESS, 0, 0);
}

LRESULT CBooksWnd::OnProgress(WPARAM, LPARAM) {
    // Cleared before the figure is read. The other way round, a figure stored between the two
    // steps would find the flag still set, post nothing and stay unshown.
    m_progressPosted.store(false);
    SendMessageW(GetDlgItem(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(m_progress.load()), 0);
    return 0;
}

// A book read otherwise is surveyed again; its chapter edits start afresh.
void CBooksWnd::ResurveySelected() {
    model::OpenBook* book = SelectedBook();
    if (book == nullptr) return;
    // Callers change the book's source first, because the new survey copies it. With survey and
    // failure both cleared, ShowSelectedBook finds the book unread and starts over.
    m_survey.Stop();
    book->survey.reset();
    book->edits = model::ChapterEdits();
    m_surveyFailures.erase(book->source.path);
    ShowSelectedBook();
}

void CBooksWnd::OnEncodingChosen() {
    model::OpenBook* book = SelectedBook();
    if (m_bShowing || book == nullptr) return;
    const int chosen = ui::ChosenItem(GetDlgItem(IDC_ENCODING));
    const auto named = ui::NamedEncodings();
    book->source.encoding =
        chosen == 0
            ? std::nullopt
            : std::optional<quillan::TextEncoding>(named[static_cast<std::size_t>(chosen - 1)]);
    ResurveySelected();
}

void CBooksWnd::OnApplyHeading() {
    model::OpenBook* book = SelectedBook();
    if (book == nullptr) return;
    const std::wstring pattern = ui::TextOfWindow(GetDlgItem(IDC_HEADING));
    // An empty box means no pattern, hence the built-in rules, and not a pattern that is empty.
    book->source.headingPattern =
        pattern.empty() ? std::nullopt : std::optional<std::string>(quillan::Utf8FromWide(pattern));
    ResurveySelected();
}

// Reads the text around a chapter from the book's file, on the window's thread, each time a row is
// shown. The encoding, counts and offset all come from the survey, so without one there is nothing
// to show.
void CBooksWnd::ShowPreview(std::size_t row) {
    model::OpenBook* book = SelectedBook();
    if (book == nullptr || !book->survey || row >= book->edits.Size()) return;
    HWND preview = GetDlgItem(IDC_PREVIEW);
    std::optional<model::Preview> shown;
    try {
        shown = model::PreviewAt(book->source.path, book->survey->encoding, book->survey->counts,
                                 book->edits.At(row).row.offset);
    } catch (const quillan::FileError& error) {
        SetWindowTextW(preview, ui::FileErrorText(error).c_str());
        return;
    } catch (const std::exception& error) {
        SetWindowTextW(preview, Wide(error.what()).c_str());
        return;
    }
    if (!shown) {
        SetWindowTextW(preview, Translate("The book can no longer be opened.").c_str());
        return;
    }
    // The survey loaded the converter, which the model keeps.
    if (book->survey->convertedBy) {
        // Goes by the conversion of the survey, not by the current choice, so the preview agrees
        // with the chapter titles listed. If no converter comes back, the text stays as it was
        // read.
        auto loaded = model::ConverterFor(*book->survey->convertedBy);
        if (const auto* converter =
                std::get_if<std::shared_ptr<const quillan::ChineseConverter>>(&loaded)) {
            shown = model::ConvertedPreview(*shown, **converter);
        }
    }
    SetWindowTextW(preview, WithCrLf(Wide(shown->text)).c_str());
    // The heading's line at the top of the box.
    const std::wstring before =
        WithCrLf(Wide(std::string_view(shown->text).substr(0, shown->placeAt)));
    const LRESULT line = SendMessageW(preview, EM_LINEFROMCHAR, before.size(), 0);
    const LRESULT first = SendMessageW(preview, EM_GETFIRSTVISIBLELINE, 0, 0);
    SendMessageW(preview, EM_LINESCROLL, 0, line - first);
}

void CBooksWnd::ToggleChapter(std::size_t row) {
    model::OpenBook* book = SelectedBook();
    if (book == nullptr || row >= book->edits.Size()) return;
    book->edits.Tick(row, !book->edits.At(row).ticked);
    // The list does not know that the model changed. Redrawing the row makes it ask for the check
    // box again.
    ListView_RedrawItems(GetDlgItem(IDC_CHAPTERS), static_cast<int>(row), static_cast<int>(row));
    ShowCommand();
}

LRESULT CBooksWnd::OnNotify(WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom == IDC_CHAPTERS) return OnChaptersNotify(header);
    return 0;
}

LRESULT CBooksWnd::OnChaptersNotify(NMHDR* header) {
    model::OpenBook* book = SelectedBook();
    HWND list = header->hwndFrom;
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            // The list can still ask for a row after the edits were cleared and before its count
            // is set anew, so the index is checked against the model each time.
            if (book == nullptr || item.iItem < 0 ||
                static_cast<std::size_t>(item.iItem) >= book->edits.Size()) {
                return 0;
            }
            const model::EditedChapter& chapter =
                book->edits.At(static_cast<std::size_t>(item.iItem));
            if (item.mask & LVIF_TEXT) {
                if (item.iSubItem == 0) CopyInto(item, Wide(chapter.title));
                if (item.iSubItem == 1) CopyInto(item, std::to_wstring(chapter.row.line));
                if (item.iSubItem == 2) {
                    CopyInto(item, chapter.row.volume ? Translate("volume")
                                                      : std::to_wstring(chapter.row.level));
                }
            }
            // Counted in widths of the list's small image, so deeper levels stand further in.
            if (item.mask & LVIF_INDENT) item.iIndent = static_cast<int>(chapter.row.level);
            if (item.mask & LVIF_STATE) {
                // State images count from 1, with 0 for none: with the check box style, 1 is the
                // empty box and 2 the ticked one.
                item.state = INDEXTOSTATEIMAGEMASK(chapter.ticked ? 2 : 1);
                item.stateMask = LVIS_STATEIMAGEMASK;
            }
            return 0;
        }
        case NM_CLICK: {
            const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
            LVHITTESTINFO hit{};
            hit.pt = click->ptAction;
            // The check boxes are drawn from the model, so the click has to be carried to it here.
            // Clicks beside the box only select the row.
            if (ListView_HitTest(list, &hit) >= 0 && (hit.flags & LVHT_ONITEMSTATEICON)) {
                ToggleChapter(static_cast<std::size_t>(hit.iItem));
            }
            return 0;
        }
        case NM_DBLCLK: {
            const auto* click = reinterpret_cast<NMITEMACTIVATE*>(header);
            if (click->iItem >= 0) ListView_EditLabel(list, click->iItem);
            return 0;
        }
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
            const int focused = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
            if (focused < 0) return 0;
            if (key == VK_SPACE) ToggleChapter(static_cast<std::size_t>(focused));
            if (key == VK_F2) ListView_EditLabel(list, focused);
            return 0;
        }
        case LVN_ITEMCHANGED: {
            const auto* changed = reinterpret_cast<NMLISTVIEW*>(header);
            // Reported for changes of focus and for deselection too; only a row that becomes
            // selected is worth reading the file for. A virtual list gives index -1 when a change
            // concerns all rows.
            if (changed->iItem >= 0 && (changed->uNewState & LVIS_SELECTED) &&
                !(changed->uOldState & LVIS_SELECTED)) {
                ShowPreview(static_cast<std::size_t>(changed->iItem));
            }
            return 0;
        }
        case LVN_ENDLABELEDITW: {
            const LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
            // The text is null when the user gave up the editing, and the title then stays.
            if (book != nullptr && item.pszText != nullptr && item.iItem >= 0) {
                book->edits.Rename(static_cast<std::size_t>(item.iItem),
                                   quillan::Utf8FromWide(item.pszText));
                ListView_RedrawItems(list, item.iItem, item.iItem);
                ShowCommand();
            }
            // The list keeps no text of its own: the edits are the model's.
            return FALSE;
        }
        default:
            return 0;
    }
}
