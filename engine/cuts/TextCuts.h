// Cuts that keep characters, lines or chapters whole. A TextCutFinder is
// fed the text in stretches and finds where each piece ends: the one
// version of every text cut, whether the driver (CutDriver.h) writes the
// pieces as it reads or finds every cut in a first pass; for whole chapters
// of a size it is fed the text once its chapter starts are known
// (ChapterCutFinder.h). PlannedCuts end the pieces at cuts known before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "CutFinder.h"
#include "CutModes.h"
#include "CutRule.h"
#include "TextBlock.h"
#include "TextEncoding.h"

namespace quillan {

struct TextCutRule {
    CutAt at = CutAt::Character;
    std::optional<TextEncoding> encoding;  // nothing: not known, every byte a character
    SplitMode mode = SplitMode::FixedSize;
    // FixedSize: bytes of text a piece holds at most; CharCount: characters
    // a piece holds; EqualParts: the share of each part in bytes of text.
    std::uint64_t limit = 0;
    std::uint32_t parts = 0;  // EqualParts: how many
    std::uint32_t markLength =
        0;  // a byte-order mark opening the text: a character counted as none
    // FixedSize: the bytes each character takes in the pieces, when they
    // are not the source's own; nothing: the source's bytes count.
    std::function<std::uint32_t(const std::uint8_t* bytes, Character character)> weigh;
    // With `weigh`: a well-formed UTF-8 character weighs its own bytes (UTF-8
    // pieces of a UTF-8 text), so that runs of them are counted at once and
    // only the bytes that are none are weighed.
    bool weighsOwnBytes = false;

    // CutAt::Chapter: where chapters begin, in order; more may be added to
    // the finder as they are found (TextCutFinder::AddChapterStart).
    std::vector<std::uint64_t> chapterStarts;

    // Whether the limit counts characters, or their bytes in the pieces.
    bool Counts() const {
        return mode == SplitMode::CharCount || (mode == SplitMode::FixedSize && weigh);
    }
};

// Finds the cuts of `rule` in a text given in stretches, in order.
class TextCutFinder final : public CutFinder {
public:
    explicit TextCutFinder(TextCutRule rule);
    ~TextCutFinder() override;
    TextCutFinder(const TextCutFinder&) = delete;
    TextCutFinder& operator=(const TextCutFinder&) = delete;

    std::uint8_t* Room() override;
    void Took(std::uint32_t count) override;
    // Takes a stored stretch for cuts that count no characters by its text
    // after the last line end that the next cut cannot come before: only
    // that much is folded into text.
    void Take(const TextStretch& stretch) override;
    // A cut found before the text ended lies inside it: a piece that ends
    // with the text is the last, so no cut at its end is given.
    const std::vector<std::uint64_t>& Cuts() const override { return m_cuts; }
    bool Done() const override;
    bool AnyText() const override { return m_anyText; }
    // Equal parts of a text of two characters or more are surely cut.
    bool SurelyCuts() const override;
    std::uint64_t SettledTo() const override;

    // A chapter start found after those of the rule, beyond the last one
    // given, and at or beyond all the text given so far: a finder of chapters
    // hands the text on only once it knows every start in it.
    void AddChapterStart(std::uint64_t offset);

private:
    // Finds the cuts that the text seen so far settles; `wholeCharacters`:
    // the text given ends at a character's end.
    void FindCuts(bool ended, bool wholeCharacters = false);
    // Took, for text that ends at a character's end.
    void TookWhole(std::uint32_t count);
    // Take of a stored stretch for cuts that count nothing, whose next
    // limit is past the stretch's lookahead or in its last line.
    void TakeStored(const TextStretch& stretch);
    // Take for UTF-8 that weighs its own bytes; false for a stretch of
    // fewer than two line ends, which is taken as any other.
    bool TakeOwnBytes(const TextStretch& stretch);
    // Where FindCuts looks for the next cut (pieces of a size or equal
    // parts): the cut comes at or before it.
    std::uint64_t NextLimit() const;
    // Where the piece that starts at m_nStart ends, at `limit` or before it.
    std::uint64_t CutBefore(std::uint64_t limit) const;
    std::uint64_t LastLineEndIn(std::uint64_t from, std::uint64_t end) const;
    std::uint64_t LastChapterStartIn(std::uint64_t from, std::uint64_t end) const;
    // Counting: what was counted from the chapter start `at` (passed) on.
    std::optional<std::uint64_t> CountedSinceChapterStart(std::uint64_t at) const;
    std::uint64_t LastCharacterEndIn(std::uint64_t end) const;
    // Where the first character of the current piece starts and ends. A
    // byte-order mark opening the text belongs to the character after it,
    // so that no piece holds the mark alone.
    std::uint64_t FirstCharacterStart() const;
    std::uint64_t FirstCharacterEnd() const;
    // Counts characters on from m_nKnown, or their weights, until the next
    // would pass the limit (true) or the text seen runs out.
    bool CountCharacters(std::uint64_t frontier);
    struct Weighed {
        std::uint32_t length;
        std::uint32_t weight;
    };
    Weighed WeighCharacter(const std::uint8_t* bytes, std::size_t available);
    // Counts on, as CountCharacters, while the characters' weights are
    // known, no chapter start is passed and the limit is not reached.
    void CountKnownCharacters(std::uint64_t frontier);
    void Cut(std::uint64_t at);
    bool IsLineFeedAt(std::uint64_t at) const;
    // Bytes of the smallest character: a UTF-16 unit, or a byte.
    std::uint32_t Step() const;
    // Keeps what the next stretch needs of this one: from m_nKnown on.
    void KeepTail();

    // The rule's chapter starts, and those added: kept once, not in the rule.
    std::vector<std::uint64_t> m_chapterStarts;
    const TextCutRule m_rule;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_nBase = 0;     // offset of the buffer's first byte in the text
    std::uint32_t m_nCount = 0;    // bytes in the buffer
    std::uint64_t m_nStart = 0;    // where the current piece starts
    std::uint64_t m_nKnown = 0;    // a place where a character starts, in the buffer, >= m_nStart
    std::uint64_t m_nCounted = 0;  // CharCount: characters from m_nStart to m_nKnown
    std::uint64_t m_nCountedInLine = 0;  // of those, the ones after the last line feed
    std::uint64_t m_nCountedInAll = 0;   // from the start of the text to m_nKnown
    // For each chapter start passed while counting, m_nCountedInAll there.
    std::vector<std::uint64_t> m_countedAtChapter;
    std::optional<std::uint64_t> m_lineEnd;  // the end of the last line feed seen
    // Counting: the weight of each character met that has a key, by its
    // key (TextCuts.cpp's KeyAt); 0 while not known.
    std::vector<std::uint8_t> m_pairWeights;
    std::uint8_t m_nKeys = 0;   // how characters are keyed; 0: no weights kept
    std::uint32_t m_nPart = 1;  // EqualParts: the part whose end is sought
    bool m_done = false;        // no further cut
    bool m_anyText = false;
    std::vector<std::uint64_t> m_cuts;
};

// Ends the pieces at cuts found before: the first piece is begun at once,
// and the text is not looked at.
class PlannedCuts final : public CutFinder {
public:
    explicit PlannedCuts(std::vector<std::uint64_t> cuts) : m_cuts(std::move(cuts)) {}
    std::uint8_t* Room() override { return nullptr; }
    void Took(std::uint32_t /*count*/) override {}
    void Take(const TextStretch& /*stretch*/) override {}
    const std::vector<std::uint64_t>& Cuts() const override { return m_cuts; }
    bool Done() const override { return true; }
    bool AnyText() const override { return true; }
    bool SurelyCuts() const override { return true; }
    std::uint64_t SettledTo() const override { return 0; }

private:
    const std::vector<std::uint64_t> m_cuts;
};

}  // namespace quillan
