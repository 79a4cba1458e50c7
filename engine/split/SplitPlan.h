// Turns the chosen split mode and its number into a plan: how many bytes of
// text go into each piece and how many pieces there are.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChineseConverter.h"
#include "CleaningRequest.h"
#include "CutModes.h"
#include "TableOfContents.h"
#include "TextEncoding.h"
#include "UserNotice.h"

namespace quillan {

class HeadingPattern;

struct ModeValue {
    SplitMode m_nMode;
    std::int32_t m_nValue;  // as read from the mode's value box
};

// Each mode's value when nothing else is asked for: the dialog's boxes open
// with these, and the command-line tool takes them in their place.
inline constexpr std::int32_t kDefaultPieceKilobytes = 500;
inline constexpr std::int32_t kDefaultPartCount = 10;
inline constexpr std::int32_t kDefaultCharacterCount = 200000;
// The mode used when none is asked for.
inline constexpr ModeValue kDefaultMode{SplitMode::FixedSize, kDefaultPieceKilobytes};

// What the pieces are named after, besides their number.
enum class PieceNaming {
    Index,  // the number alone
    Title,  // the number and the heading of the chapter the piece starts in
};

// Bytes of the source's blocks a split may hold while it learns where a
// piece ends; past them it finds the ends in a first pass of their own. The
// program keeps within 16 MiB: it needs up to about 7 MiB besides (the
// converters' tables among them), and the block read last comes on top.
inline constexpr std::uint64_t kHeldTextBudget = 8 * 1024 * 1024;

// What the pieces are: text files, or EPUB books of whole chapters.
enum class PieceFormat { Text, Epub };

// What an EPUB book is told besides its text; nothing: taken from the book.
struct EpubRequest {
    std::optional<std::string> title;  // UTF-8, as the others
    std::optional<std::string> author;
    std::optional<std::string> language;    // a language tag
    std::optional<std::wstring> coverPath;  // a JPEG or PNG image
    std::optional<std::wstring> stylePath;  // CSS of the reader's own, after the books' own
    bool vertical = false;                  // text set top to bottom, lines and pages right to left
    bool wholeBook = false;  // one book of all chapters, named OUTPUT + stem + ".epub"
    bool listOnly = false;   // name each book and its chapters, and write nothing
};

// A book converted between simplified and traditional Chinese before it is
// cut: the configuration, and its converter, loaded once by the caller
// (LoadChineseConverter) and shared by every book and pass.
struct ChineseConversion {
    ChineseConfig config = ChineseConfig::S2t;
    std::shared_ptr<const ChineseConverter> converter;
};

struct SplitRequest {
    std::wstring m_strSourcePath;
    std::wstring m_strOutputDir;  // a prefix: piece names are appended unchanged
    std::vector<ModeValue> m_modes;
    // How the command-line tool cuts text as text; the dialog keeps these.
    CutAt m_nCutAt = CutAt::Byte;
    // The command-line tool's byte cut ends its first piece past the
    // source's byte-order mark and a unit of text; the dialog's cuts at the
    // count, inside the mark or just after it where the pieces are smaller.
    bool m_bMarkWithText = false;
    std::optional<TextEncoding> m_encoding = std::nullopt;  // the source's; nothing: detect it
    PieceEncoding m_nPieceEncoding = PieceEncoding::Keep;
    PieceNaming m_nNaming = PieceNaming::Index;
    // A pattern for chapter headings in place of the built-in one, compiled
    // once by the caller (HeadingPattern::Custom) and used by every pass.
    std::shared_ptr<const HeadingPattern> m_headingPattern = nullptr;
    // An edited table of contents whose lines are the chapter headings, in
    // place of those the pattern finds; none: the pattern's.
    std::shared_ptr<const std::vector<TocEntry>> m_givenHeadings = nullptr;
    // What the split may hold of the source (tests try others).
    std::uint64_t m_nHeldTextBudget = kHeldTextBudget;
    PieceFormat m_nFormat = PieceFormat::Text;
    EpubRequest m_epub = {};
    // Nothing: the text is cut as the source holds it.
    std::optional<ChineseConversion> m_conversion = std::nullopt;
    // Lines cleaned before any cut is looked for; nothing asked: none.
    CleaningRequest m_cleaning = {};
};

// Lives as long as its owner and carries over between commands: each command
// overwrites only the fields it computes.
struct SplitPlan {
    std::uint64_t m_nPieceSize = 0;
    std::uint64_t m_nFileLength = 0;  // raw bytes, before translation
    std::uint32_t m_nPieceCount = 0;
};

// Updates `plan` in place from `request` and `plan.m_nFileLength` (not 0).
// Returns nothing when the plan is accepted, else the notice refusing it.
std::optional<UserNotice> PlanSplit(SplitPlan& plan, const SplitRequest& request);

// Reads a mode's value given as text (on the command line), as the dialog
// reads its value boxes: a digit string gives its value, an optional leading
// minus a negative one; an empty text, a number beyond 32 bits, or any other
// text gives 0.
std::int32_t ReadModeValue(std::wstring_view text);

}  // namespace quillan
