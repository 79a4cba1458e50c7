// Every option of the command line, once: its names, the kind of value it
// takes and the words it offers, its lines of the help and what it sets.
// The parser, the help and the bash completion are all made from this
// table, so that none of them can name an option the others do not know.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CommandLine.h"

namespace quillan::cli {

// The options given, by the names they were given under, for telling
// which of them clash.
struct GivenOptions {
    std::wstring mode;  // --size, --parts, --chars or --chapters; empty: none
    std::optional<CutAt> cut;
    bool to = false;
    bool convert = false;
    bool name = false;
    bool heading = false;
    bool toc = false;
    std::wstring epubOption;  // the first option of an EPUB book given, if any
    bool format = false;
    bool dryRun = false;
    bool jobs = false;
    std::wstring cleaning;  // the first option of cleaning given, if any
    bool verbose = false;
    bool quiet = false;
    std::vector<std::wstring> positional;
};

enum class ValueKind {
    None,   // a flag
    Words,  // a flag, or a list of a few words after '=' (--clean=urls,ads)
    Count,  // a mode's number: at most one of them is given
    Word,   // one of a few words
    Text,   // any text
    File,   // a file's name
};

// One line of the help: the option as the help shows it, and its words (the
// catalogue's English, broken into lines as they are shown).
struct HelpRow {
    std::wstring_view label;
    std::string_view text;
};

struct CommandOption;
// Sets the option to `value` (empty for a flag); returns the error, or nothing.
using OptionSetter = std::optional<std::wstring> (*)(const CommandOption& option, Options& options,
                                                     GivenOptions& given,
                                                     const std::wstring& value);

struct CommandOption {
    std::wstring_view name;       // "--size"
    std::wstring_view shortName;  // "-v", or empty
    ValueKind value;
    // The words a Word option takes, as they are offered (it may take
    // other spellings of them too).
    std::span<const std::wstring_view> words;
    std::span<const HelpRow> help;
    OptionSetter set;
};

std::span<const CommandOption> OptionTable();

// The option named `name` exactly (a long name, or a flag's short one).
const CommandOption* FindOption(std::wstring_view name);

// The --cut option that asks for `cut`: "--cut=line".
std::wstring CutOption(CutAt cut);

}  // namespace quillan::cli
