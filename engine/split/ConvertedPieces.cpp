#include "ConvertedPieces.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "LineEnds.h"
#include "SourceBlock.h"

namespace quillan {

namespace {

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

// Hands the text of `source` to `take` in stretches of whole characters,
// `take(start, bytes, count)` with `start` the stretch's offset in the text.
template <class Take>
void ForEachWholeStretch(TextReadStream& source, bool translate, TextEncoding encoding,
                         const BlockListener& listener, Take take) {
    constexpr std::uint32_t kKeepRoom = 16;
    const auto buffer =
        std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + kKeepRoom);
    std::uint8_t* const bytes = buffer.get();
    std::uint64_t base = 0;  // the offset of the buffer's first byte in the text
    std::uint32_t kept = 0;  // bytes of the block before, carried over
    for (bool ended = false; !ended;) {
        std::uint8_t* const room = bytes + kept;
        const SourceBlock block = ReadSourceBlock(source, room, nullptr, translate);
        ended = block.count == 0;
        if (!ended && listener) listener(block.rawBytesRead);
        const std::uint32_t text = ended          ? 0
                                   : block.stored ? FoldLineEnds(room, block.count)
                                                  : block.text;
        const std::uint32_t count = kept + text;
        // A character that the block may have cut short waits for the next.
        const std::uint32_t ready =
            ended ? count
                  : static_cast<std::uint32_t>(LastCharacterStart(
                        encoding, bytes, count, 0,
                        count > kLongestCharacter ? count - kLongestCharacter : 0));
        if (ready > 0) take(base, bytes, ready);
        kept = count - ready;
        std::memmove(bytes, bytes + ready, kept);
        base += ready;
    }
}

// Converted pieces of at most a size in bytes of converted text, cut in the
// converted text itself as it is made, in one pass: its line feeds and its
// characters stand where the source's do. The first piece is held back
// until a second one is certain, so that a text that fits one piece writes
// nothing.
class SizedConvertedPieces {
public:
    SizedConvertedPieces(CutAt at, PieceEncoding encoding, std::uint64_t size, PieceWriter& pieces)
        : m_at(at), m_encoding(encoding), m_nSize(size), m_pieces(pieces) {}

    // Takes more converted text; false when a piece cannot be created.
    bool Take(const ConvertedText& text) {
        Compact();
        std::memcpy(m_pending.Room(text.Size()), text.Data(), text.Size());
        m_pending.Grow(text.Size());
        while (m_nWritten + Left() > m_nSize) {
            if (!EndPiece()) return false;
        }
        return m_holding || Commit();
    }

    // The text has ended; false when a piece cannot be created. Nothing is
    // written when it all fits one piece.
    bool Finish() {
        if (m_holding) {
            m_anyText = Left() > 0;
            return true;
        }
        if (Left() > 0 && !Write(Left())) return false;
        if (m_begun) m_pieces.End({});
        return true;
    }
    bool WroteAny() const { return !m_holding; }
    std::uint32_t Begun() const { return m_nBegun; }
    // Whether a text that wrote nothing had any.
    bool AnyText() const { return m_anyText; }

private:
    std::size_t Left() const { return m_pending.Size() - m_nFrom; }
    const std::uint8_t* Data() const {
        return reinterpret_cast<const std::uint8_t*>(m_pending.Data()) + m_nFrom;
    }
    void Compact() {
        m_pending.DropFront(m_nFrom);
        m_nFrom = 0;
    }
    TextEncoding PieceTextEncoding() const {
        return m_encoding == PieceEncoding::Gb18030 ? TextEncoding::Gb18030 : TextEncoding::Utf8;
    }

    // Ends the piece at the last place allowed within its size.
    bool EndPiece() {
        m_holding = false;
        const auto room = static_cast<std::size_t>(m_nSize - m_nWritten);
        std::optional<std::size_t> cut;
        if (m_at == CutAt::Line) {
            if (const std::optional<std::size_t> lineFeed = LastLineFeedBefore(room)) {
                cut = *lineFeed + 1;
            } else if (m_lineEnded) {
                cut = 0;  // the piece ends with the line end written last
            }
        }
        if (!cut) {
            cut = LastCharacterStart(PieceTextEncoding(), Data(), Left(), 0, room);
            // A single character larger than the whole piece: the piece holds it.
            if (*cut == 0 && m_nWritten == 0) {
                cut = CharacterAt(PieceTextEncoding(), Data(), Left()).length;
            }
        }
        if (!Write(*cut)) return false;
        if (m_begun) m_pieces.End({});
        m_begun = false;
        m_nWritten = 0;
        m_lineEnded = false;
        return true;
    }

    // Writes what belongs to the piece whatever follows: up to the last
    // line feed, or with no line feed in the piece, all its characters.
    bool Commit() {
        if (m_at == CutAt::Line) {
            if (const std::optional<std::size_t> lineFeed = LastLineFeedBefore(Left())) {
                m_lineEnded = true;
                return Write(*lineFeed + 1);
            }
            if (m_lineEnded) return true;
        }
        return Write(Left());
    }

    std::optional<std::size_t> LastLineFeedBefore(std::size_t end) const {
        const void* found = nullptr;
        for (std::size_t at = end; at > 0 && !found; --at) {
            if (Data()[at - 1] == kLineFeed) found = Data() + at - 1;
        }
        if (!found) return std::nullopt;
        return static_cast<const std::uint8_t*>(found) - Data();
    }

    bool Write(std::size_t count) {
        if (count == 0) return true;
        if (!m_begun) {
            // The pieces are cut in converted text, which has no offsets of
            // the source's.
            m_begun = m_pieces.Begin({m_nBegun, 0, std::nullopt, std::nullopt});
            if (!m_begun) return false;
            ++m_nBegun;
        }
        m_pieces.Write(SourceText::OfText(Data(), static_cast<std::uint32_t>(count)));
        m_nFrom += count;
        m_nWritten += count;
        return true;
    }

    const CutAt m_at;
    const PieceEncoding m_encoding;
    const std::uint64_t m_nSize;
    PieceWriter& m_pieces;
    bool m_begun = false;  // a piece is begun and not yet ended
    std::uint32_t m_nBegun = 0;
    ConvertedText m_pending;  // converted text not yet written, from m_nFrom on
    std::size_t m_nFrom = 0;
    std::uint64_t m_nWritten = 0;  // bytes of text in the piece being written
    bool m_lineEnded = false;      // that piece holds a line feed
    bool m_holding = true;         // the first piece is not yet certain
    bool m_anyText = false;
};

}  // namespace

std::optional<std::uint32_t> WriteConvertedPieces(const ConvertedSource& source,
                                                  const std::vector<std::uint64_t>& cuts,
                                                  PieceWriter& pieces, PieceLabels* labels,
                                                  const BlockListener& listener) {
    std::uint32_t index = 0;
    std::size_t next = 0;  // the cut that ends the piece being written
    bool begun = false;
    bool failed = false;
    ForEachWholeStretch(
        source.stream, source.translate, source.encoding, listener,
        [&](std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
            for (std::uint64_t at = base; at < base + count && !failed;) {
                const bool cut = next < cuts.size();
                if (!begun) {
                    PieceStart piece{index, at, cut ? std::optional(cuts[next]) : std::nullopt,
                                     std::nullopt};
                    if (labels) piece.label = labels->Label(index, piece.start, piece.end);
                    begun = pieces.Begin(piece);
                    failed = !begun;
                    if (failed) return;
                }
                const std::uint64_t stop = cut ? std::min(base + count, cuts[next]) : base + count;
                const SourceText text =
                    SourceText::OfText(bytes + (at - base), static_cast<std::uint32_t>(stop - at));
                at = stop;
                if (cut && at == cuts[next]) {
                    pieces.End(text);
                    begun = false;
                    ++next;
                    ++index;
                } else {
                    pieces.Write(text);
                }
            }
        });
    if (failed) return std::nullopt;
    if (begun) {
        pieces.End({});
        ++index;
    }
    return index;
}

SizedOutcome WriteSizedConvertedPieces(const ConvertedSource& source, CutAt at, std::uint64_t size,
                                       TextConverter& converter, PieceWriter& pieces,
                                       const PieceJob& job) {
    SizedConvertedPieces sized(at, job.request.m_nPieceEncoding, size, pieces);
    ConvertedText converted;
    std::uint64_t replaced = 0;
    bool failed = false;
    ForEachWholeStretch(
        source.stream, source.translate, source.encoding, job.progress.Listener(),
        [&](std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
            const std::uint64_t from = std::max<std::uint64_t>(base, source.markLength);
            if (failed || from >= base + count) return;
            converted.Clear();
            replaced += converter.Convert(bytes + (from - base), base + count - from, converted);
            failed = !sized.Take(converted);
        });
    if (failed || !sized.Finish()) return {};
    if (!sized.WroteAny()) return {0, sized.AnyText()};
    if (job.observer) job.observer->CharactersReplaced(replaced);
    return {sized.Begun(), true};
}

}  // namespace quillan
