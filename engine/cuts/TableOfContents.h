// A book's table of contents as a text file, in the form that
// `quillan --list-chapters` prints: one heading a line, its line number in
// the book, a tab and its title in UTF-8, each line ended by LF. The
// command line takes such a file back, edited, to say which lines are the
// chapters and what they are called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillan {

struct TocEntry {
    std::uint64_t line = 0;  // from 1
    std::string title;       // UTF-8, neither empty nor holding a line end
    // Where ReadToc found it, from 1, for a message about it: no part of
    // what it says.
    std::size_t fileLine = 0;

    bool operator==(const TocEntry& other) const {
        return line == other.line && title == other.title;
    }
};

// The file's text. A title's CR and LF become spaces, so that every entry
// stays one line.
std::string TocText(const std::vector<TocEntry>& entries);

// The line of the file that is not an entry: not "digits TAB title", a
// title that is empty or not UTF-8, or a line number that is 0, beyond 64
// bits, or not above the one before.
struct TocError {
    std::size_t fileLine = 0;  // from 1
};

// The entries of a file's text. It may open with a UTF-8 byte-order mark,
// end its lines in CR LF, hold blank lines, and lack the last line's end.
std::variant<std::vector<TocEntry>, TocError> ReadToc(std::string_view text);

}  // namespace quillan
