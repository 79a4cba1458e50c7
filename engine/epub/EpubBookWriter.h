// The piece writer of EPUB books: a book for each piece of the split, its
// pages, table of contents and identifier made as the text comes, and its
// archive written when the piece ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Chapters.h"
#include "EpubBookFiles.h"
#include "EpubFacts.h"
#include "EpubHeadings.h"
#include "EpubNames.h"
#include "PackQueue.h"
#include "PieceLabels.h"
#include "PieceTitles.h"
#include "PieceWriter.h"
#include "SplitJob.h"
#include "TextConverter.h"
#include "TextEncoding.h"

namespace quillan {

// The book's chapters and how its text is read.
struct BookText {
    const BookChapters& book;
    TextEncoding encoding;     // the source's
    std::uint32_t markLength;  // bytes of the source's own mark, left out
};

// Writes the books of one split, a book for each piece, as the text comes.
class EpubBookWriter final : public PieceWriter {
public:
    // `bookCount`: how many books the split writes, when it is known before.
    EpubBookWriter(const EpubBookFacts& facts, const BookText& text, TextConverter& converter,
                   const PieceJob& job, std::optional<std::uint32_t> bookCount)
        : m_facts(facts),
          m_book(text.book),
          m_boundaries(BoundariesOf(text.book, {})),
          m_holders(HoldersOf(text.book)),
          m_nBookCount(bookCount),
          m_converter(converter),
          m_job(job),
          m_standIns(StandInsOf(text.book)),
          m_titles({text.book, m_standIns, facts.title}, job.request.m_nNaming),
          m_encoding(text.encoding),
          m_nMarkLength(text.markLength),
          m_names(job) {}

    // The labels of the books, worked out as each is begun.
    PieceLabels& Labels() { return m_titles; }
    // The name of the `index`-th book, of the label `label`.
    std::wstring NameOf(std::uint32_t index, const PieceLabel& label);
    // The table of contents of each book of the pieces that end at `cuts`,
    // and their names, without writing: for a listing.
    struct Listed {
        std::wstring name;
        std::vector<std::string> contents;
    };
    std::vector<Listed> List(const std::vector<std::uint64_t>& cuts);
    // The book named `name` can be created; false when it cannot be.
    bool Reserve(const std::wstring& name) { return m_names.Reserve(name); }

    // A book for each piece; false when it cannot be created.
    bool Begin(const PieceStart& piece) override;
    void Write(const TextStretch& text) override;
    void End(const TextStretch& last) override;
    std::uint64_t Replaced() const { return m_nReplaced; }

private:
    // Adds the source's text to m_pending, a pair of CR LF as one LF.
    void Gather(const TextStretch& text);
    // Takes the whole characters of m_pending (all of it when `last`).
    void TakePending(bool last);
    // Takes the text from `base` on, whole characters.
    void Take(std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count);
    // The book's first page when no heading begins it.
    void BeginFirstPage(std::uint64_t start);
    // The page of the title and author, before the text of a book that
    // begins where the text does.
    void BeginTitlePage();
    // Whether the front matter's line of `text` names the book or its
    // author, which the title page shows in its place: once each.
    bool ShownByTitlePage(std::string_view text);
    void EndBook();
    // The title of the `index`-th book.
    std::string TitleOf(std::uint32_t index) const;
    // "(2/9)", or "(2)" when the count is not known.
    std::string SeriesPosition(std::uint32_t index) const;
    // The headings that hold `heading` (SIZE_MAX: none), outermost first.
    std::vector<std::size_t> HoldersInOrder(std::size_t heading) const;
    // Once a book that does not start at the text's start has its first
    // heading, `heading` or the one it starts in, the entries of the
    // headings that hold it lead to its first page, `file`.
    void PlaceBook(std::size_t heading, const std::string& file);
    // The heading's text as the book shows it.
    const std::string& HeadingText(std::size_t index) const;
    void BeginChapter(std::size_t index);
    void AddText(const std::uint8_t* bytes, std::size_t count);
    void AddLine(std::string_view line);
    // Gives the pages the line held so far, but a CR that may be its line end's.
    void PassLongLine();

    const EpubBookFacts& m_facts;
    const BookChapters& m_book;
    const std::vector<Boundary> m_boundaries;
    const std::vector<std::size_t> m_holders;  // of each heading (HoldersOf)
    const std::optional<std::uint32_t> m_nBookCount;
    TextConverter& m_converter;
    const PieceJob& m_job;
    const std::map<std::size_t, std::string> m_standIns;  // of headings XML cannot show
    BookTitles m_titles;
    PieceTitle m_shown;    // the book's title, as its pages show it
    bool m_bOnly = false;  // the book being written is the only one
    const TextEncoding m_encoding;
    const std::uint32_t m_nMarkLength;  // bytes of the source's own mark, left out
    EpubBookNames m_names;
    std::size_t m_nNext = 0;  // the next boundary
    // Deflates the books' pages, its workers started by the first book that
    // needs them and kept for the books after it; declared before the book
    // in progress, whose pages it may still hold when that goes.
    std::unique_ptr<PackQueue> m_queue;
    std::unique_ptr<BookInProgress> m_current;
    bool m_bFirstPageDue = false;            // the book begun has no page yet
    bool m_bInFront = false;                 // in the text before the first heading
    bool m_bBeganInFront = false;            // the book began before the first heading
    bool m_bPlaced = false;                  // the book's contents say where it begins
    std::size_t m_nLastHeading = SIZE_MAX;   // the heading last begun, in any book
    std::vector<std::string> m_namingLines;  // still to come, of m_facts.namingLines
    std::uint64_t m_nPieceStart = 0;
    std::vector<std::uint8_t> m_pending;  // text to take: a character cut short waits here
    std::uint64_t m_nPendingAt = 0;       // the text offset of m_pending's first byte
    std::wstring m_strName;
    PieceLabel m_label;
    std::uint32_t m_nIndex = 0;  // of the book being written
    std::uint32_t m_nWritten = 0;
    std::uint64_t m_nReplaced = 0;
    ConvertedText m_converted;
};

}  // namespace quillan
