/*
 * Keeps one record for each heading row, holding the row as found beside the tick and title the
 * user may change, so edits can be undone or compared without reading the book again. The row
 * itself is left alone. A table of contents is made from the ticked records, and one read back is
 * matched to them by line number.
 */
#include "ChapterEdits.h"

#include <algorithm>

namespace quillan::model {

namespace {

// No byte of a multi-byte UTF-8 character equals one of these, so trimming by bytes never splits a
// character.
bool IsSpace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

// A title as one line, without white space around it (U+3000 too).
std::string OneLine(std::string_view title) {
    std::string line(title);
    std::replace_if(
        line.begin(), line.end(), [](char byte) { return byte == '\r' || byte == '\n'; }, ' ');
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    // Spaces and U+3000 can alternate, so passes repeat until one removes nothing: U+3000, space,
    // U+3000, title takes two passes to strip and a third to end.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        while (!line.empty() && IsSpace(line.back())) line.pop_back(), trimmed = true;
        while (!line.empty() && IsSpace(line.front())) line.erase(0, 1), trimmed = true;
        if (line.ends_with(kIdeographicSpace)) line.resize(line.size() - 3), trimmed = true;
        if (line.starts_with(kIdeographicSpace)) line.erase(0, 3), trimmed = true;
    }
    return line;
}

}  // namespace

ChapterEdits::ChapterEdits(const std::vector<ChapterRow>& rows) {
    m_chapters.reserve(rows.size());
    for (const ChapterRow& row : rows) m_chapters.push_back({row, true, row.title});
}

void ChapterEdits::Rename(std::size_t index, std::string_view title) {
    EditedChapter& chapter = m_chapters.at(index);
    std::string line = OneLine(title);
    chapter.title = line.empty() ? chapter.row.title : std::move(line);
}

void ChapterEdits::Revert() {
    for (EditedChapter& chapter : m_chapters) {
        chapter.ticked = true;
        chapter.title = chapter.row.title;
    }
}

bool ChapterEdits::Edited() const {
    return std::any_of(m_chapters.begin(), m_chapters.end(), [](const EditedChapter& chapter) {
        return !chapter.ticked || chapter.title != chapter.row.title;
    });
}

std::vector<TocEntry> ChapterEdits::Toc() const {
    std::vector<TocEntry> entries;
    for (const EditedChapter& chapter : m_chapters) {
        if (chapter.ticked) entries.push_back({chapter.row.line, chapter.title});
    }
    return entries;
}

std::size_t ChapterEdits::ApplyToc(const std::vector<TocEntry>& entries) {
    for (EditedChapter& chapter : m_chapters) chapter.ticked = false;
    std::size_t unmatched = 0;
    for (const TocEntry& entry : entries) {
        const auto found = std::lower_bound(m_chapters.begin(), m_chapters.end(), entry.line,
                                            [](const EditedChapter& chapter, std::uint64_t line) {
                                                return chapter.row.line < line;
                                            });
        if (found == m_chapters.end() || found->row.line != entry.line) {
            ++unmatched;
            continue;
        }
        found->ticked = true;
        // Of two entries on one line the later title stays; an empty title brings back the
        // heading's own.
        Rename(static_cast<std::size_t>(found - m_chapters.begin()), entry.title);
    }
    return unmatched;
}

}  // namespace quillan::model
