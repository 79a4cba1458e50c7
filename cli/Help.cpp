// The help, made from the table of options: the usage lines, a paragraph of
// what the tool does, each option's words in a column, and examples.
#include <algorithm>
#include <string>
#include <string_view>

#include "CommandLine.h"
#include "OptionTable.h"
#include "Translation.h"

namespace quillan::cli {

namespace {

// Where an option's words start: after two spaces, the option and two more.
constexpr std::size_t kWordsColumn = 19;

// One option's line of the help: its label, then its words, every line of
// them after the first starting in the same column.
std::wstring HelpLines(const HelpRow& row) {
    std::wstring label = L"  " + std::wstring(row.label);
    label.resize(std::max(label.size() + 2, kWordsColumn), L' ');
    const std::wstring words = Translate(row.text);
    std::wstring lines = label;
    std::size_t from = 0;
    while (from <= words.size()) {
        const std::size_t end = std::min(words.find(L'\n', from), words.size());
        if (from > 0) lines += std::wstring(kWordsColumn, L' ');
        lines += words.substr(from, end - from) + L"\n";
        from = end + 1;
    }
    return lines;
}

std::wstring OptionLines() {
    std::wstring lines = Translate("Options:") + L"\n";
    for (const CommandOption& option : OptionTable()) {
        for (const HelpRow& row : option.help) lines += HelpLines(row);
    }
    return lines;
}

}  // namespace

// One text of the catalogue for each paragraph or option, so that a
// translation may wrap and align it as a whole.
std::wstring UsageText() {
    return Translate(
               "Usage: quillan [--size=KB | --parts=N | --chars=N]\n"
               "               [--cut=byte|char|line|chapter] [--encoding=NAME] [--to=ENC]\n"
               "               [--convert=NAME] [--dry-run] SOURCE [OUTPUT]\n"
               "       quillan --chapters=K [--name=index|title] [--heading=REGEX]\n"
               "               [--toc=FILE] SOURCE [OUTPUT]\n"
               "       quillan --list-chapters [--heading=REGEX] [--encoding=NAME] SOURCE\n"
               "       quillan --format=epub [--chapters=K] [--title=TEXT] [--author=TEXT]\n"
               "               [--language=TAG] [--cover=IMAGE] SOURCE [OUTPUT]\n") +
           Translate(
               "Cut a text file into numbered pieces named OUTPUT + stem + 000.txt, 001.txt, ...\n"
               "When OUTPUT names an existing folder, the pieces go into it; any other OUTPUT\n"
               "is used unchanged as the start of every piece name (out/x- gives\n"
               "out/x-book000.txt). Without OUTPUT the pieces go beside the source; an empty\n"
               "OUTPUT means the current directory.\n") +
           L"\n" + OptionLines() + L"\n" +
           Translate(
               "Example, pieces a phone or e-reader opens: whole lines, UTF-8, at most 400 KB:\n"
               "  quillan --size=400 --cut=line --to=utf-8 book.txt out/\n") +
           Translate(
               "Example, an EPUB book for an e-reader, and one book per 50 chapters:\n"
               "  quillan --format=epub book.txt out/\n"
               "  quillan --chapters=50 --format=epub book.txt out/\n");
}

}  // namespace quillan::cli
