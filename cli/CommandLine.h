// The command-line face of the split engine: the arguments are parsed into
// Options, which RunCommand runs. The synopsis is UsageText()'s alone, so
// that it has one place to change.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SplitPlan.h"

namespace quillan::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// The split was interrupted (the program then ends as the signal would).
inline constexpr int kExitInterrupted = 130;

enum class Action { Split, ListChapters, ShowHelp, ShowVersion };
enum class Verbosity { Quiet, Normal, Verbose };

struct Options {
    Action action = Action::Split;
    ModeValue mode = kDefaultMode;
    std::wstring source;
    // Every SOURCE, in the order given: several only with an OUTPUT.
    std::vector<std::wstring> sources;
    std::optional<std::wstring> output;  // absent: the source's own folder
    unsigned jobs = 0;                   // books converted at once; 0: one per core
    Verbosity verbosity = Verbosity::Normal;
    CutAt cutAt = CutAt::Byte;
    std::optional<TextEncoding> encoding;  // absent: detect it
    PieceEncoding pieceEncoding = PieceEncoding::Keep;
    bool dryRun = false;  // list the pieces, write nothing
    PieceNaming naming = PieceNaming::Index;
    std::optional<std::string> headingPattern;      // UTF-8; absent: the built-in one
    std::shared_ptr<const HeadingPattern> heading;  // headingPattern, compiled once
    std::optional<std::wstring> tocPath;  // an edited table of contents: its lines are the headings
    PieceFormat format = PieceFormat::Text;
    EpubRequest epub;                      // for --format=epub
    std::optional<ChineseConfig> convert;  // --convert; absent: the text as it is
    // The conversion of `convert`, loaded once by RunCommand for every book.
    std::optional<ChineseConversion> conversion;
    CleaningRequest cleaning;  // --clean, --unwrap, --remove
};

struct ParsedCommandLine {
    std::optional<Options> options;
    std::wstring error;  // set when options is empty
};

ParsedCommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// Where the command's texts go; a terminal, a file, or a test's string.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Write(const std::wstring& text) = 0;
    virtual bool IsTerminal() const { return false; }
};

class Clock;

// Runs the command and returns its exit status. When `err` is a terminal, a
// split that takes a while shows its progress there, timed by `clock`.
int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err,
               const Clock& clock);
// The same, timed by the system's steady clock.
int RunCommand(const std::vector<std::wstring>& arguments, TextSink& out, TextSink& err);

std::wstring UsageText();

}  // namespace quillan::cli
