#include "ByteSplit.h"

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "ByteCutFinder.h"
#include "ByteOrderMark.h"
#include "ConvertedBook.h"
#include "CutDriver.h"
#include "CutRule.h"
#include "RecordingFinders.h"
#include "SourceBlock.h"
#include "SplitResults.h"
#include "TxtPieceWriter.h"

namespace quillan {

namespace {

// Equal parts share the text, which a first pass measures (a UTF-16
// source's text is its raw bytes). Returns the notice that ends the
// command instead when the text is too short to share.
std::variant<std::unique_ptr<CutRule>, SplitResult> SizesForEqualParts(TextReadStream& source,
                                                                       const SourceForm& form,
                                                                       const SplitJob& job) {
    const SplitPlan& plan = job.plan;
    std::uint64_t text = plan.m_nFileLength;
    if (job.choice.measuresText) {
        TextLengthFinder length;
        RecordPass({source, true, job.request.m_nHeldTextBudget, job.progress}, length);
        text = length.Length();
    }
    if (text == 0) return SourceEmpty();
    const std::uint64_t size = text / plan.m_nPieceCount;
    if (size == 0) return NoSplitNeeded();
    return std::make_unique<EqualPartsCut>(CutSize(size, form), plan.m_nPieceCount);
}

// The sizes of the pieces that the request asks for, or the notice that
// ends the command.
std::variant<std::unique_ptr<CutRule>, SplitResult> SizesFor(TextReadStream& source,
                                                             const SourceForm& form,
                                                             const SplitJob& job) {
    if (job.choice.sharesText) return SizesForEqualParts(source, form, job);
    return std::make_unique<FixedSizeCut>(CutSize(job.plan.m_nPieceSize, form));
}

}  // namespace

// The dialog's cut, at counts of bytes.
SplitResult RunByteSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    // A byte cut needs no encoding; it is told only to an observer that asks.
    if (job.observer && job.observer->Interest().encoding) {
        const std::optional<TextEncoding> encoding =
            job.convertedFrom ? job.convertedFrom : EncodingToUse(source, form, job.request);
        job.observer->OnEvent(events::EncodingInUse{encoding});
    }
    std::variant<std::unique_ptr<CutRule>, SplitResult> sizes = SizesFor(source, form, job);
    if (const SplitResult* ended = std::get_if<SplitResult>(&sizes)) return *ended;
    // UTF-16 is cut between whole characters.
    const std::optional<bool> utf16 =
        form.Stored() ? std::optional(form.BigEndian()) : std::nullopt;
    const auto keptMark =
        job.request.m_bMarkWithText ? static_cast<std::uint32_t>(MarkBytes(form.mark).size()) : 0;
    ByteCutFinder finder(std::move(std::get<std::unique_ptr<CutRule>>(sizes)), utf16, keptMark);
    TxtPieceWriter pieces(CopiedPieceForm(form), job.Pieces());
    const DrivenPieces driven = DrivePieces(
        {source, !form.Stored(), job.request.m_nHeldTextBudget, job.progress}, finder, pieces);
    if (driven.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (driven.pieces == 0) return SourceEmpty();
    if (source.Transform())
        Tell(job.observer, events::CharactersReplaced{ReplacedInSource(source)});
    return Completed();
}

}  // namespace quillan
