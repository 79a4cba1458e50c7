// The numbered .txt pieces of a split: the one place a piece's file is
// written. Each piece is opened by the split's PieceSeries (reserved, and
// checked against the files of earlier pieces), opens with its mark, and
// holds the source's text, as read or converted into the pieces' encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PieceSeries.h"
#include "PieceWriter.h"
#include "SourceForm.h"
#include "SplitJob.h"
#include "TextConverter.h"
#include "TextEncoding.h"
#include "TextStream.h"

namespace quillan {

// What the pieces hold and how, besides the text.
struct TxtPieceForm {
    // The source is UTF-16, read as stored: its pieces are stored as written.
    bool storedSource = false;
    // Pieces of the source's own bytes: the source's mark, which every piece
    // after the first repeats so that each opens by itself.
    std::span<const std::uint8_t> laterMark;
    // Pieces in another encoding (pieceEncoding not Keep): the text is
    // converted from `encoding` by `converter`, the source's own mark (the
    // first `markLength` bytes of its text) left out, and every piece opens
    // with the mark of its own encoding, if that has one. Without a
    // converter the text comes converted already.
    PieceEncoding pieceEncoding = PieceEncoding::Keep;
    TextConverter* converter = nullptr;
    std::optional<TextEncoding> encoding;
    std::uint32_t markLength = 0;
    // UTF-8 pieces of a UTF-8 source: well-formed text goes as it is.
    bool copiesWellFormed = false;
};

// The form of pieces that copy the source's bytes.
TxtPieceForm CopiedPieceForm(const SourceForm& form);
// The form of pieces converted from `encoding` by `converter`.
TxtPieceForm ConvertedPieceForm(const SourceForm& form, PieceEncoding pieces,
                                TextConverter* converter, TextEncoding encoding);

class TxtPieceWriter final : public PieceWriter {
public:
    TxtPieceWriter(const TxtPieceForm& form, const PieceJob& job);
    ~TxtPieceWriter() override;

    bool Begin(const PieceStart& piece) override;
    void Write(const TextStretch& text) override;
    void End(const TextStretch& last) override;

    std::uint32_t Opened() const { return m_series.Opened(); }
    // Characters of converted pieces that became U+FFFD so far.
    std::uint64_t Replaced() const { return m_nReplaced; }

private:
    void WriteConverted(const TextStretch& text, bool last);
    // Appends the text of `text` to m_pending; returns its count there.
    std::uint32_t AppendPending(const TextStretch& text);
    // Writes UTF-8 into UTF-8: its well-formed characters as they are, the
    // rest converted.
    void CopyWellFormed(TextStretch text, bool last);
    // Converts the whole characters of m_pending (all of it when `last`).
    void ConvertPending(bool last);
    // Writes converted text, with every line end of a stored source CR LF.
    void WriteInPiecesForm(const char* text, std::size_t count);

    const TxtPieceForm m_form;
    PieceSeries m_series;
    TextWriteStream m_piece;
    std::uint64_t m_nAt = 0;              // the text offset of the next text given
    std::vector<std::uint8_t> m_pending;  // text to convert: a character cut short waits here
    ConvertedText m_converted;
    ConvertedText m_lineEnded;
    bool m_afterCarriageReturn = false;
    std::uint64_t m_nReplaced = 0;
};

}  // namespace quillan
