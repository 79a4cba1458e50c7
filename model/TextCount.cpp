#include "TextCount.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>

#include "ByteOrderMark.h"
#include "EncodingDetection.h"
#include "LineChunks.h"
#include "TextStream.h"

namespace quillan::model {

namespace {

constexpr std::uint32_t kBlockSize = 256 * 1024;

// Whether the character at `bytes` is a line feed, or the CR of a CR LF.
struct LineEndUnits {
    std::uint32_t unit;  // 1, or 2 for UTF-16
    bool bigEndian;

    bool Is(const std::uint8_t* bytes, std::uint8_t code) const {
        if (unit == 1) return bytes[0] == code;
        return bigEndian ? bytes[0] == 0 && bytes[1] == code : bytes[0] == code && bytes[1] == 0;
    }
};

class Counter {
public:
    Counter(TextEncoding encoding, std::uint32_t markLength, bool stored)
        : m_encoding(encoding),
          m_units{IsUtf16(encoding) ? 2u : 1u, encoding == TextEncoding::Utf16Be},
          m_storedForm(stored),
          m_skip(markLength) {
        m_counts.places.push_back({0, 0});
    }

    // Counts the characters of [bytes, bytes + count) that can be told from
    // them alone, or all with `last`; returns how many bytes it took.
    std::size_t Take(const std::uint8_t* bytes, std::size_t count, bool last) {
        // The encoding is chosen once a block, so that the reading of each
        // character is inlined into the loop: most of a survey's time is here.
        switch (m_encoding) {
            case TextEncoding::Gb18030:
                return TakeAll<&Gb18030CharacterAt>(bytes, count, last);
            case TextEncoding::Big5:
                return TakeAll<&Big5CharacterAt>(bytes, count, last);
            case TextEncoding::Utf8:
                return TakeAll<&Utf8CharacterAt>(bytes, count, last);
            case TextEncoding::Utf16Le:
            case TextEncoding::Utf16Be:
                break;
        }
        return TakeAll<nullptr>(bytes, count, last);
    }

    TextCounts Finish() {
        if (m_lineOpen) ++m_counts.lines;
        m_counts.textLength = m_text;
        return std::move(m_counts);
    }

private:
    using CharacterReader = Character (*)(const std::uint8_t* bytes, std::size_t available);

    // `Read` null: the encoding's reader, chosen for each character.
    template <CharacterReader Read>
    std::size_t TakeAll(const std::uint8_t* bytes, std::size_t count, bool last) {
        std::size_t at = 0;
        while (at < count && (last || count - at >= kLongestCharacter)) {
            const Character character = Read != nullptr
                                            ? Read(bytes + at, count - at)
                                            : CharacterAt(m_encoding, bytes + at, count - at);
            at += TakeCharacter(character.length, bytes + at, count - at);
        }
        return at;
    }

    std::uint32_t TakeCharacter(std::uint32_t length, const std::uint8_t* bytes,
                                std::size_t available) {
        m_stored += length;
        // Most characters are neither a line's end nor the mark: counted at once.
        if (m_skip == 0 && !IsLineEnd(length, bytes)) {
            m_text += length;
            ++m_counts.characters;
            m_lineOpen = true;
            return length;
        }
        if (m_skip > 0) {  // the byte-order mark
            m_skip -= std::min(m_skip, length);
            m_text += length;
            return length;
        }
        const bool pairedCr = length == m_units.unit && m_units.Is(bytes, '\r') &&
                              available >= 2 * length && m_units.Is(bytes + length, '\n');
        if (pairedCr) {
            // Text mode reads the pair as its LF alone; UTF-16 keeps both.
            if (m_storedForm) m_text += length;
            return length;
        }
        m_text += length;
        ++m_counts.characters;
        const bool lineFeed = length == m_units.unit && m_units.Is(bytes, '\n');
        m_lineOpen = !lineFeed;
        if (lineFeed) {
            ++m_counts.lines;
            if (m_stored >= m_nextPlace) {
                m_counts.places.push_back({m_text, m_stored});
                m_nextPlace = NextPlaceAfter(m_stored);
            }
        }
        return length;
    }

    bool IsLineEnd(std::uint32_t length, const std::uint8_t* bytes) const {
        return length == m_units.unit && (m_units.Is(bytes, '\r') || m_units.Is(bytes, '\n'));
    }

    const TextEncoding m_encoding;
    const LineEndUnits m_units;
    const bool m_storedForm;
    std::uint32_t m_skip;
    std::uint64_t m_text = 0;
    std::uint64_t m_stored = 0;
    std::uint64_t m_nextPlace = kTextPlaceSpacing;
    bool m_lineOpen = false;
    TextCounts m_counts;
};

}  // namespace

std::variant<TextCounts, CountEnd> CountText(const std::wstring& path, TextEncoding encoding,
                                             const WorkWatch& watch) {
    return CountText(path, encoding, watch, std::nullopt);
}

std::variant<TextCounts, CountEnd> CountText(const std::wstring& path, TextEncoding encoding,
                                             const WorkWatch& watch,
                                             std::optional<std::uint32_t> chunks) {
    if (chunks != 0u) {
        ChunkCount count;
        if (count.Start(path, encoding, chunks)) return count.Finish(watch);
    }
    TextReadStream source;
    if (!source.Open(path)) return CountEnd::NotOpened;
    const std::uint64_t length = source.GetLength();
    std::uint8_t start[kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, kLongestMark);
    const ByteOrderMark mark = DetectByteOrderMark({start, got});
    // The mark counts for nothing only where it is the encoding's own.
    const std::uint32_t markLength =
        EncodingOfMark(mark) == encoding ? static_cast<std::uint32_t>(MarkBytes(mark).size()) : 0;
    const bool stored = IsUtf16(encoding) || IsUtf16(mark);
    if (stored) source.DeliverRawBytes();

    Counter counter(encoding, markLength, stored);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize + 8);
    std::size_t kept = 0;  // bytes of a character that the block before cut
    for (;;) {
        const std::uint32_t read = source.ReadStored(buffer.get() + kept, kBlockSize);
        const std::size_t count = kept + read;
        const std::size_t taken = counter.Take(buffer.get(), count, read == 0);
        kept = count - taken;
        std::memmove(buffer.get(), buffer.get() + taken, kept);
        if (read == 0) break;
        watch.Tell(source.RawBytesConsumed(), length);
        if (watch.Stops()) return CountEnd::Stopped;
    }
    TextCounts counts = counter.Finish();
    counts.fileLength = length;
    counts.stored = stored;
    source.Close();
    return counts;
}

}  // namespace quillan::model
