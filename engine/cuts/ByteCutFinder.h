// The dialog's cut, at counts of bytes of text, as a cut finder: a cut rule
// of sizes (FixedSizeCut, EqualPartsCut) gives each piece's aim, and a piece
// ends there as soon as the text goes on past it. In UTF-16 read as stored
// a cut never falls between the two halves of a surrogate pair: it moves a
// unit back, or on for a piece of one unit. The text is looked at only there.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "CutFinder.h"
#include "CutRule.h"

namespace quillan {

class ByteCutFinder final : public CutFinder {
public:
    // `bigEndian`: the text is UTF-16 in that byte order; nothing: bytes.
    // `keptMark`: the bytes of a byte-order mark that opens the text and
    // that the first piece holds with text after it, however small the
    // pieces; 0: the first cut may fall inside the mark or just after it, as
    // the dialog's does.
    ByteCutFinder(std::unique_ptr<CutRule> sizes, std::optional<bool> bigEndian,
                  std::uint32_t keptMark = 0);
    ~ByteCutFinder() override;
    ByteCutFinder(const ByteCutFinder&) = delete;
    ByteCutFinder& operator=(const ByteCutFinder&) = delete;

    std::uint8_t* Room() override;
    void Took(std::uint32_t count) override;
    // Counts a stretch where it lies.
    void Take(const TextStretch& stretch) override;
    const std::vector<std::uint64_t>& Cuts() const override { return m_cuts; }
    bool Done() const override { return m_ended || m_nAim == kRestOfText; }
    bool AnyText() const override { return m_nText > 0; }
    // The dialog begins its first piece at once: a text that fits one piece
    // is written as that piece.
    bool SurelyCuts() const override { return true; }
    std::uint64_t SettledTo() const override;

private:
    // The text went on by `count` bytes (nothing: the stretch is not looked
    // at, stored with CR LF pairs and so no UTF-16).
    void Went(const std::uint8_t* bytes, std::uint32_t count);
    void FindCuts();
    // The cut for the aim m_nAim, once the text goes on past it.
    std::uint64_t CutAtAim() const;
    // Where the piece that starts at `start` may end first.
    std::uint64_t EarliestCut(std::uint64_t start) const;
    // A byte of the stretch being given or of the two before it.
    std::uint8_t ByteAt(std::uint64_t offset) const;
    // Keeps the last two bytes of the text given, for the next stretch.
    void KeepLastUnit();

    const std::unique_ptr<CutRule> m_sizes;
    const std::optional<bool> m_bigEndian;
    const std::uint32_t m_nKeptMark;
    std::unique_ptr<std::uint8_t[]> m_room;
    std::vector<std::uint64_t> m_cuts;
    std::uint64_t m_nStart = 0;  // of the piece whose end is sought
    std::uint64_t m_nAim = 0;
    // The cut for m_nAim, told once the text passed the aim; it is given
    // once text follows it too.
    std::optional<std::uint64_t> m_pending;
    std::uint64_t m_nText = 0;  // bytes of text given
    // The stretch being given, from offset m_nBase, and the two bytes before.
    const std::uint8_t* m_pStretch = nullptr;
    std::uint64_t m_nBase = 0;
    std::uint8_t m_before[2] = {0, 0};
    bool m_ended = false;
};

}  // namespace quillan
