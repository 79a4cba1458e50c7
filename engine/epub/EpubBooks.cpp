#include "EpubBooks.h"

#include <optional>

#include "CutDriver.h"
#include "EpubBookWriter.h"
#include "EpubCoverCheck.h"
#include "EpubFacts.h"
#include "SplitResults.h"

namespace quillan {

SplitResult WriteEpubBooks(const ConvertedSource& source, const BookChapters& book,
                           const std::vector<std::uint64_t>& cuts, TextConverter& converter,
                           const PieceJob& job) {
    const SplitRequest& request = job.request;
    EpubBookFacts facts =
        FactsOfBook(request, book, source.encoding, ModificationTime(request.m_strSourcePath));
    if (facts.coverPath) {
        if (std::optional<SplitResult> refused = CheckCover(facts, job.observer)) return *refused;
    }
    EpubBookWriter writer(facts, {book, cuts, source.encoding, source.markLength}, converter, job);
    if (request.m_epub.listOnly) {
        const std::vector<std::vector<std::string>> contents = writer.Contents();
        for (std::uint32_t index = 0; index < contents.size(); ++index) {
            PieceLabel label;
            const std::wstring name = writer.NameOf(index, label);
            if (!writer.Reserve(name)) return PieceNotCreated();
            Tell(job.observer, events::BookListed{index, name, contents[index]});
        }
        return Completed();
    }
    // The books are the pieces of the cuts, written as .txt pieces are.
    PlannedCuts planned(cuts);
    const DrivenPieces driven =
        DrivePieces({source.stream, source.translate, request.m_nHeldTextBudget, job.progress},
                    planned, writer);
    if (driven.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
    // A text without a character is still one book.
    if (driven.pieces == 0) {
        if (!writer.Begin(PieceStart{})) return PieceNotCreated();
        writer.End(SourceText{});
    }
    source.stream.Close();
    Tell(job.observer, events::CharactersReplaced{writer.Replaced()});
    return Completed();
}

}  // namespace quillan
