// The readers' window as it opens: its texts in the user's language, its
// fonts, its lists, and the choices shown and read back.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include "BooksTexts.h"
#include "BooksWindow.h"
#include "ControlText.h"
#include "Translation.h"
#include "WideText.h"
#include "resource.h"

using quillan::Translate;
using quillan::model::CutPlace;
using quillan::model::OutputKind;
using quillan::model::ReaderChoices;
using quillan::model::TxtCut;

namespace {

const int kTxtControls[] = {IDC_TXT_CUT, IDC_TXT_VALUE, IDC_TXT_PLACE, IDC_TXT_NAMES, IDC_TXT_TO};
const int kEpubControls[] = {IDC_EPUB_BOOKS,    IDC_EPUB_CHAPTERS, IDC_EPUB_TITLE,  IDC_EPUB_AUTHOR,
                             IDC_EPUB_LANGUAGE, IDC_EPUB_COVER,    IDC_BROWSE_COVER};
// Entry N is the label of row N + 1, in step with what RowLabels returns; ShowPanelOf indexes both
// with the same number.
const int kRowLabels[] = {IDC_ROW1_LABEL, IDC_ROW2_LABEL, IDC_ROW3_LABEL,
                          IDC_ROW4_LABEL, IDC_ROW5_LABEL, IDC_ROW6_LABEL};

// Ties a check box to the rule it shows by a pointer to member. ShowChoices and ReadChoices both
// walk the table, so a rule added here is shown and read back without further code.
struct CleaningTick {
    int id;
    bool quillan::model::CleaningChoices::*rule;
};
using Cleaning = quillan::model::CleaningChoices;
const CleaningTick kCleaningTicks[] = {
    {IDC_CLEAN_URLS, &Cleaning::urls},     {IDC_CLEAN_ADS, &Cleaning::ads},
    {IDC_CLEAN_TITLES, &Cleaning::titles}, {IDC_CLEAN_BLANKS, &Cleaning::blanks},
    {IDC_CLEAN_INDENT, &Cleaning::indent}, {IDC_CLEAN_SPACES, &Cleaning::spaces},
    {IDC_CLEAN_UNWRAP, &Cleaning::unwrap},
};

// The conversion list: none first, then the configurations in their order.
int ConversionItem(const std::optional<quillan::ChineseConfig>& conversion) {
    // The shift leaves 0 for no conversion: a configuration of value 2 is item 3, and
    // ConversionOfItem makes it 2 again. This needs the enumeration's values to run from 0 in the
    // order of the list.
    return conversion ? static_cast<int>(*conversion) + 1 : 0;
}
std::optional<quillan::ChineseConfig> ConversionOfItem(int item) {
    // Also covers the negative index a combo box gives when nothing is chosen.
    if (item <= 0) return std::nullopt;
    return static_cast<quillan::ChineseConfig>(item - 1);
}

// Wine's dialog fonts have no Chinese glyphs and it links none to them;
// real Windows does, for the system's own font.
bool UnderWine() {
    // ntdll is loaded in every Windows process, so asking for its handle is enough and nothing has
    // to be freed. Wine's own ntdll exports the function looked for.
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
    // The last argument asks for no immediate redraw. Returning TRUE keeps the enumeration going
    // to the next child.
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

void SetCue(HWND box, const std::wstring& cue) {
    // TRUE keeps the cue visible while the box has the focus, until something is typed.
    SendMessageW(box, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));
}

std::wstring Wide(const std::string& utf8) {
    return quillan::WideFromUtf8(utf8);
}

std::string Utf8(const std::wstring& text) {
    return quillan::Utf8FromWide(text);
}

}  // namespace

void CBooksWnd::SetTexts() {
    SetWindowTextW(m_hWnd, Translate("Quillan Books").c_str());
    // The English text is the key that Translate looks up, so the table holds no text in another
    // language.
    for (const ui::ControlText& text : ui::FixedTexts()) {
        SetWindowTextW(GetDlgItem(text.id), Translate(text.english).c_str());
    }
    SetCue(GetDlgItem(IDC_HEADING), Translate("the built-in rules"));
    SetCue(GetDlgItem(IDC_OUTPUT_FOLDER), Translate("beside each book"));
    SetCue(GetDlgItem(IDC_EPUB_COVER), Translate("none (JPEG or PNG)"));
    // No book is open yet, so the general cues are shown; ShowSelectedBook replaces them with the
    // book's own.
    ShowEpubCues(nullptr);
}

// An EPUB box left empty takes what the book says of itself, which the box
// shows greyed.
void CBooksWnd::ShowEpubCues(const quillan::model::OpenBook* book) {
    // A book not yet surveyed is treated like no book, as nothing is known of its title, author or
    // language.
    const quillan::model::BookSurvey* survey = book && book->survey ? &*book->survey : nullptr;
    SetCue(GetDlgItem(IDC_EPUB_TITLE),
           survey ? Wide(survey->epubTitle) : Translate("the book's name"));
    SetCue(GetDlgItem(IDC_EPUB_AUTHOR),
           survey && !survey->epubAuthor.empty() ? Wide(survey->epubAuthor) : Translate("none"));
    SetCue(GetDlgItem(IDC_EPUB_LANGUAGE), survey ? Wide(survey->epubLanguage) : L"zh-CN");
}

// Fills the combo boxes whose item numbers carry meaning. ShowChoices and ReadChoices cast between
// item number and enumeration value for several of them, so the items must stand in the
// enumerations' order and the boxes must not sort.
void CBooksWnd::SetChoiceItems() {
    for (const ui::ChoiceItems& list : ui::ChoiceLists()) {
        HWND box = GetDlgItem(list.id);
        for (const std::string_view item : list.items) {
            // The translated text is a temporary, which lives until SendMessageW returns; the box
            // has made its own copy by then.
            SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(item).c_str()));
        }
    }
    HWND encoding = GetDlgItem(IDC_ENCODING);
    SendMessageW(encoding, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Translate("As detected").c_str()));
    // In the order of NamedEncodings, after the item for detection: ShowEncoding and
    // OnEncodingChosen count on that offset of one.
    for (const quillan::TextEncoding named : ui::NamedEncodings()) {
        SendMessageW(encoding, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(ui::EncodingName(named).c_str()));
    }
    ui::ChooseItem(encoding, 0);
}

void CBooksWnd::UseChineseFontUnderWine() {
    if (!UnderWine()) return;
    LOGFONTW face{};
    // Starts from the dialog's present font and replaces only the face and the character set, so
    // size and weight stay and the controls still fit their places.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), sizeof face, &face);
    // The test prefix replaces SimSun by a font that has the glyphs.
    wcscpy_s(face.lfFaceName, L"SimSun");
    face.lfCharSet = DEFAULT_CHARSET;
    // WM_SETFONT does not hand the font over to the controls. The member has to keep it for as
    // long as they draw with it; if it cannot be created, the dialog's font stays in use.
    m_font = ui::GdiFont(CreateFontIndirectW(&face));
    if (m_font.Get() != nullptr) {
        EnumChildWindows(m_hWnd, &SetFontOfChild, reinterpret_cast<LPARAM>(m_font.Get()));
    }
}

void CBooksWnd::SetUpChapterList() {
    HWND list = GetDlgItem(IDC_CHAPTERS);
    ListView_SetExtendedListViewStyle(
        list, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    // An owner-data list keeps no state of its rows but selection and focus:
    // their check boxes come from the model too.
    ListView_SetCallbackMask(list, LVIS_STATEIMAGEMASK);
    // The column numbers are the iSubItem values that OnChaptersNotify answers to: title, line,
    // level. The widths below go by the same order, so another column needs an entry there and an
    // answer there.
    const auto columns = ui::ChapterColumns();
    const int widths[] = {150, 40, 34};  // in dialog units
    for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
        RECT width{0, 0, widths[column], 0};
        // Turns dialog units into pixels by the dialog's font. A unit across is a quarter of the
        // average character width, so 150 units are 300 pixels where that width is 8. With the
        // left edge at 0, the right edge is the width.
        MapDialogRect(m_hWnd, &width);
        const std::wstring title = Translate(columns[static_cast<std::size_t>(column)]);
        LVCOLUMNW entry{};
        entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        entry.fmt = column == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        entry.cx = width.right;
        // The structure also serves for reading columns back, hence its pointer to writable text;
        // inserting only reads it.
        entry.pszText = const_cast<wchar_t*>(title.c_str());
        ListView_InsertColumn(list, column, &entry);
    }
}

// Swaps the TXT and EPUB controls, while the row labels serve both and only change their text.
// There may be at most six labels, the size of kRowLabels.
void CBooksWnd::ShowPanelOf(OutputKind kind) {
    const bool epub = kind == OutputKind::Epub;
    for (const int id : kTxtControls) ShowWindow(GetDlgItem(id), epub ? SW_HIDE : SW_SHOW);
    for (const int id : kEpubControls) ShowWindow(GetDlgItem(id), epub ? SW_SHOW : SW_HIDE);
    const auto labels = ui::RowLabels(kind);
    for (std::size_t row = 0; row < labels.size(); ++row) {
        HWND label = GetDlgItem(kRowLabels[row]);
        SetWindowTextW(label, labels[row].empty() ? L"" : Translate(labels[row]).c_str());
        // The sixth row belongs to EPUB alone.
        ShowWindow(label, (epub || row != 5) ? SW_SHOW : SW_HIDE);
    }
    // Has to follow the loop: the label of row 2 depends on the cut, and ShowTxtValue writes it
    // over the general one.
    if (!epub) ShowTxtValue();
}

// Row 2 of the TXT panel: the one value the cut goes by.
void CBooksWnd::ShowTxtValue() {
    // m_shown holds the values of all the cuts, though the box has room for one. With 500
    // kilobytes and 10 chapters each, the box shows 500 or 10 by the cut, and the other is kept
    // for when the cut changes back.
    const ReaderChoices& choices = m_shown;
    const TxtCut cut = choices.txt.cut;
    SetWindowTextW(GetDlgItem(IDC_ROW2_LABEL), Translate(ui::TxtValueLabel(cut)).c_str());
    std::int32_t value = choices.txt.sizeKilobytes;
    if (cut == TxtCut::ChaptersEach) value = choices.txt.chaptersEach;
    if (cut == TxtCut::EqualParts) value = choices.txt.parts;
    // Setting the number makes the box send a change notice, which must not pass for the user's
    // typing.
    const bool wasShowing = std::exchange(m_bShowing, true);
    SetDlgItemInt(m_hWnd, IDC_TXT_VALUE, static_cast<UINT>(value), FALSE);
    m_bShowing = wasShowing;
    // The two boxes exclude each other: the place of a cut can be chosen only when it need not
    // fall at a chapter, and the naming of pieces only when it does.
    const bool atChapters = cut == TxtCut::ChaptersUnderSize || cut == TxtCut::ChaptersEach;
    EnableWindow(GetDlgItem(IDC_TXT_PLACE), atChapters ? FALSE : TRUE);
    EnableWindow(GetDlgItem(IDC_TXT_NAMES), atChapters ? TRUE : FALSE);
}

void CBooksWnd::ShowChoices(const ReaderChoices& choices) {
    const bool wasShowing = std::exchange(m_bShowing, true);
    // Set before the controls, because ShowPanelOf leads to ShowTxtValue, which takes its values
    // from here, and ReadChoices later starts from the same copy.
    m_shown = choices;
    ui::ChooseItem(GetDlgItem(IDC_FORMAT), static_cast<int>(choices.kind));
    ui::ChooseItem(GetDlgItem(IDC_TXT_CUT), static_cast<int>(choices.txt.cut));
    ui::ChooseItem(GetDlgItem(IDC_TXT_PLACE), static_cast<int>(choices.txt.place));
    ui::ChooseItem(GetDlgItem(IDC_TXT_NAMES),
                   choices.txt.naming == quillan::PieceNaming::Title ? 0 : 1);
    ui::ChooseItem(GetDlgItem(IDC_TXT_TO), static_cast<int>(choices.txt.encoding));
    ui::ChooseItem(GetDlgItem(IDC_EPUB_BOOKS), choices.epub.wholeBook ? 0 : 1);
    SetDlgItemInt(m_hWnd, IDC_EPUB_CHAPTERS, static_cast<UINT>(choices.epub.chaptersEach), FALSE);
    SetWindowTextW(GetDlgItem(IDC_EPUB_TITLE), Wide(choices.epub.title).c_str());
    SetWindowTextW(GetDlgItem(IDC_EPUB_AUTHOR), Wide(choices.epub.author).c_str());
    SetWindowTextW(GetDlgItem(IDC_EPUB_LANGUAGE), Wide(choices.epub.language).c_str());
    SetWindowTextW(GetDlgItem(IDC_EPUB_COVER), choices.epub.coverPath.c_str());
    // No folder is shown as an empty box, whose cue says the output goes beside each book.
    // ReadChoices turns empty back into no folder.
    SetWindowTextW(GetDlgItem(IDC_OUTPUT_FOLDER),
                   choices.output.folder ? choices.output.folder->c_str() : L"");
    ui::ChooseItem(GetDlgItem(IDC_CONVERT), ConversionItem(choices.conversion));
    for (const CleaningTick& tick : kCleaningTicks) {
        ui::SetTicked(GetDlgItem(tick.id), choices.cleaning.*tick.rule);
    }
    SetWindowTextW(GetDlgItem(IDC_REMOVE), Wide(choices.cleaning.removePattern).c_str());
    ShowPanelOf(choices.kind);
    EnableWindow(GetDlgItem(IDC_EPUB_CHAPTERS), choices.epub.wholeBook ? FALSE : TRUE);
    // ShowTxtValue has set and restored the flag in between, and it stayed true since that was the
    // value it found. Only here does it return to what it was before the choices were shown.
    m_bShowing = wasShowing;
}

// The choices as the controls show them, over those shown last: the TXT
// value box holds only the value of the cut chosen.
ReaderChoices CBooksWnd::ReadChoices() const {
    ReaderChoices choices = m_shown;
    choices.kind = static_cast<OutputKind>(ui::ChosenItem(GetDlgItem(IDC_FORMAT)));
    choices.txt.cut = static_cast<TxtCut>(ui::ChosenItem(GetDlgItem(IDC_TXT_CUT)));
    const std::int32_t value = ui::NumberOfWindow(GetDlgItem(IDC_TXT_VALUE));
    // Goes by the cut shown last, not the one just chosen, because the box still holds the old
    // cut's number. If the user goes from Size with 500 in the box to ChaptersEach, the 500 is
    // stored as kilobytes and the count of chapters stays what it was.
    switch (m_shown.txt.cut) {
        case TxtCut::ChaptersUnderSize:
        case TxtCut::Size:
            choices.txt.sizeKilobytes = value;
            break;
        case TxtCut::ChaptersEach:
            choices.txt.chaptersEach = value;
            break;
        case TxtCut::EqualParts:
            choices.txt.parts = value;
            break;
    }
    choices.txt.place = static_cast<CutPlace>(ui::ChosenItem(GetDlgItem(IDC_TXT_PLACE)));
    // Item 0 is Title here and the whole book below, the same pairing that ShowChoices uses; the
    // two functions have to be changed together.
    choices.txt.naming = ui::ChosenItem(GetDlgItem(IDC_TXT_NAMES)) == 0
                             ? quillan::PieceNaming::Title
                             : quillan::PieceNaming::Index;
    choices.txt.encoding =
        static_cast<quillan::PieceEncoding>(ui::ChosenItem(GetDlgItem(IDC_TXT_TO)));
    choices.epub.wholeBook = ui::ChosenItem(GetDlgItem(IDC_EPUB_BOOKS)) == 0;
    choices.epub.chaptersEach = ui::NumberOfWindow(GetDlgItem(IDC_EPUB_CHAPTERS));
    choices.epub.title = Utf8(ui::TextOfWindow(GetDlgItem(IDC_EPUB_TITLE)));
    choices.epub.author = Utf8(ui::TextOfWindow(GetDlgItem(IDC_EPUB_AUTHOR)));
    choices.epub.language = Utf8(ui::TextOfWindow(GetDlgItem(IDC_EPUB_LANGUAGE)));
    choices.epub.coverPath = ui::TextOfWindow(GetDlgItem(IDC_EPUB_COVER));
    const std::wstring folder = ui::TextOfWindow(GetDlgItem(IDC_OUTPUT_FOLDER));
    choices.output.folder = folder.empty() ? std::nullopt : std::optional<std::wstring>(folder);
    choices.conversion = ConversionOfItem(ui::ChosenItem(GetDlgItem(IDC_CONVERT)));
    for (const CleaningTick& tick : kCleaningTicks) {
        choices.cleaning.*tick.rule = ui::IsTicked(GetDlgItem(tick.id));
    }
    choices.cleaning.removePattern = Utf8(ui::TextOfWindow(GetDlgItem(IDC_REMOVE)));
    return choices;
}
