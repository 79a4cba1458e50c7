#include "BashCompletion.h"

#include <vector>

#include "OptionTable.h"
#include "WideText.h"

namespace quillan::cli {

namespace {

// "a | b | c", the options of `kind` as the patterns of a case.
std::string NamesOf(ValueKind kind) {
    std::string names;
    for (const OptionSpec& option : OptionTable()) {
        if (option.value != kind) continue;
        if (!names.empty()) names += " | ";
        names += Utf8FromWide(std::wstring(option.name));
    }
    return names;
}

// One case for each option that takes a word: the words it offers.
std::string WordCases(const std::string& indent) {
    std::string cases;
    for (const OptionSpec& option : OptionTable()) {
        if (option.value != ValueKind::Word) continue;
        std::string words;
        for (const std::wstring_view word : option.words) {
            words += (words.empty() ? "" : " ") + Utf8FromWide(std::wstring(word));
        }
        cases +=
            indent + Utf8FromWide(std::wstring(option.name)) + ") values=\"" + words + "\" ;;\n";
    }
    return cases;
}

// Every option, with "=" after those that take a value, then the short
// names and "--", in lines that fit the script's width.
std::string EveryOption() {
    std::vector<std::string> words;
    for (const OptionSpec& option : OptionTable()) {
        words.push_back(Utf8FromWide(std::wstring(option.name)) +
                        (option.value == ValueKind::None ? "" : "="));
    }
    for (const OptionSpec& option : OptionTable()) {
        if (!option.shortName.empty())
            words.push_back(Utf8FromWide(std::wstring(option.shortName)));
    }
    words.push_back("--");
    constexpr std::size_t kWidth = 88;
    const std::string indent(12, ' ');
    std::string lines;
    std::size_t lineStart = 0;
    for (const std::string& word : words) {
        if (!lines.empty() && lines.size() - lineStart + word.size() + 1 > kWidth - indent.size()) {
            lines += "\n" + indent;
            lineStart = lines.size();
        } else if (!lines.empty()) {
            lines += " ";
        }
        lines += word;
    }
    return lines;
}

// The options that take a file's name, as the patterns of a case.
std::string FileCase(const std::string& indent) {
    const std::string names = NamesOf(ValueKind::File);
    if (names.empty()) return {};
    return indent + names + ")\n" + indent +
           "    mapfile -t COMPREPLY < <(compgen -f -- \"${current#*=}\")\n" + indent +
           "    compopt -o filenames\n" + indent + "    return 0\n" + indent + "    ;;\n";
}

// After a number or a text, nothing is offered.
std::string FreeValueCase(const std::string& indent) {
    std::string names = NamesOf(ValueKind::Count);
    const std::string texts = NamesOf(ValueKind::Text);
    if (!texts.empty()) names += (names.empty() ? "" : " | ") + texts;
    return indent + names + ")\n" + indent +
           "    # A number or a text follows: nothing to offer.\n" + indent + "    return 0\n" +
           indent + "    ;;\n";
}

}  // namespace

std::string BashCompletion() {
    return "# bash completion for quillan: its options, the values of those that take\n"
           "# a word, and file names for SOURCE, OUTPUT and the options that take one.\n"
           "# Made by quillan-completion from quillan's table of options.\n"
           "_quillan() {\n"
           "    local current=${COMP_WORDS[COMP_CWORD]}\n"
           "    local previous=${COMP_WORDS[COMP_CWORD - 1]}\n"
           "    local values=\n"
           "    case $previous in\n" +
           FreeValueCase("        ") + WordCases("        ") +
           "    esac\n"
           "    if [[ $current == --*=* ]]; then\n"
           "        case ${current%%=*} in\n" +
           WordCases("            ") + FileCase("            ") +
           "            *) return 0 ;;\n"
           "        esac\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$values\" -- \"${current#*=}\")\n"
           "        return 0\n"
           "    fi\n"
           "    if [[ -n $values ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$values\" -- \"$current\")\n"
           "        return 0\n"
           "    fi\n"
           "    if [[ $current == -* ]]; then\n"
           "        local options=\"" +
           EveryOption() +
           "\"\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$current\")\n"
           "        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace\n"
           "        return 0\n"
           "    fi\n"
           "    mapfile -t COMPREPLY < <(compgen -f -- \"$current\")\n"
           "    compopt -o filenames\n"
           "}\n"
           "complete -F _quillan quillan\n";
}

}  // namespace quillan::cli
