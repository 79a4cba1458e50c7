#include "SplitRun.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "ByteOrderMark.h"
#include "CutRule.h"
#include "PieceName.h"
#include "SourceBlock.h"
#include "SourceCursor.h"
#include "TextStream.h"

namespace quillan {

namespace {

SplitResult Failed(SplitOutcome outcome, const wchar_t* text) {
    return {outcome, {text, NoticeIcon::Error}};
}

SplitResult SourceEmpty() {
    return Failed(SplitOutcome::SourceEmpty, notices::kEmptySource);
}

SplitResult NoSplitNeeded() {
    return {SplitOutcome::Refused, {notices::kNoSplitNeeded, NoticeIcon::Information}};
}

ByteOrderMark ReadByteOrderMark(TextReadStream& source) {
    std::uint8_t start[kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, kLongestMark);
    return DetectByteOrderMark({start, got});
}

// UTF-16 is cut at whole code units: an even size, at least one unit.
std::uint64_t CutSize(std::uint64_t pieceSize, ByteOrderMark mark) {
    if (!IsUtf16(mark)) return pieceSize;
    return std::max<std::uint64_t>(2, pieceSize & ~std::uint64_t{1});
}

// Reports the split's progress to the observer and asks it whether to stop,
// after every block read, over one or two passes over the source.
class Progress {
public:
    Progress(SplitObserver* observer, std::uint64_t fileLength)
        : m_observer(observer), m_nFileLength(fileLength) {}

    // A split that measures its text first reads the source twice.
    void BeginFirstOfTwoPasses() { m_nPasses = 2; }
    void BeginSecondPass() { m_nPassesBefore = 1; }
    void PieceCreated() { ++m_nPieces; }
    BlockListener Listener() {
        return [this](std::uint64_t rawBytesRead) { BlockRead(rawBytesRead); };
    }

private:
    void BlockRead(std::uint64_t rawBytesRead) {
        if (m_observer == nullptr) return;
        m_observer->SourceProgress(m_nPassesBefore * m_nFileLength + rawBytesRead,
                                   m_nPasses * m_nFileLength, m_nPieces);
        if (m_observer->StopRequested()) throw SplitStopped{};
    }

    SplitObserver* const m_observer;
    const std::uint64_t m_nFileLength;
    std::uint64_t m_nPasses = 1;
    std::uint64_t m_nPassesBefore = 0;
    std::uint32_t m_nPieces = 0;
};

// The way to cut that the request asks for, over the text of the source.
struct Cut {
    std::unique_ptr<CutRule> sizes;
    std::unique_ptr<CutRule> whole;  // keeps characters whole, over `sizes`
    CutRule& Rule() const { return whole ? *whole : *sizes; }
};

// Equal parts share the text, which a first pass measures (a UTF-16
// source's text is its raw bytes). Returns the notice that ends the
// command instead when the text is too short to share.
std::variant<Cut, SplitResult> CutForEqualParts(TextReadStream& source, ByteOrderMark mark,
                                                const SplitPlan& plan, Progress& progress) {
    std::uint64_t text = plan.m_nFileLength;
    if (!IsUtf16(mark)) {
        progress.BeginFirstOfTwoPasses();
        text = MeasureText(source, true, progress.Listener());
        progress.BeginSecondPass();
    }
    if (text == 0) return SourceEmpty();
    const std::uint64_t size = text / plan.m_nPieceCount;
    if (size == 0) return NoSplitNeeded();
    return Cut{std::make_unique<EqualPartsCut>(CutSize(size, mark), plan.m_nPieceCount), nullptr};
}

std::variant<Cut, SplitResult> ChooseCut(TextReadStream& source, ByteOrderMark mark,
                                         const SplitPlan& plan, const SplitRequest& request,
                                         Progress& progress) {
    const bool equalParts =
        !request.m_modes.empty() && request.m_modes.back().m_nMode == SplitMode::EqualParts;
    std::variant<Cut, SplitResult> chosen =
        equalParts ? CutForEqualParts(source, mark, plan, progress)
                   : Cut{std::make_unique<FixedSizeCut>(CutSize(plan.m_nPieceSize, mark)), nullptr};
    if (Cut* cut = std::get_if<Cut>(&chosen); cut && IsUtf16(mark)) {
        cut->whole = std::make_unique<WholeSurrogatePairs>(*cut->sizes,
                                                           mark == ByteOrderMark::Utf16BigEndian);
    }
    return chosen;
}

struct IdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
        return std::hash<std::uint64_t>{}(identity.index * 31 + identity.volume);
    }
};

// Opens the pieces of one split, each only on a file that no earlier piece
// of the split was written to: with a link between two piece names, the
// later piece would otherwise wipe out the earlier one.
class PieceFiles {
public:
    explicit PieceFiles(SplitObserver* observer)
        : m_system(ActiveFileSystem()), m_observer(observer) {}

    // False when the piece cannot be had; the file is then left as it was.
    bool Open(TextWriteStream& stream, const std::wstring& name) {
        std::optional<ReservedFile> reserved = ReservedFile::Reserve(m_system, name);
        if (!reserved) return NotCreated(name);
        const auto [earlier, isNew] = m_written.try_emplace(reserved->Identity(), name);
        if (!isNew) {
            if (m_observer) m_observer->PieceIsEarlierPiece(name, earlier->second);
            return false;
        }
        return stream.Open(std::move(*reserved)) || NotCreated(name);
    }

private:
    bool NotCreated(const std::wstring& name) {
        if (m_observer) m_observer->PieceNotCreated(name, m_system.LastOpenFailure());
        return false;
    }

    FileSystem& m_system;
    SplitObserver* const m_observer;
    std::unordered_map<FileIdentity, std::wstring, IdentityHash> m_written;
};

// Writes the pieces that `rule` cuts, in order, until the text ends.
// Returns how many were written, or nothing when a piece cannot be created.
std::optional<std::uint32_t> WritePieces(SourceCursor& cursor, CutRule& rule, ByteOrderMark mark,
                                         const SplitRequest& request, Progress& progress,
                                         SplitObserver* observer) {
    const std::wstring stem = SourceStem(request.m_strSourcePath);
    const auto markBytes = MarkBytes(mark);
    PieceFiles files(observer);
    TextWriteStream piece;
    std::uint32_t index = 0;
    for (; cursor.HasText(); ++index) {
        const std::wstring name =
            PieceName(request.m_strOutputDir, stem, static_cast<std::int32_t>(index));
        if (!files.Open(piece, name)) return std::nullopt;
        progress.PieceCreated();
        if (observer) observer->PieceCreated(name);
        if (IsUtf16(mark)) piece.StoreRawBytes();
        // Every later piece repeats the mark, so that each opens by itself.
        if (index > 0) piece.Write(markBytes.data(), static_cast<std::uint32_t>(markBytes.size()));
        const std::uint64_t start = cursor.At();
        const std::uint64_t aim = rule.Aim(start);
        cursor.CopyTo(aim - std::min<std::uint64_t>(aim - start, rule.Reach()), piece, false);
        const std::uint64_t end = rule.Settle(start, aim, cursor);
        if (end <= start) throw std::logic_error("a cut rule ended a piece before it began");
        cursor.CopyTo(end, piece, true);
    }
    return index;
}

}  // namespace

SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request, SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) {
        if (observer) observer->SourceNotOpened(ActiveFileSystem().LastOpenFailure());
        return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
    }
    plan.m_nFileLength = source.GetLength();
    if (plan.m_nFileLength == 0) return SourceEmpty();
    if (auto refusal = PlanSplit(plan, request)) return {SplitOutcome::Refused, *refusal};

    const ByteOrderMark mark = ReadByteOrderMark(source);
    if (IsUtf16(mark)) source.DeliverRawBytes();
    Progress progress(observer, plan.m_nFileLength);
    std::variant<Cut, SplitResult> chosen = ChooseCut(source, mark, plan, request, progress);
    if (const SplitResult* ended = std::get_if<SplitResult>(&chosen)) return *ended;
    SourceCursor cursor(source, !IsUtf16(mark), progress.Listener());
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, std::get<Cut>(chosen).Rule(), mark, request, progress, observer);
    if (!written) return Failed(SplitOutcome::PieceNotCreated, notices::kCreatePieceFailed);
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (*written == 0) return SourceEmpty();
    return {SplitOutcome::Completed, {notices::kSplitComplete, NoticeIcon::Information}};
}

}  // namespace quillan
