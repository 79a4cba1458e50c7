#include "ByteSplit.h"

#include <memory>
#include <optional>
#include <variant>

#include "CopiedPieces.h"
#include "CutRule.h"
#include "SourceBlock.h"
#include "SourceCursor.h"
#include "SplitResults.h"
#include "TxtPieceWriter.h"

namespace quillan {

namespace {

// The way to cut that the request asks for, over the text of the source.
struct Cut {
    std::unique_ptr<CutRule> sizes;
    std::unique_ptr<CutRule> whole;  // keeps characters whole, over `sizes`
    CutRule& Rule() const { return whole ? *whole : *sizes; }
};

// Equal parts share the text, which a first pass measures (a UTF-16
// source's text is its raw bytes). Returns the notice that ends the
// command instead when the text is too short to share.
std::variant<Cut, SplitResult> CutForEqualParts(TextReadStream& source, const SourceForm& form,
                                                const SplitPlan& plan, Progress& progress) {
    std::uint64_t text = plan.m_nFileLength;
    if (!form.Stored()) {
        text = MeasureText(source, true, progress.Listener());
        progress.BeginNextPass();
    }
    if (text == 0) return SourceEmpty();
    const std::uint64_t size = text / plan.m_nPieceCount;
    if (size == 0) return NoSplitNeeded();
    return Cut{std::make_unique<EqualPartsCut>(CutSize(size, form), plan.m_nPieceCount), nullptr};
}

std::variant<Cut, SplitResult> ChooseCut(TextReadStream& source, const SourceForm& form,
                                         const SplitPlan& plan, const SplitRequest& request,
                                         Progress& progress) {
    const bool equalParts =
        !request.m_modes.empty() && request.m_modes.back().m_nMode == SplitMode::EqualParts;
    std::variant<Cut, SplitResult> chosen =
        equalParts ? CutForEqualParts(source, form, plan, progress)
                   : Cut{std::make_unique<FixedSizeCut>(CutSize(plan.m_nPieceSize, form)), nullptr};
    if (Cut* cut = std::get_if<Cut>(&chosen); cut && form.Stored()) {
        cut->whole = std::make_unique<WholeSurrogatePairs>(*cut->sizes, form.BigEndian());
    }
    return chosen;
}

}  // namespace

// The dialog's cut, at counts of bytes.
SplitResult RunByteSplit(TextReadStream& source, const SourceForm& form, const SplitJob& job) {
    // A byte cut needs no encoding; it is told only to an observer that asks.
    if (job.observer && job.observer->WantsEncoding()) {
        job.observer->EncodingInUse(EncodingToUse(source, form, job.request));
    }
    std::variant<Cut, SplitResult> chosen =
        ChooseCut(source, form, job.plan, job.request, job.progress);
    if (const SplitResult* ended = std::get_if<SplitResult>(&chosen)) return *ended;
    SourceCursor cursor(source, !form.Stored(), job.progress.Listener());
    TxtPieceWriter pieces(CopiedPieceForm(form), job.Pieces());
    const std::optional<std::uint32_t> written =
        WritePieces(cursor, std::get<Cut>(chosen).Rule(), pieces);
    if (!written) return PieceNotCreated();
    source.Close();
    // A source whose text ends at once (its first byte is 0x1A) has nothing
    // to split; saying "complete" with no piece written would mislead.
    if (*written == 0) return SourceEmpty();
    return Completed();
}

}  // namespace quillan
