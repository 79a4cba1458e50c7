// The readers' window's layout, in one function that places every control
// from the client size in dialog units, which follow the window's font and
// so its DPI: books on the left, the selected book in the middle, the
// choices on the right, the command, the progress and the report below.
#include <algorithm>
#include <iterator>

#include "BooksWindow.h"
#include "resource.h"

namespace {

// Sizes in dialog units.
constexpr int kMargin = 7;
constexpr int kGap = 4;
constexpr int kLabel = 9;
constexpr int kBox = 13;
constexpr int kButton = 15;
constexpr int kButtonWidth = 56;
constexpr int kBooksWidth = 110;
constexpr int kChoicesWidth = 186;
constexpr int kRowLabelWidth = 64;
constexpr int kReport = 44;
// At 520 units the middle column keeps 198: the choices start at 520 - 7 - 186 = 327, the book at
// 7 + 110 + 4 + 2 = 123, and 327 - 6 - 123 = 198.
constexpr int kSmallestWidth = 520;
constexpr int kSmallestHeight = 380;

// Collects the new places of the controls and moves them together when it goes out of scope. It
// must not be copied, as two owners would end the same deferred batch twice.
class Placer {
public:
    explicit Placer(HWND dialog) : m_dialog(dialog), m_defer(BeginDeferWindowPos(64)) {
        // 400 by 800 units are mapped instead of one, so that rounding to whole pixels happens
        // once on a large number. With a font whose base units are 6 by 13 pixels, m_x is 600 and
        // m_y is 1300, and a width of 110 units gives 110 * 600 / 400 = 165 pixels.
        RECT unit{0, 0, 400, 800};
        MapDialogRect(dialog, &unit);
        m_x = unit.right;
        m_y = unit.bottom;
    }
    ~Placer() {
        // Nothing moves before this call. A null handle means that the batch was lost, and there
        // is nothing to end.
        if (m_defer != nullptr) EndDeferWindowPos(m_defer);
    }
    Placer(const Placer&) = delete;
    Placer& operator=(const Placer&) = delete;

    // The division rounds down, so a layout made from these units is not wider than the client
    // area it came from.
    int ToUnitsX(int pixels) const { return pixels * 400 / m_x; }
    int ToUnitsY(int pixels) const { return pixels * 800 / m_y; }

    // Places control `id` at x, y, width, height in dialog units.
    void Place(int id, int x, int y, int width, int height) {
        HWND control = GetDlgItem(m_dialog, id);
        // A control the template lacks is passed over. After a failed DeferWindowPos the handle is
        // null, and the remaining calls do nothing.
        if (control == nullptr || m_defer == nullptr) return;
        // The handle may change with each call, so the returned one replaces the old. SWP_NOZORDER
        // keeps the order of the controls, which in a dialog is also the Tab order.
        m_defer =
            DeferWindowPos(m_defer, control, nullptr, x * m_x / 400, y * m_y / 800,
                           width * m_x / 400, height * m_y / 800, SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    HWND m_dialog;
    HDWP m_defer;
    int m_x = 0;
    int m_y = 0;
};

// A drop-down list's height includes its list; an edit box is one line.
int HeightOf(int id) {
    // This rests on the numbers in resource.h: ids from IDC_EPUB_CHAPTERS upwards count as edit
    // boxes, and of those below it only IDC_TXT_VALUE does. A new drop-down list with a higher id
    // would get 13 units instead of 73 and no room for its list.
    return (id == IDC_TXT_VALUE || id >= IDC_EPUB_CHAPTERS) ? kBox : kBox + 60;
}

void PlaceBooks(Placer& at, int top, int bottom) {
    const int x = kMargin;
    at.Place(IDC_BOOKS_LABEL, x, top, kBooksWidth, kLabel);
    const int buttons = bottom - kButton;
    // The list takes what the label and the buttons leave. From top 7 to bottom 275 the buttons
    // start at 260, and the list runs from 16 for 240 units, ending one gap above them.
    at.Place(IDC_BOOKS, x, top + kLabel, kBooksWidth, buttons - kGap - top - kLabel);
    const int half = (kBooksWidth - kGap) / 2;
    at.Place(IDC_ADD_BOOKS, x, buttons, half, kButton);
    // The second button takes the width left over, so an odd unit lost in halving does not leave
    // the right edge ragged.
    at.Place(IDC_REMOVE_BOOK, x + half + kGap, buttons, kBooksWidth - half - kGap, kButton);
}

// Stacks its rows from the top with a running y and gives the rest of the height to the chapters
// and the preview, so only those two grow with the window.
void PlaceBook(Placer& at, int x, int width, int top, int bottom) {
    int y = top;
    at.Place(IDC_ENCODING_LABEL, x, y + 2, 60, kLabel);
    at.Place(IDC_ENCODING, x + 62, y, 120, kBox + 80);  // with its drop-down
    y += kBox + 2;
    // The book's facts on a line of their own, which they fill.
    at.Place(IDC_BOOK_FACTS, x, y + 2, width, kLabel);
    y += kLabel + kGap;
    at.Place(IDC_HEADING_LABEL, x, y + 2, 60, kLabel);
    at.Place(IDC_HEADING, x + 62, y, width - 62 - 40 - kGap, kBox);
    // A button is 15 high and a box 13, so starting one unit higher centres it on the box; the 9
    // high labels start 2 lower for the same reason.
    at.Place(IDC_APPLY_HEADING, x + width - 40, y - 1, 40, kButton);
    y += kButton + kGap;
    at.Place(IDC_CHAPTERS_LABEL, x, y, width, kLabel);
    y += kLabel;
    const int rest = bottom - y;
    // The preview's label and gap come off first, then the chapters get three fifths. With 212
    // units left, (212 - 9 - 4) * 3 / 5 = 119 go to the chapters and 80 to the preview.
    const int chapters = (rest - kLabel - kGap) * 3 / 5;
    at.Place(IDC_CHAPTERS, x, y, width, chapters);
    y += chapters + kGap;
    at.Place(IDC_PREVIEW_LABEL, x, y, width, kLabel);
    y += kLabel;
    at.Place(IDC_PREVIEW, x, y, width, bottom - y);
}

// The conversion and the cleaning, under the output: the ticks in two
// columns beside their label, then the pattern and the preview's button.
void PlaceTextChoices(Placer& at, int left, int top) {
    const int inner = kChoicesWidth - 12;
    const int box = inner - kRowLabelWidth;
    int y = top;
    at.Place(IDC_CONVERT_LABEL, left, y + 2, kRowLabelWidth, kLabel);
    at.Place(IDC_CONVERT, left + kRowLabelWidth, y, box, kBox + 100);
    y += kBox + kGap;
    at.Place(IDC_CLEANING_LABEL, left, y + 1, kRowLabelWidth, kLabel);
    const int ticks[] = {IDC_CLEAN_URLS,   IDC_CLEAN_ADS,    IDC_CLEAN_TITLES, IDC_CLEAN_BLANKS,
                         IDC_CLEAN_INDENT, IDC_CLEAN_SPACES, IDC_CLEAN_UNWRAP};
    const int column = box / 2;
    for (int tick = 0; tick < static_cast<int>(std::size(ticks)); ++tick) {
        // Even ticks go left and odd ones right, a new row after each pair: tick 5 is in the right
        // column of the third row, 22 units down.
        at.Place(ticks[tick], left + kRowLabelWidth + (tick % 2) * column, y + (tick / 2) * 11,
                 column - 2, kLabel + 1);
    }
    // Seven ticks in pairs fill four rows of 11 units. The 4 is not derived from the array, so a
    // ninth tick would need it raised.
    y += 4 * 11 + kGap;
    at.Place(IDC_REMOVE_LABEL, left, y + 2, kRowLabelWidth, kLabel);
    at.Place(IDC_REMOVE, left + kRowLabelWidth, y, box, kBox);
    y += kBox + kGap;
    at.Place(IDC_PREVIEW_CLEANING, left + inner - 80, y, 80, kButton);
}

void PlaceChoices(Placer& at, int x, int top, int bottom) {
    const int width = kChoicesWidth;
    at.Place(IDC_CHOICES_GROUP, x, top, width, bottom - top);
    const int left = x + 6;
    const int inner = width - 12;
    const int box = inner - kRowLabelWidth;
    int y = top + 12;
    at.Place(IDC_FORMAT_LABEL, left, y + 2, kRowLabelWidth, kLabel);
    at.Place(IDC_FORMAT, left + kRowLabelWidth, y, box, kBox + 60);
    // Each row holds its label, the TXT control and the EPUB control; 0 means that TXT has none
    // there. The order has to match the labels that ui::RowLabels gives.
    const int rows[][3] = {
        {IDC_ROW1_LABEL, IDC_TXT_CUT, IDC_EPUB_BOOKS},
        {IDC_ROW2_LABEL, IDC_TXT_VALUE, IDC_EPUB_CHAPTERS},
        {IDC_ROW3_LABEL, IDC_TXT_PLACE, IDC_EPUB_TITLE},
        {IDC_ROW4_LABEL, IDC_TXT_NAMES, IDC_EPUB_AUTHOR},
        {IDC_ROW5_LABEL, IDC_TXT_TO, IDC_EPUB_LANGUAGE},
        {IDC_ROW6_LABEL, 0, IDC_EPUB_COVER},
    };
    for (const auto& row : rows) {
        y += kBox + kGap;
        at.Place(row[0], left, y + 2, kRowLabelWidth, kLabel);
        // Both panels' controls get the same place whatever the format is, so a change of format
        // needs no new layout.
        if (row[1] != 0) at.Place(row[1], left + kRowLabelWidth, y, box, HeightOf(row[1]));
        // The cover's box gives up 18 units, 16 for its button and 2 between them: the box is 92
        // wide instead of 110.
        const int coverButton = row[2] == IDC_EPUB_COVER ? 16 + 2 : 0;
        at.Place(row[2], left + kRowLabelWidth, y, box - coverButton, HeightOf(row[2]));
        if (coverButton != 0) at.Place(IDC_BROWSE_COVER, left + inner - 16, y - 1, 16, kButton);
    }
    y += kBox + kGap + 2;
    at.Place(IDC_OWN_CHOICES, left, y, inner, kLabel + 1);
    y += kLabel + kGap + 2;
    at.Place(IDC_OUTPUT_LABEL, left, y, inner, kLabel);
    y += kLabel;
    at.Place(IDC_OUTPUT_FOLDER, left, y, inner - 18, kBox);
    at.Place(IDC_BROWSE_FOLDER, left + inner - 16, y - 1, 16, kButton);
    y += kBox + kGap + 2;
    PlaceTextChoices(at, left, y);
}

// The heights used here add up to the bottomHeight in Layout, 17 + 12 + 48 + 15 = 92. A row added
// here must be added there too.
void PlaceBottom(Placer& at, int width, int top) {
    int y = top;
    at.Place(IDC_COMMAND_LABEL, kMargin, y + 2, 52, kLabel);
    at.Place(IDC_COMMAND, kMargin + 54, y, width - 2 * kMargin - 54, kBox);
    y += kBox + kGap;
    at.Place(IDC_PROGRESS, kMargin, y, width - 2 * kMargin, 8);
    y += 8 + kGap;
    at.Place(IDC_REPORT, kMargin, y, width - 2 * kMargin, kReport);
    y += kReport + kGap;
    int x = kMargin;
    for (const int id : {IDC_START, IDC_CANCEL, IDC_OPEN_FOLDER, IDC_DEFAULTS}) {
        at.Place(id, x, y, kButtonWidth, kButton);
        x += kButtonWidth + kGap;
    }
    const int help = width - kMargin - kButtonWidth;
    at.Place(IDC_HELP_GUIDE, help, y, kButtonWidth, kButton);
    // The tick fills the space between the last button and Help, with a gap on both sides.
    at.Place(IDC_SEND_TO, x + kGap, y + 3, help - x - 2 * kGap, kLabel + 1);
}

}  // namespace

// Works out the three columns and the strip below them, from the bottom up and from the right
// inwards. The controls move when `at` is destroyed at the end.
void CBooksWnd::Layout() {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    Placer at(m_hWnd);
    // Below the smallest size the controls run past the client's edge instead of being squeezed to
    // negative widths.
    const int width = std::max(at.ToUnitsX(client.right), kSmallestWidth);
    const int height = std::max(at.ToUnitsY(client.bottom), kSmallestHeight);
    const int bottomHeight = kBox + kGap + 8 + kGap + kReport + kGap + kButton;
    const int bottomTop = height - kMargin - bottomHeight;
    const int areaBottom = bottomTop - kGap - 2;
    PlaceBooks(at, kMargin, areaBottom);
    const int choicesX = width - kMargin - kChoicesWidth;
    const int bookX = kMargin + kBooksWidth + kGap + 2;
    PlaceBook(at, bookX, choicesX - kGap - 2 - bookX, kMargin, areaBottom);
    PlaceChoices(at, choicesX, kMargin - 2, areaBottom);
    PlaceBottom(at, width, bottomTop);
}

void CBooksWnd::OnSize(UINT type, LPARAM) {
    // A minimized window has no client area to lay out.
    if (type != SIZE_MINIMIZED) Layout();
}

LRESULT CBooksWnd::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
    // Windows can send this message while the window is still being created, before the handle is
    // kept; without it the units cannot be mapped.
    if (m_hWnd == nullptr) return 0;
    RECT smallest{0, 0, kSmallestWidth, kSmallestHeight};
    MapDialogRect(m_hWnd, &smallest);
    // The smallest size is that of the client area, while the limit is for the whole window, so
    // the frame is added. This moves left and top below zero, which is why the limit below is
    // taken from differences.
    AdjustWindowRectEx(&smallest, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
    auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
    limits->ptMinTrackSize = {smallest.right - smallest.left, smallest.bottom - smallest.top};
    return 0;
}

LRESULT CBooksWnd::OnDpiChanged(WPARAM, LPARAM) {
    // The dialog manager scales the dialog's font and takes the size the
    // system suggests; the layout follows once it has, from the new units.
    Default();
    // Posted, not called, so that Layout runs only after this message has been dealt with.
    PostMessageW(m_hWnd, WM_BOOKS_RELAYOUT, 0, 0);
    return 0;
}

LRESULT CBooksWnd::OnRelayout(WPARAM, LPARAM) {
    Layout();
    return 0;
}
