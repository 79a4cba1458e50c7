#include "SplitRun.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "ByteOrderMark.h"
#include "LineEnds.h"
#include "PieceName.h"
#include "PieceOpener.h"
#include "ReadAhead.h"
#include "TextStream.h"

namespace quillan {

namespace {

UserNotice Error(const wchar_t* text) {
    return {text, NoticeIcon::Error};
}

// UTF-16 is cut at whole code units: an even size, at least one unit.
std::uint64_t CutSize(std::uint64_t pieceSize, ByteOrderMark mark) {
    if (!IsUtf16(mark)) return pieceSize;
    return std::max<std::uint64_t>(2, pieceSize & ~std::uint64_t{1});
}

ByteOrderMark ReadByteOrderMark(TextReadStream& source) {
    std::uint8_t start[kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, kLongestMark);
    return DetectByteOrderMark({start, got});
}

// Takes the source's text block by block and hands it out piece by piece.
class PieceCopier {
public:
    PieceCopier(TextReadStream& source, ByteOrderMark mark, std::uint64_t fileLength,
                std::uint64_t cutSize, SplitObserver* observer)
        : m_mark(mark),
          m_nFileLength(fileLength),
          m_observer(observer),
          m_blocks(source, kCopyBufferSize, !IsUtf16(mark), cutSize) {}

    // Whether any text is left; takes the next block when none is waiting.
    bool HasText() {
        if (m_nStart < m_nEnd) return true;
        const SourceBlock& block = m_blocks.Next();
        m_block = block.bytes;
        m_nStart = 0;
        m_nEnd = block.count;
        m_nTextLeft = m_nBlockText = block.text;
        m_stored = block.stored;
        m_nCutText = block.cutText;
        m_nCutStored = block.cutStored;
        if (m_observer) m_observer->SourceProgress(block.rawBytesRead, m_nFileLength, m_nPieces);
        return m_nEnd > 0;
    }

    // Writes one piece of `quota` bytes of text, fewer when the text ends.
    // Returns false when the piece cannot be created.
    bool WritePiece(TextWriteStream& piece, PieceOpener& opener, const std::wstring& name,
                    std::uint64_t quota, bool repeatMark) {
        if (!opener.OpenNext(piece)) return false;
        ++m_nPieces;
        if (m_observer) m_observer->PieceCreated(name);
        if (IsUtf16(m_mark)) piece.StoreRawBytes();
        if (repeatMark) {
            const auto mark = MarkBytes(m_mark);
            piece.Write(mark.data(), static_cast<std::uint32_t>(mark.size()));
        }
        for (std::uint64_t written = 0; written < quota && HasText();) {
            auto take =
                static_cast<std::uint32_t>(std::min<std::uint64_t>(quota - written, m_nTextLeft));
            if (written + take == quota) KeepSurrogatePairWhole(quota, take);
            written += take;
            // The text that fills the piece is its last: the piece is closed
            // with it.
            const bool last = written == quota;
            WriteText(piece, take, last);
            if (last) return true;
        }
        piece.Close();
        return true;
    }

private:
    // Writes the next `text` bytes of text of the block to the piece, and
    // closes the piece with them when `last`.
    void WriteText(TextWriteStream& piece, std::uint32_t text, bool last) {
        const std::uint8_t* const at = m_block + m_nStart;
        std::uint32_t bytes = text;
        if (m_stored) {
            bytes = StoredLengthHere(text);
            if (last) {
                piece.WriteStoredAndClose(at, bytes, text);
            } else {
                piece.WriteStored(at, bytes, text);
            }
        } else {
            piece.Write(at, text);
            if (last) piece.Close();
        }
        m_nStart += bytes;
        m_nTextLeft -= text;
    }

    // How many stored bytes from the current place hold the next `text`
    // bytes of text; where a piece is cut, the reading thread has found it.
    std::uint32_t StoredLengthHere(std::uint32_t text) const {
        if (text == m_nTextLeft) return m_nEnd - m_nStart;
        if (m_nCutText != 0 && m_nCutText == m_nBlockText - m_nTextLeft + text) {
            return m_nCutStored - m_nStart;
        }
        return StoredLengthOfTextFromNearerEnd(m_block + m_nStart, m_nEnd - m_nStart, m_nTextLeft,
                                               text);
    }

    // A UTF-16 piece never ends between the two halves of a surrogate pair:
    // the pair moves to the next piece, or, for a piece of a single unit,
    // the piece takes the whole pair.
    void KeepSurrogatePairWhole(std::uint64_t& quota, std::uint32_t& take) const {
        if (!IsUtf16(m_mark) || quota == UINT64_MAX || take < 2) return;
        if (!IsHighSurrogate(m_mark, m_block + m_nStart + take - 2)) return;
        if (quota > 2) {
            take -= 2;
            quota -= 2;
        } else {
            quota += 2;
        }
    }

    const ByteOrderMark m_mark;
    const std::uint64_t m_nFileLength;
    SplitObserver* const m_observer;
    ReadAhead m_blocks;
    // The block being copied: [m_nStart, m_nEnd) of m_block, stored or text.
    const std::uint8_t* m_block = nullptr;
    std::uint32_t m_nStart = 0;
    std::uint32_t m_nEnd = 0;
    std::uint32_t m_nTextLeft = 0;   // bytes of text in it
    std::uint32_t m_nBlockText = 0;  // bytes of text in the whole block
    std::uint32_t m_nCutText = 0;    // the block's first cut, as the reader found it
    std::uint32_t m_nCutStored = 0;
    bool m_stored = false;
    std::uint32_t m_nPieces = 0;
};

// Writes the pieces, reading the source on a second thread meanwhile, which
// is done when this returns. Returns how many pieces were written, or
// nothing when a piece cannot be created.
std::optional<std::uint32_t> WritePieces(TextReadStream& source, ByteOrderMark mark,
                                         const SplitPlan& plan, const SplitRequest& request,
                                         SplitObserver* observer) {
    const std::wstring stem = SourceStem(request.m_strSourcePath);
    const std::uint64_t cutSize = CutSize(plan.m_nPieceSize, mark);
    PieceCopier copier(source, mark, plan.m_nFileLength, cutSize, observer);
    const auto nameOf = [&request, &stem](std::uint32_t index) {
        return PieceName(request.m_strOutputDir, stem, static_cast<std::int32_t>(index));
    };
    PieceOpener opener(nameOf, plan.m_nPieceCount);
    TextWriteStream piece;
    // The last piece takes all the text that is left, so nothing is lost;
    // when the text ends early, no empty piece is made.
    std::uint32_t index = 0;
    for (; index < plan.m_nPieceCount && copier.HasText(); ++index) {
        const bool last = index + 1 == plan.m_nPieceCount;
        if (!copier.WritePiece(piece, opener, nameOf(index), last ? UINT64_MAX : cutSize,
                               index > 0)) {
            return std::nullopt;
        }
    }
    return index;
}

}  // namespace

UserNotice RunSplit(SplitPlan& plan, const SplitRequest& request, SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) return Error(notices::kOpenSourceFailed);
    plan.m_nFileLength = source.GetLength();
    if (plan.m_nFileLength == 0) return Error(notices::kEmptySource);
    if (auto refusal = PlanSplit(plan, request)) return *refusal;

    const ByteOrderMark mark = ReadByteOrderMark(source);
    if (IsUtf16(mark)) source.DeliverRawBytes();
    const std::optional<std::uint32_t> written = WritePieces(source, mark, plan, request, observer);
    if (!written) return Error(notices::kCreatePieceFailed);
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (*written == 0) return Error(notices::kEmptySource);
    return {notices::kSplitComplete, NoticeIcon::Information};
}

}  // namespace quillan
