/*
 * Writes one block of text per piece or book to out, adding up totals as it goes, and ends with a
 * summary on err; an interruption stops either loop and leaves the summary out.
 */
#include "DryRunListing.h"

#include <cstdint>

#include "Interruption.h"
#include "TextList.h"
#include "WideText.h"

namespace quillan::cli {

void ListDryRun(const Options& options, const DryRunFileSystem& pieces, const CommandReport& report,
                TextSink& out, TextSink& err) {
    std::uint64_t total = 0;
    const TextList& headings = report.Headings();
    for (std::size_t index = 0; index < pieces.PieceCount(); ++index) {
        if (InterruptionRequested()) return;
        const DryRunFileSystem::Piece piece = pieces.PieceAt(index);
        std::wstring line = piece.name + L"\t" + std::to_wstring(piece.size);
        // Headings pair with pieces by index; a piece past the end of that list gets no third
        // column.
        if (index < headings.Size()) line += L"\t" + WideFromUtf8(headings.At(index));
        out.Write(line + L"\n");
        total += piece.size;
    }
    // Asked again because an interruption may come during the last write, after the loop's final
    // check.
    if (options.verbosity == Verbosity::Quiet || InterruptionRequested()) return;
    err.Write(
        DryRunSummary(pieces.PieceCount(), total, options.pieceEncoding, report.KeptEncoding()));
}

void ListEpubDryRun(const CommandReport& report, bool quiet, TextSink& out, TextSink& err) {
    // Runs on across the books, so the summary gets one total.
    std::size_t entries = 0;
    for (const events::BookListed& book : report.Books()) {
        if (InterruptionRequested()) return;
        std::wstring text = book.name + L"\n";
        for (const std::string& entry : book.contents) {
            text += L"\t" + WideFromUtf8(entry) + L"\n";
            ++entries;
        }
        out.Write(text);
    }
    if (quiet || InterruptionRequested()) return;
    err.Write(EpubDryRunSummary(report.Books().size(), entries));
}

}  // namespace quillan::cli
