/*
 * Holds the window's English texts in constant tables and hands them out as spans, so callers copy
 * nothing and the views stay valid for the whole run. Fixed labels and choice lists are tied to
 * control ids, while row labels, columns and encodings are known by position alone. The label of
 * the TXT value row depends on the cut and comes from a function of its own. Changing an order
 * here therefore changes meaning elsewhere, not just looks.
 */
#include "BooksTexts.h"

#include "Translation.h"
#include "resource.h"

namespace ui {

using quillan::Translatable;
using quillan::model::OutputKind;
using quillan::model::TxtCut;

namespace {

// The letter after & is the access key. On a label, which cannot take the focus, the key goes to
// the next control in the Tab order.
const ControlText kFixedTexts[] = {
    {IDC_BOOKS_LABEL, Translatable("&Books:")},
    {IDC_ADD_BOOKS, Translatable("&Add...")},
    {IDC_REMOVE_BOOK, Translatable("&Remove")},
    {IDC_ENCODING_LABEL, Translatable("&Encoding:")},
    {IDC_HEADING_LABEL, Translatable("Heading &pattern:")},
    {IDC_APPLY_HEADING, Translatable("Appl&y")},
    {IDC_CHAPTERS_LABEL, Translatable("C&hapters (untick a heading to remove it; F2 renames):")},
    {IDC_PREVIEW_LABEL, Translatable("Pre&view:")},
    {IDC_CHOICES_GROUP, Translatable("What to make")},
    {IDC_FORMAT_LABEL, Translatable("&Make:")},
    {IDC_OWN_CHOICES, Translatable("For the selected book &only")},
    {IDC_OUTPUT_LABEL, Translatable("Output &folder (empty: beside each book):")},
    {IDC_CONVERT_LABEL, Translatable("Te&xt conversion:")},
    {IDC_CLEANING_LABEL, Translatable("Clean:")},
    {IDC_CLEAN_URLS, Translatable("Links")},
    {IDC_CLEAN_ADS, Translatable("Site ads")},
    {IDC_CLEAN_TITLES, Translatable("Titles")},
    {IDC_CLEAN_BLANKS, Translatable("Blank runs")},
    {IDC_CLEAN_INDENT, Translatable("Indents")},
    {IDC_CLEAN_SPACES, Translatable("End spaces")},
    {IDC_CLEAN_UNWRAP, Translatable("Unwrap")},
    {IDC_REMOVE_LABEL, Translatable("Remove lines:")},
    {IDC_PREVIEW_CLEANING, Translatable("Preview c&leaning")},
    {IDC_BROWSE_COVER, Translatable("...")},
    {IDC_BROWSE_FOLDER, Translatable("...")},
    {IDC_COMMAND_LABEL, Translatable("Command l&ine:")},
    {IDC_START, Translatable("&Start")},
    {IDC_CANCEL, Translatable("Cancel")},
    {IDC_OPEN_FOLDER, Translatable("&Open folder")},
    {IDC_DEFAULTS, Translatable("&Defaults")},
    {IDC_SEND_TO, Translatable("In the Send-&to menu")},
    {IDC_HELP_GUIDE, Translatable("Help")},
};

// In this and the following lists an item's position stands for its value, so an item may be
// reworded freely but moved only together with the values it names.
const std::string_view kFormats[] = {Translatable("TXT pieces"), Translatable("EPUB books")};
const std::string_view kCuts[] = {
    Translatable("Whole chapters under a size"),
    Translatable("A number of chapters each"),
    Translatable("Pieces of a size"),
    Translatable("Equal parts"),
};
const std::string_view kPlaces[] = {Translatable("At line ends"),
                                    Translatable("Between characters")};
const std::string_view kNames[] = {Translatable("Chapter titles"), Translatable("Numbers")};
const std::string_view kPieceEncodings[] = {
    Translatable("The book's own"),
    Translatable("UTF-8"),
    Translatable("UTF-8 with mark"),
    Translatable("GB18030"),
};
const std::string_view kEpubBooks[] = {Translatable("One book"),
                                       Translatable("A book per number of chapters")};

// None, then OpenCC's configurations in the order of ChineseConfig.
const std::string_view kConversions[] = {
    Translatable("No conversion"),
    Translatable("Simplified to traditional"),
    Translatable("Traditional to simplified"),
    Translatable("Simplified to traditional (Taiwan)"),
    Translatable("Traditional (Taiwan) to simplified"),
    Translatable("Simplified to traditional (Taiwan's words)"),
    Translatable("Traditional (Taiwan's words) to simplified"),
    Translatable("Simplified to traditional (Hong Kong)"),
    Translatable("Traditional (Hong Kong) to simplified"),
    Translatable("Traditional to traditional (Taiwan)"),
    Translatable("Traditional to traditional (Hong Kong)"),
};

// Ties each list to its drop-down. The spans point into the arrays above, which must stay static.
// In IDC_CONVERT the first item is no conversion, so the items run one ahead of the
// configurations: item 1 is the first of them.
const ChoiceItems kChoiceLists[] = {
    {IDC_FORMAT, kFormats},      {IDC_TXT_CUT, kCuts},          {IDC_TXT_PLACE, kPlaces},
    {IDC_TXT_NAMES, kNames},     {IDC_TXT_TO, kPieceEncodings}, {IDC_EPUB_BOOKS, kEpubBooks},
    {IDC_CONVERT, kConversions},
};

// These are kept apart from the choice lists because the drop-down has "as detected" before them:
// its item 3 is element 2 here, UTF-8.
const quillan::TextEncoding kNamedEncodings[] = {
    quillan::TextEncoding::Gb18030, quillan::TextEncoding::Big5,    quillan::TextEncoding::Utf8,
    quillan::TextEncoding::Utf16Le, quillan::TextEncoding::Utf16Be,
};

// One entry for each of the six rows, in the order in which PlaceChoices sets them out. The last
// is empty because TXT has no control in row 6; an entry left out would shift the labels after it
// to the wrong controls.
const std::string_view kTxtRows[] = {
    Translatable("&Cut:"),
    "",  // by the cut: TxtValueLabel
    Translatable("Cut &where:"),
    Translatable("Piece &names:"),
    Translatable("Piece encodin&g:"),
    "",
};
// The same six rows for EPUB, all in use, the last being the cover with its browse button.
const std::string_view kEpubRows[] = {
    Translatable("EPUB boo&ks:"), Translatable("Chapters a boo&k:"), Translatable("&Title:"),
    Translatable("A&uthor:"),     Translatable("&Language:"),        Translatable("Co&ver:"),
};

const std::string_view kColumns[] = {Translatable("Heading"), Translatable("Line"),
                                     Translatable("Level")};

}  // namespace

std::span<const ControlText> FixedTexts() {
    return kFixedTexts;
}

std::span<const ChoiceItems> ChoiceLists() {
    return kChoiceLists;
}

std::span<const quillan::TextEncoding> NamedEncodings() {
    return kNamedEncodings;
}

std::span<const std::string_view> RowLabels(OutputKind kind) {
    // Whatever is not EPUB gets the TXT rows, so a third kind of output would need a case of its
    // own here.
    if (kind == OutputKind::Epub) return kEpubRows;
    return kTxtRows;
}

std::string_view TxtValueLabel(TxtCut cut) {
    // The two cuts by size share a label because their value is in KB for both. With no default
    // case, compilers can warn when a new cut has no label.
    switch (cut) {
        case TxtCut::ChaptersUnderSize:
        case TxtCut::Size:
            return Translatable("Si&ze in KB:");
        case TxtCut::ChaptersEach:
            return Translatable("Chapters a pie&ce:");
        case TxtCut::EqualParts:
            return Translatable("N&umber of parts:");
    }
    // Reached only for a value that none of the cases names; it gives an empty text instead of
    // leaving the function without a result.
    return "";
}

std::span<const std::string_view> ChapterColumns() {
    return kColumns;
}

}  // namespace ui
