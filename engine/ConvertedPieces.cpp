#include "ConvertedPieces.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "LineEnds.h"
#include "PieceSeries.h"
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

// Opens converted pieces and writes their text. Text read in text mode has
// LF line ends, which the pieces' stream writes as CR LF. A UTF-16 source,
// read as stored, keeps its CR LF pairs through the conversion: its pieces
// are stored as they are written, with a CR put only before an LF that has
// none, so that line ends are CR LF either way.
class ConvertedPieceWriter {
public:
    ConvertedPieceWriter(PieceEncoding encoding, bool storedSource)
        : m_encoding(encoding), m_storedSource(storedSource) {}

    // Opens the next piece, with the mark that the pieces' encoding asks for.
    bool Open(PieceSeries& pieces, TextWriteStream& piece) {
        if (!pieces.OpenNext(piece)) return false;
        if (m_storedSource) piece.StoreRawBytes();
        if (m_encoding == PieceEncoding::Utf8WithMark) piece.Write(kUtf8Mark, 3);
        return true;
    }

    void Write(TextWriteStream& piece, const char* text, std::size_t count) {
        if (!m_storedSource) {
            piece.Write(text, static_cast<std::uint32_t>(count));
            return;
        }
        // A pair cut apart by the end of a piece keeps its CR in that piece
        // and its LF, as it is, in the next.
        m_lineEnded.Clear();
        char* const out = m_lineEnded.Room(2 * count);
        std::size_t written = 0;
        for (std::size_t at = 0; at < count; ++at) {
            if (text[at] == kLineFeed && !m_afterCarriageReturn)
                out[written++] = static_cast<char>(kCarriageReturn);
            out[written++] = text[at];
            m_afterCarriageReturn = text[at] == kCarriageReturn;
        }
        m_lineEnded.Grow(written);
        piece.Write(out, static_cast<std::uint32_t>(written));
    }

private:
    const PieceEncoding m_encoding;
    const bool m_storedSource;
    bool m_afterCarriageReturn = false;
    ConvertedText m_lineEnded;
};

// Converted pieces of at most a size in bytes of converted text, cut in the
// converted text itself as it is made, in one pass: its line feeds and its
// characters stand where the source's do. The first piece is held back
// until a second one is certain, so that a text that fits one piece writes
// nothing.
class SizedConvertedPieces {
public:
    SizedConvertedPieces(CutAt at, PieceEncoding encoding, std::uint64_t size, PieceSeries& pieces,
                         ConvertedPieceWriter& writer)
        : m_at(at), m_encoding(encoding), m_nSize(size), m_pieces(pieces), m_writer(writer) {}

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
        if (m_piece.IsOpen()) m_piece.Close();
        return true;
    }
    bool WroteAny() const { return !m_holding; }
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
        m_piece.Close();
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
        if (!m_piece.IsOpen() && !m_writer.Open(m_pieces, m_piece)) return false;
        m_writer.Write(m_piece, reinterpret_cast<const char*>(Data()), count);
        m_nFrom += count;
        m_nWritten += count;
        return true;
    }

    const CutAt m_at;
    const PieceEncoding m_encoding;
    const std::uint64_t m_nSize;
    PieceSeries& m_pieces;
    ConvertedPieceWriter& m_writer;
    TextWriteStream m_piece;
    ConvertedText m_pending;  // converted text not yet written, from m_nFrom on
    std::size_t m_nFrom = 0;
    std::uint64_t m_nWritten = 0;  // bytes of text in the piece being written
    bool m_lineEnded = false;      // that piece holds a line feed
    bool m_holding = true;         // the first piece is not yet certain
    bool m_anyText = false;
};

}  // namespace

void ForEachTextStretch(TextReadStream& source, bool translate, TextEncoding encoding,
                        const BlockListener& listener, const StretchTaker& take) {
    ForEachWholeStretch(source, translate, encoding, listener, take);
}

std::optional<std::uint32_t> WriteConvertedPieces(const ConvertedSource& source,
                                                  const std::vector<std::uint64_t>& cuts,
                                                  TextConverter& converter, const PieceJob& job,
                                                  PieceLabels* labels) {
    PieceSeries pieces(job, labels);
    ConvertedPieceWriter writer(job.request.m_nPieceEncoding, !source.translate);
    TextWriteStream piece;
    ConvertedText converted;
    std::uint64_t replaced = 0;
    std::size_t next = 0;  // the cut that ends the piece being written
    bool failed = false;
    ForEachWholeStretch(
        source.stream, source.translate, source.encoding, job.progress.Listener(),
        [&](std::uint64_t base, const std::uint8_t* bytes, std::uint32_t count) {
            for (std::uint64_t at = base; at < base + count && !failed;) {
                if (!piece.IsOpen() && !writer.Open(pieces, piece)) {
                    failed = true;
                    return;
                }
                const std::uint64_t stop =
                    next < cuts.size() ? std::min(base + count, cuts[next]) : base + count;
                const std::uint64_t from = std::max<std::uint64_t>(at, source.markLength);
                if (from < stop) {
                    converted.Clear();
                    replaced += converter.Convert(bytes + (from - base), stop - from, converted);
                    writer.Write(piece, converted.Data(), converted.Size());
                }
                at = stop;
                if (next < cuts.size() && at == cuts[next]) {
                    piece.Close();
                    ++next;
                }
            }
        });
    if (failed) return std::nullopt;
    if (piece.IsOpen()) piece.Close();
    if (job.observer) job.observer->CharactersReplaced(replaced);
    return pieces.Opened();
}

SizedOutcome WriteSizedConvertedPieces(const ConvertedSource& source, CutAt at, std::uint64_t size,
                                       TextConverter& converter, const PieceJob& job) {
    PieceSeries pieces(job);
    ConvertedPieceWriter writer(job.request.m_nPieceEncoding, !source.translate);
    SizedConvertedPieces sized(at, job.request.m_nPieceEncoding, size, pieces, writer);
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
    return {pieces.Opened(), true};
}

}  // namespace quillan
