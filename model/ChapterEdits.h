// The user's corrections to a book's chapters: a heading unticked is no
// chapter, a title edited is what the chapter is called. They go to the
// split as an edited table of contents (TableOfContents.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "BookSurvey.h"
#include "TableOfContents.h"

namespace quillan::model {

struct EditedChapter {
    ChapterRow row;
    bool ticked = true;
    std::string title;  // UTF-8; the heading's own until edited
};

class ChapterEdits {
public:
    ChapterEdits() = default;
    explicit ChapterEdits(const std::vector<ChapterRow>& rows);

    std::size_t Size() const { return m_chapters.size(); }
    const EditedChapter& At(std::size_t index) const { return m_chapters.at(index); }

    void Tick(std::size_t index, bool ticked) { m_chapters.at(index).ticked = ticked; }
    // Line ends become spaces and white space around goes; a title left
    // empty is the heading's own again.
    void Rename(std::size_t index, std::string_view title);
    // Every chapter ticked, with its heading's title.
    void Revert();

    // Whether anything differs from the headings as found.
    bool Edited() const;
    // The ticked chapters as entries of a table of contents.
    std::vector<TocEntry> Toc() const;
    // Takes a table of contents read back: the rows on its lines ticked and
    // named by it, the others unticked. Returns how many of its entries are
    // on no row's line, and so were left out.
    std::size_t ApplyToc(const std::vector<TocEntry>& entries);

private:
    std::vector<EditedChapter> m_chapters;
};

}  // namespace quillan::model
