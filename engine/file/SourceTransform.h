// What a read stream may pass the file's bytes through before its text-mode
// rules see them: a source whose text is changed as it is read (a book
// converted between simplified and traditional characters) is then cut,
// measured and listed as if the file held the changed text.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "TextConverter.h"

namespace quillan {

class SourceTransform {
public:
    virtual ~SourceTransform() = default;
    // Appends to `out` what the file's next `count` raw bytes become. It may
    // hold back a tail that it cannot yet change alone (a line not ended);
    // `last` says the file has ended, and everything held is handed over.
    virtual void Take(const std::uint8_t* bytes, std::size_t count, bool last,
                      ConvertedText& out) = 0;
    // Back to the file's start, for another pass: what was held is dropped.
    virtual void Restart() = 0;
    // Bytes of the file, since its start, that were no character of its
    // encoding and were replaced.
    virtual std::uint64_t Replaced() const = 0;
};

// The changed bytes of a file, read through its transform in large blocks
// and handed out as a stream asks for them.
class TransformedReads {
public:
    explicit TransformedReads(std::unique_ptr<SourceTransform> transform)
        : m_transform(std::move(transform)) {}

    SourceTransform& Transform() const { return *m_transform; }
    // Up to `count` changed bytes into `target`; fewer only at the end.
    // `readRaw` reads the file's next raw bytes, as the stream's own read.
    template <class ReadRaw>
    std::uint32_t Read(std::uint8_t* target, std::uint32_t count, ReadRaw&& readRaw);
    // The next changed byte, left to be read; false at the end.
    template <class ReadRaw>
    bool Peek(std::uint8_t& next, ReadRaw&& readRaw);
    void Restart();

private:
    // Fills the changed bytes while they are used up; false at the end.
    template <class ReadRaw>
    bool Refill(ReadRaw&& readRaw);

    static constexpr std::uint32_t kRawBlock = 256 * 1024;
    std::unique_ptr<SourceTransform> m_transform;
    std::unique_ptr<std::uint8_t[]> m_raw;
    ConvertedText m_changed;
    std::size_t m_nHandedOut = 0;
    bool m_fileEnded = false;
};

template <class ReadRaw>
bool TransformedReads::Refill(ReadRaw&& readRaw) {
    while (m_nHandedOut == m_changed.Size()) {
        if (m_fileEnded) return false;
        if (!m_raw) m_raw = std::make_unique_for_overwrite<std::uint8_t[]>(kRawBlock);
        m_changed.Clear();
        m_nHandedOut = 0;
        const std::uint32_t got = readRaw(m_raw.get(), kRawBlock);
        m_fileEnded = got == 0;
        m_transform->Take(m_raw.get(), got, m_fileEnded, m_changed);
    }
    return true;
}

template <class ReadRaw>
std::uint32_t TransformedReads::Read(std::uint8_t* target, std::uint32_t count, ReadRaw&& readRaw) {
    std::uint32_t given = 0;
    while (given < count && Refill(readRaw)) {
        const auto part = static_cast<std::uint32_t>(
            std::min<std::size_t>(count - given, m_changed.Size() - m_nHandedOut));
        std::copy_n(m_changed.Data() + m_nHandedOut, part, target + given);
        m_nHandedOut += part;
        given += part;
    }
    return given;
}

template <class ReadRaw>
bool TransformedReads::Peek(std::uint8_t& next, ReadRaw&& readRaw) {
    if (!Refill(readRaw)) return false;
    next = static_cast<std::uint8_t>(m_changed.Data()[m_nHandedOut]);
    return true;
}

inline void TransformedReads::Restart() {
    m_transform->Restart();
    m_changed.Clear();
    m_nHandedOut = 0;
    m_fileEnded = false;
}

}  // namespace quillan
