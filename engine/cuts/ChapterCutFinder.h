// Pieces of whole chapters, found as the text is read: K chapters a piece,
// or pieces of at most a size cut before chapters. The chapter finder reads
// each stretch first; the cuts are worked out only on text whose chapter
// starts are all settled, so they are the cuts that the whole book's
// chapters would give. The chapters found are kept for the pieces' titles
// and the warnings that follow the split.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Chapters.h"
#include "CutFinder.h"
#include "TextCuts.h"

namespace quillan {

struct ChapterCutRule {
    // K chapters a piece; 0: pieces of `sized` (its `at` CutAt::Chapter).
    std::uint32_t perPiece = 0;
    TextCutRule sized;
};

class ChapterCutFinder final : public CutFinder {
public:
    ChapterCutFinder(const HeadingSearch& search, ChapterCutRule rule);
    ~ChapterCutFinder() override;
    ChapterCutFinder(const ChapterCutFinder&) = delete;
    ChapterCutFinder& operator=(const ChapterCutFinder&) = delete;

    std::uint8_t* Room() override;
    void Took(std::uint32_t count) override;
    // K chapters a piece of a text read in bytes: the chapter finder reads
    // the stretch where it lies.
    void Take(const TextStretch& stretch) override;
    const std::vector<std::uint64_t>& Cuts() const override;
    // The chapters are wanted to the end of the text, for the warnings.
    bool Done() const override { return m_ended; }
    bool AnyText() const override { return m_nText > 0; }
    // Once a chapter is known, or the text has ended: whether the book has
    // chapters at all decides how its pieces are named, from the first on.
    bool SurelyCuts() const override {
        return !Cuts().empty() && (m_ended || !m_book.starts.empty());
    }
    std::uint64_t SettledTo() const override;
    // The text read but not yet handed to the sized cut, waiting for its
    // chapters to settle.
    std::uint64_t HeldBytes() const override { return m_nWaiting; }

    // The chapters settled so far, every one once the text has ended.
    const BookChapters& Chapters() const { return m_book; }
    BookChapters TakeChapters() { return std::move(m_book); }
    // Every chapter start before this offset is in Chapters().
    std::uint64_t ChaptersSettledTo() const { return m_nSettledTo; }

private:
    // Settles the rest of the chapters, and cuts the rest of the text.
    void EndText();
    // Settles what the text so far decides, and takes the starts settled.
    void SettleStretch();
    // Takes the starts settled since the last stretch: counted, or handed to
    // the sized cut with the text they settle.
    void TakeSettledStarts();
    void CountStarts();
    // Hands the sized cut the text waiting for it and then the `count` bytes
    // of `stretch`, the text just read, as far as m_nSettledTo; the rest
    // waits.
    void FeedSized(const std::uint8_t* stretch, std::size_t count);
    // Hands the sized cut the `count` bytes of `text`, from m_nFed, as far
    // as m_nSettledTo: how many it took.
    std::size_t FeedSettled(const std::uint8_t* text, std::size_t count);
    // Keeps the `count` bytes of `text` until the chapters before them settle.
    void Wait(const std::uint8_t* text, std::size_t count);
    // The stretch was read into the sized cut's room: it takes what is
    // settled of it, and the rest waits.
    void TookDirectly(const std::uint8_t* text, std::uint32_t count);

    ChapterFinder m_finder;
    const std::uint32_t m_nPerPiece;
    BookChapters m_book;
    std::unique_ptr<std::uint8_t[]> m_room;
    std::uint32_t m_nKept = 0;  // a UTF-16 unit's first byte, from the stretch before
    const bool m_utf16;
    std::uint64_t m_nText = 0;       // bytes of text given to the chapter finder
    std::uint64_t m_nSettledTo = 0;  // chapter starts are known before this
    bool m_ended = false;
    std::size_t m_nNextStart = 0;  // the first start not yet taken
    // K chapters a piece.
    ChapterCounter m_counter;
    std::vector<std::uint64_t> m_cuts;
    // Pieces of a size: the text not yet handed to the cut, from m_nFed on.
    std::optional<TextCutFinder> m_sized;
    // Kept a stretch apiece, so that it grows without moving what it holds.
    std::deque<std::vector<std::uint8_t>> m_waiting;
    std::size_t m_nWaitingFrom = 0;  // bytes of the first stretch handed on
    std::uint64_t m_nWaiting = 0;    // bytes waiting
    std::uint64_t m_nFed = 0;
    bool m_direct = false;  // Room() gave the sized cut's room
};

}  // namespace quillan
