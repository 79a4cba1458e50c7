#include "BashCompletion.h"

#include <vector>

#include "OptionTable.h"
#include "WideText.h"

// The script is built by appending only: GCC 12 warns falsely (-Wrestrict)
// on a text put in front of a std::string.
namespace quillan::cli {

namespace {

std::string Narrow(std::wstring_view text) {
    return Utf8FromWide(std::wstring(text));
}

// "a | b | c", the options of `kinds` as the patterns of a case.
std::string NamesOf(std::initializer_list<ValueKind> kinds) {
    std::string names;
    for (const ValueKind kind : kinds) {
        for (const CommandOption& option : OptionTable()) {
            if (option.value != kind) continue;
            if (!names.empty()) names += " | ";
            names += Narrow(option.name);
        }
    }
    return names;
}

// One case for each option that takes a word: the words it offers.
void AppendWordCases(std::string& script, std::string_view indent) {
    for (const CommandOption& option : OptionTable()) {
        if (option.value != ValueKind::Word && option.value != ValueKind::Words) continue;
        script += indent;
        script += Narrow(option.name);
        script += ") values=\"";
        for (std::size_t at = 0; at < option.words.size(); ++at) {
            if (at > 0) script += ' ';
            script += Narrow(option.words[at]);
        }
        script += "\" ;;\n";
    }
}

// Appends `lines`, each after `indent`.
void AppendIndented(std::string& script, std::string_view indent,
                    std::initializer_list<std::string_view> lines) {
    for (const std::string_view line : lines) {
        script += indent;
        script += line;
        script += '\n';
    }
}

// The options that take a file's name: file names after their "=".
void AppendFileCase(std::string& script, std::string_view indent) {
    const std::string names = NamesOf({ValueKind::File});
    if (names.empty()) return;
    AppendIndented(script, indent,
                   {names + ")", "    mapfile -t COMPREPLY < <(compgen -f -- \"${current#*=}\")",
                    "    compopt -o filenames", "    return 0", "    ;;"});
}

// After a number or a text, nothing is offered.
void AppendFreeValueCase(std::string& script, std::string_view indent) {
    AppendIndented(
        script, indent,
        {NamesOf({ValueKind::Count, ValueKind::Text}) + ")",
         "    # A number or a text follows: nothing to offer.", "    return 0", "    ;;"});
}

// Every option, with "=" after those that take a value, then the short
// names and "--", in lines that fit the script's width.
void AppendEveryOption(std::string& script) {
    std::vector<std::string> words;
    for (const CommandOption& option : OptionTable()) {
        words.push_back(Narrow(option.name));
        if (option.value != ValueKind::None) words.back() += '=';
    }
    for (const CommandOption& option : OptionTable()) {
        if (!option.shortName.empty()) words.push_back(Narrow(option.shortName));
    }
    words.emplace_back("--");
    constexpr std::size_t kWidth = 88;
    constexpr std::string_view kIndent = "            ";
    std::size_t lineStart = script.size() - 23;  // after `        local options="`
    for (std::size_t at = 0; at < words.size(); ++at) {
        if (at > 0 && script.size() - lineStart + 1 + words[at].size() > kWidth) {
            script += '\n';
            lineStart = script.size();
            script += kIndent;
        } else if (at > 0) {
            script += ' ';
        }
        script += words[at];
    }
}

}  // namespace

std::string BashCompletion() {
    std::string script =
        "# bash completion for quillan: its options, the values of those that take\n"
        "# a word, and file names for SOURCE, OUTPUT and the options that take one.\n"
        "# Made by quillan-completion from quillan's table of options.\n"
        "_quillan() {\n"
        "    local current=${COMP_WORDS[COMP_CWORD]}\n"
        "    local previous=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local values=\n"
        "    case $previous in\n";
    AppendFreeValueCase(script, "        ");
    AppendWordCases(script, "        ");
    script +=
        "    esac\n"
        "    if [[ $current == --*=* ]]; then\n"
        "        case ${current%%=*} in\n";
    AppendWordCases(script, "            ");
    AppendFileCase(script, "            ");
    script +=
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
        "        local options=\"";
    AppendEveryOption(script);
    script +=
        "\"\n"
        "        mapfile -t COMPREPLY < <(compgen -W \"$options\" -- \"$current\")\n"
        "        [[ ${COMPREPLY[0]-} == *= ]] && compopt -o nospace\n"
        "        return 0\n"
        "    fi\n"
        "    mapfile -t COMPREPLY < <(compgen -f -- \"$current\")\n"
        "    compopt -o filenames\n"
        "}\n"
        "complete -F _quillan quillan\n";
    return script;
}

}  // namespace quillan::cli
