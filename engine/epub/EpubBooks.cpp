#include "EpubBooks.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "ConvertedBook.h"
#include "CutDriver.h"
#include "EpubBookWriter.h"
#include "EpubCoverCheck.h"
#include "EpubFacts.h"
#include "SplitResults.h"

namespace quillan {

namespace {

// How much of the text's start tells its script: some twenty thousand
// characters, a few pages of any book, read once more.
constexpr std::uint32_t kScriptSampleBytes = 64 * 1024;

// The script of the characters at the text's start, the stream left at its start.
ChineseScript ScriptOfText(const ConvertedSource& source, TextConverter& converter) {
    std::vector<std::uint8_t> sample(kScriptSampleBytes);
    source.stream.Rewind();
    std::uint32_t count = 0;
    while (count < sample.size()) {
        const std::uint32_t got = source.stream.ReadStored(
            sample.data() + count, static_cast<std::uint32_t>(sample.size()) - count);
        if (got == 0) break;
        count += got;
    }
    source.stream.Rewind();
    const std::size_t whole =
        LastCharacterStart(source.encoding, sample.data(), count, 0,
                           count > kLongestCharacter ? count - kLongestCharacter : 0);
    const std::size_t from = std::min<std::size_t>(source.markLength, whole);
    ConvertedText text;
    converter.Convert(sample.data() + from, whole - from, text);
    ChineseScriptTally tally;
    tally.Add(std::string_view(text.Data(), text.Size()));
    return tally.Verdict();
}

}  // namespace

std::vector<std::uint64_t> EpubChapterCuts(const BookChapters& book, std::uint32_t perPiece) {
    std::vector<std::uint64_t> cuts = ChapterCuts(book, perPiece);
    if (book.frontMatter && !book.starts.empty() && !cuts.empty() &&
        cuts.front() == book.starts.front().offset) {
        cuts.erase(cuts.begin());
    }
    return cuts;
}

SplitResult WriteEpubBooks(const ConvertedSource& source, const BookChapters& book, CutFinder& cuts,
                           TextConverter& converter, const PieceJob& job) {
    const SplitRequest& request = job.request;
    const ChineseScript script =
        request.m_epub.language ? ChineseScript::Unknown : ScriptOfText(source, converter);
    EpubBookFacts facts = FactsOfBook(request, book, {source.encoding, script},
                                      ModificationTime(request.m_strSourcePath));
    if (request.m_epub.stylePath) {
        if (auto refused = ReadStyleSheet(facts, *request.m_epub.stylePath, job.observer)) {
            return *refused;
        }
    }
    if (facts.coverPath) {
        if (std::optional<SplitResult> refused = CheckCover(facts, job.observer)) return *refused;
    }
    const std::optional<std::uint32_t> bookCount =
        cuts.Done() ? std::optional(static_cast<std::uint32_t>(cuts.Cuts().size() + 1))
                    : std::nullopt;
    EpubBookWriter writer(facts, {book, source.encoding, source.markLength}, converter, job,
                          bookCount);
    const DrivenSource driven{source.stream, source.translate, request.m_nHeldTextBudget,
                              job.progress};
    if (job.choice.listsBooks) {
        // A listing names the books and writes none: cuts still to be found
        // take the pass that would have written them.
        if (!cuts.Done()) RecordPass(driven, cuts);
        const std::vector<EpubBookWriter::Listed> listed = writer.List(cuts.Cuts());
        for (std::uint32_t index = 0; index < listed.size(); ++index) {
            if (!writer.Reserve(listed[index].name)) return PieceNotCreated();
            Tell(job.observer,
                 events::BookListed{index, listed[index].name, listed[index].contents});
        }
        return Completed();
    }
    // The books are the pieces of the cuts, written as .txt pieces are.
    const DrivenPieces written = DrivePieces(driven, cuts, writer, &writer.Labels());
    if (written.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
    if (written.pieces == 0) {
        // A text of one character has no cut, and is read again as one
        // book; a text without a character is still one book.
        PlannedCuts whole({});
        const bool text = written.outcome == DrivenPieces::Outcome::NoCut;
        if (text) source.stream.Rewind();
        const DrivenPieces again =
            text ? DrivePieces(driven, whole, writer, &writer.Labels()) : DrivenPieces{};
        if (again.outcome == DrivenPieces::Outcome::PieceNotBegun) return PieceNotCreated();
        if (again.pieces == 0) {
            const PieceStart piece{0, 0, std::nullopt, writer.Labels().Label(0, 0, std::nullopt)};
            if (!writer.Begin(piece)) return PieceNotCreated();
            writer.End(TextStretch{});
        }
    }
    source.stream.Close();
    Tell(job.observer,
         events::CharactersReplaced{writer.Replaced() + ReplacedInSource(source.stream)});
    return Completed();
}

}  // namespace quillan
