// The readers' window's own texts, in English as the code keeps them, put
// in the user's language where they are shown: the controls' labels, the
// items of the choice lists, the row labels of the TXT and EPUB panels.
#pragma once

#include <span>
#include <string_view>

#include "ReaderChoices.h"
#include "TextEncoding.h"

namespace ui {

struct ControlText {
    int id;
    std::string_view english;
};

// The labels and buttons whose text never changes.
std::span<const ControlText> FixedTexts();

// The items of a choice list, in the order of their values.
struct ChoiceItems {
    int id;
    std::span<const std::string_view> items;
};
std::span<const ChoiceItems> ChoiceLists();

// The encodings the user may name, in the order of the encoding list after
// its first item, which is "as detected".
std::span<const quillan::TextEncoding> NamedEncodings();

// The six row labels of the panel of `kind`; an empty one hides its row.
// Row 2 of the TXT panel names the value of the cut.
std::span<const std::string_view> RowLabels(quillan::model::OutputKind kind);
std::string_view TxtValueLabel(quillan::model::TxtCut cut);

// The columns of the chapter list: the title, which the user may edit and
// so is the item's own, its line, its level.
std::span<const std::string_view> ChapterColumns();

}  // namespace ui
