#include "TxtPieceWriter.h"

#include <algorithm>

#include "ByteOrderMark.h"
#include "LineEnds.h"
#include "Utf8Validation.h"

namespace quillan {

namespace {

constexpr std::uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};

}  // namespace

TxtPieceForm CopiedPieceForm(const SourceForm& form) {
    TxtPieceForm pieces;
    pieces.storedSource = form.Stored();
    pieces.laterMark = MarkBytes(form.mark);
    return pieces;
}

TxtPieceForm ConvertedPieceForm(const SourceForm& form, PieceEncoding pieces,
                                TextConverter* converter, TextEncoding encoding) {
    TxtPieceForm converted;
    converted.storedSource = form.Stored();
    converted.pieceEncoding = pieces;
    converted.converter = converter;
    converted.encoding = encoding;
    converted.markLength = static_cast<std::uint32_t>(MarkBytes(form.mark).size());
    converted.copiesWellFormed =
        converter && encoding == TextEncoding::Utf8 && !form.Stored() &&
        (pieces == PieceEncoding::Utf8 || pieces == PieceEncoding::Utf8WithMark);
    return converted;
}

TxtPieceWriter::TxtPieceWriter(const TxtPieceForm& form, const PieceJob& job)
    : m_form(form), m_series(job) {}

TxtPieceWriter::~TxtPieceWriter() = default;

bool TxtPieceWriter::Begin(const PieceStart& piece) {
    if (!m_series.OpenNext(m_piece, piece.label)) return false;
    if (m_form.storedSource) m_piece.StoreRawBytes();
    m_nAt = piece.start;
    if (m_form.pieceEncoding == PieceEncoding::Utf8WithMark) {
        m_piece.Write(kUtf8Mark, sizeof kUtf8Mark);
    } else if (m_form.pieceEncoding == PieceEncoding::Keep && m_series.Opened() > 1) {
        m_piece.Write(m_form.laterMark.data(), static_cast<std::uint32_t>(m_form.laterMark.size()));
    }
    return true;
}

void TxtPieceWriter::Write(const TextStretch& text) {
    if (m_form.pieceEncoding != PieceEncoding::Keep) return WriteConverted(text, false);
    if (text.crLf) {
        m_piece.WriteStored(text.bytes, text.count, text.text);
    } else {
        m_piece.Write(text.bytes, text.text);
    }
}

void TxtPieceWriter::End(const TextStretch& last) {
    if (m_form.pieceEncoding != PieceEncoding::Keep) {
        WriteConverted(last, true);
        m_piece.Close();
    } else if (last.crLf) {
        m_piece.WriteStoredAndClose(last.bytes, last.count, last.text);
    } else {
        if (last.text > 0) m_piece.Write(last.bytes, last.text);
        m_piece.Close();
    }
    m_series.Closed(m_piece.BytesWritten());
}

std::uint32_t TxtPieceWriter::AppendPending(const TextStretch& text) {
    const std::size_t before = m_pending.size();
    m_pending.insert(m_pending.end(), text.bytes, text.bytes + text.count);
    // The converter takes text: a pair of the file's CR LF is one LF of it.
    const std::uint32_t count =
        text.crLf ? FoldLineEnds(m_pending.data() + before, text.count) : text.count;
    m_pending.resize(before + count);
    return count;
}

void TxtPieceWriter::WriteConverted(const TextStretch& text, bool last) {
    if (m_form.copiesWellFormed && m_nAt >= m_form.markLength) {
        m_nAt += text.text;
        return CopyWellFormed(text, last);
    }
    const std::size_t before = m_pending.size();
    const std::uint32_t count = AppendPending(text);
    // The source's own mark is no text of the pieces.
    if (m_nAt < m_form.markLength) {
        const auto skip =
            static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(m_form.markLength - m_nAt, count));
        const auto from = m_pending.begin() + static_cast<std::ptrdiff_t>(before);
        m_pending.erase(from, from + skip);
    }
    m_nAt += text.text;
    ConvertPending(last);
}

// The converter would give well-formed UTF-8 back as it is, so only the
// characters cut short at a stretch's end and the bytes that are none go
// through it; the rest is written as the source's own bytes are.
void TxtPieceWriter::CopyWellFormed(TextStretch text, bool last) {
    if (!m_pending.empty()) {
        // The character waiting takes the continuation bytes that follow,
        // the same bytes in the file's form and the text's.
        std::uint32_t more = 0;
        while (more < text.count && (text.bytes[more] & 0xC0) == 0x80) ++more;
        m_pending.insert(m_pending.end(), text.bytes, text.bytes + more);
        text.Skip(more, more);
        if (text.count == 0 && !last) return;
        ConvertPending(true);
    }
    const auto whole = static_cast<std::uint32_t>(WellFormedUtf8Length(text.bytes, text.count));
    const std::uint32_t tail = text.count - whole;
    // A tail of a lead byte and continuation bytes holds no line end.
    const bool cutShort = tail != 0 && tail < kLongestCharacter && text.bytes[whole] >= 0xC0 &&
                          std::all_of(text.bytes + whole + 1, text.bytes + text.count,
                                      [](std::uint8_t byte) { return byte >= 0x80; });
    if (tail != 0 && (last || !cutShort)) {
        AppendPending(text);
        return ConvertPending(last);
    }
    if (whole != 0) {
        if (text.crLf) {
            m_piece.WriteStored(text.bytes, whole, text.text - tail);
        } else {
            m_piece.Write(text.bytes, whole);
        }
    }
    m_pending.assign(text.bytes + whole, text.bytes + text.count);
}

void TxtPieceWriter::ConvertPending(bool last) {
    const std::size_t count = m_pending.size();
    // A character that the text given so far may have cut short waits for
    // the rest of it.
    const std::size_t ready =
        last || !m_form.converter
            ? count
            : LastCharacterStart(m_form.encoding, m_pending.data(), count, 0,
                                 count > kLongestCharacter ? count - kLongestCharacter : 0);
    if (ready == 0) return;
    const auto* const bytes = m_pending.data();
    if (m_form.converter) {
        m_converted.Clear();
        m_nReplaced += m_form.converter->Convert(bytes, ready, m_converted);
        WriteInPiecesForm(m_converted.Data(), m_converted.Size());
    } else {
        WriteInPiecesForm(reinterpret_cast<const char*>(bytes), ready);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(ready));
}

// Text read in text mode has LF line ends, which the piece's stream writes
// as CR LF. A UTF-16 source, read as stored, keeps its CR LF pairs through
// the conversion: its pieces are stored as they are written, with a CR put
// only before an LF that has none, so that line ends are CR LF either way.
void TxtPieceWriter::WriteInPiecesForm(const char* text, std::size_t count) {
    if (!m_form.storedSource) {
        m_piece.Write(text, static_cast<std::uint32_t>(count));
        return;
    }
    // A pair cut apart by the end of a piece keeps its CR in that piece and
    // its LF, as it is, in the next.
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
    m_piece.Write(out, static_cast<std::uint32_t>(written));
}

}  // namespace quillan
