// The titles of a collection of stories or poems that carry no number: found
// by the book's layout alone, and only in a book where no numbered heading
// or keyword was found. Two layouts are taken, each only when the whole
// book keeps to it:
// - a separator line (-----, ＊＊＊) before every title, and nearly every
//   separator of the book followed by a short line that is no sentence;
// - the book's own table of contents at its start, its entries then found
//   in the same order further on, each with a blank line or a separator
//   before it, most of the entries so found.
// Lines of prose or verse that happen to be short fit neither: they are not
// all set apart the same way, nor named in a list at the book's start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillan {

// The longest line, in characters, taken for such a title.
inline constexpr std::size_t kLongestCollectionTitle = 20;

// A line found to be a title.
struct CollectionTitle {
    std::uint64_t offset = 0;
    std::uint32_t line = 0;
    std::string text;
    std::uint32_t linesBefore = 0;  // lines before it that are not blank
};

class CollectionTitles {
public:
    // The lines of the book in order, while it has no heading. `utf8` is the
    // line without white space around it, or nothing for a line known to be
    // too long for a title.
    void Blank() { m_blankBefore = true; }
    void Line(std::optional<std::string_view> utf8, std::uint64_t offset, std::uint32_t line);
    // The book has a heading, or is too long to be held back: no titles.
    void GiveUp();
    bool Active() const { return m_active; }
    // The offset of the first line that may yet be a title: the text from
    // there waits for the end of the book.
    std::optional<std::uint64_t> WaitsFrom() const;
    // At the end of the book: the titles, or none when its layout is not
    // one of a collection.
    std::vector<CollectionTitle> Titles() const;

    // Text held back for titles that may come: a collection's text beyond
    // this is no longer looked at.
    static constexpr std::uint64_t kLongestHeld = 64ULL * 1024 * 1024;

private:
    // A short line that no sentence punctuation marks as prose.
    struct Short {
        std::string text;
        std::uint64_t offset;
        std::uint32_t line;
        std::uint32_t index;  // among the lines that are not blank
        bool blankBefore;
        bool afterSeparator;
    };
    // The book's own table of contents: the shorts [begin, end), each
    // entry with the first short that writes it, and `repeat`, the first
    // short that writes again a line before it.
    struct Contents {
        std::size_t begin;
        std::size_t end;
        std::size_t repeat;
        std::unordered_map<std::string_view, std::size_t> entries;
    };
    std::optional<Contents> FindContents() const;
    std::vector<CollectionTitle> BySeparators() const;
    std::vector<CollectionTitle> ByContents() const;
    static CollectionTitle Taken(const Short& line);

    std::vector<Short> m_shorts;
    std::uint32_t m_nLines = 0;       // lines read that are not blank
    std::uint32_t m_nSeparators = 0;  // separator lines among them
    bool m_blankBefore = true;        // the book's start counts as a blank line
    bool m_afterSeparator = false;    // only blank lines since a separator line
    bool m_active = true;
};

// Whether `utf8`, a line without white space around it, is a separator: one
// mark (- — = * ＊ ※ ~ ～ · ☆ ★ ◆ ◇ #) written three times or more, spaces
// between allowed.
bool IsSeparatorLine(std::string_view utf8);

}  // namespace quillan
