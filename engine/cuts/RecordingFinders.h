// Finders for a first pass, which write nothing: they cut nowhere and only
// keep what the text tells (its length, its chapters), so that the driver
// that writes the pieces also reads the source for the passes before.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Chapters.h"
#include "CutFinder.h"

namespace quillan {

// The length of the text, for equal parts.
class TextLengthFinder final : public CutFinder {
public:
    // Every stretch is counted where it lies.
    std::uint8_t* Room() override { return nullptr; }
    void Took(std::uint32_t count) override;
    void Take(const TextStretch& stretch) override;
    const std::vector<std::uint64_t>& Cuts() const override { return m_none; }
    bool Done() const override { return m_ended; }
    bool AnyText() const override { return m_nText > 0; }
    std::uint64_t SettledTo() const override { return m_nText; }

    std::uint64_t Length() const { return m_nText; }

private:
    const std::vector<std::uint64_t> m_none{};
    std::uint64_t m_nText = 0;
    bool m_ended = false;
};

// The book's chapters, every one once the text has ended; and its length.
class ChapterRecorder final : public CutFinder {
public:
    explicit ChapterRecorder(const HeadingSearch& search);

    std::uint8_t* Room() override;
    void Took(std::uint32_t count) override;
    // Stored line ends are read where they lie.
    void Take(const TextStretch& stretch) override;
    const std::vector<std::uint64_t>& Cuts() const override { return m_none; }
    bool Done() const override { return m_ended; }
    bool AnyText() const override { return m_nStart + m_nKept > 0; }
    std::uint64_t SettledTo() const override { return 0; }

    BookChapters TakeChapters() { return std::move(m_book); }

private:
    ChapterFinder m_finder;
    const bool m_utf16;
    const std::vector<std::uint64_t> m_none{};
    // A stretch and, before it, a UTF-16 unit's first byte from the one before.
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_nStart = 0;  // offset of the text not yet given to the chapter finder
    std::uint32_t m_nKept = 0;
    BookChapters m_book;
    bool m_ended = false;
};

}  // namespace quillan
