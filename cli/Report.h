// The command line's words for what the engine reports: the events of a
// split as they come, and the lines that end it. Every sentence the tool
// prints about a split is written here, whole, in English.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FileError.h"
#include "ProgressDisplay.h"
#include "SplitRun.h"
#include "TextConverter.h"
#include "TextList.h"

namespace quillan::cli {

// Why `path` could not be opened or created, as a line.
std::wstring WhyLine(const std::wstring& path, const OpenFailure& why);
// Why a stream failed, as a line; nothing when the system gave no reason.
std::wstring WhyLine(const FileError& error);

// Why --convert's configuration could not be loaded, as the lines that end
// the command.
std::wstring ConversionFailureText(const ConverterLoadFailure& failure, ChineseConfig config);

// The first line of a split that ended as `result` says: the engine's
// notice, or the tool's words for an outcome that has none.
std::wstring ResultText(const SplitResult& result, const SplitRequest& request);
// The line after it, for the outcomes whose notice the tool explains;
// nothing for the others.
std::wstring ResultWhyLine(const SplitResult& result, const std::wstring& source,
                           bool everyLineIsAHeading);

std::wstring OutOfMemoryText();
std::wstring ConversionText(const ConversionUnavailable& unavailable);
// The usage error of a --heading pattern that does not compile.
std::wstring PatternRefusal(const PatternError& error);
// The usage error of a --remove pattern that does not compile.
std::wstring RemovalRefusal(const std::wstring& pattern, const PatternError& error);
// A listing by chapters whose pattern took every line for a heading.
std::wstring EveryLineIsAHeadingLine(const std::wstring& source);
// The count that ends a listing of chapters.
std::wstring HeadingsFoundLine(std::size_t count);
// The summaries of a dry run.
std::wstring DryRunSummary(std::size_t pieces, std::uint64_t bytes, PieceEncoding encoding,
                           const std::optional<TextEncoding>& source);
std::wstring EpubDryRunSummary(std::size_t books, std::size_t entries);

// The words of one warning, without the line's start ("quillan: ").
std::wstring WarningText(const ChapterWarning& warning);
// "一 title (4), 第N卷 (1), 楔子, 番外 (2), 后记".
std::wstring StylesText(const std::vector<HeadingStyle>& styles);

// What the command line shows of a split as it runs.
struct ReportShows {
    bool pieceNames = false;  // --verbose: each piece's name as it is created
    bool encoding = false;    // the source's encoding
    bool warnings = true;     // not --quiet
    bool epub = false;        // the split writes EPUB books
    bool headings = false;    // a dry run: each piece's heading
};

// Turns a split's events into lines as they come, and keeps what the
// lines at its end need.
class CommandReport final : public SplitObserver {
public:
    CommandReport(TextSink& out, TextSink& err, std::wstring source, const ReportShows& shows,
                  ProgressDisplay* progress)
        : m_out(out),
          m_err(err),
          m_strSource(std::move(source)),
          m_shows(shows),
          m_progress(progress) {}

    void OnEvent(const SplitEvent& event) override;
    bool StopRequested() override;
    SplitInterest Interest() const override { return {m_shows.encoding, m_shows.headings}; }

    // Why the split failed, where its notice alone does not say.
    const std::wstring& Why() const { return m_strWhy; }
    bool EveryLineWasAHeading() const { return m_everyLineIsAHeading; }
    const std::optional<TextEncoding>& Encoding() const { return m_encoding; }
    // The encoding of pieces that keep the source's: its own, or that of
    // its converted text.
    const std::optional<TextEncoding>& KeptEncoding() const {
        return m_convertedInUtf8 ? kUtf8 : m_encoding;
    }
    // The heading of each piece, in order, for a split by chapters.
    const TextList& Headings() const { return m_headings; }
    // Each EPUB book listed, with its table of contents.
    const std::vector<events::BookListed>& Books() const { return m_books; }
    // The line that ends a conversion to EPUB: the books it wrote.
    std::wstring BooksWrittenText() const;

private:
    void On(const events::EncodingInUse& event);
    void On(const events::PieceBegun& event);
    void On(const events::PieceWritten& event);
    void On(const events::BookListed& event);
    void On(const events::SourceRead& event);
    void On(const events::CharactersReplaced& event);
    void On(const events::ConvertedInUtf8& event);
    void On(const events::HeadingStylesChosen& event);
    void On(const ChapterWarning& event);
    void On(const events::NamedByNumber& event);
    void On(const events::NoChapters& event);
    void On(const events::OpenFailed& event);
    void On(const events::PieceIsEarlierPiece& event);
    void On(const events::LineCleaned& event);
    void On(const events::TextCleaned& event);
    // Writes a line on standard error, the progress display erased first.
    void Say(const std::wstring& line);
    void ListPiece(const std::wstring& name);

    TextSink& m_out;
    TextSink& m_err;
    const std::wstring m_strSource;
    const ReportShows m_shows;
    ProgressDisplay* const m_progress;
    std::wstring m_strWhy;
    std::optional<TextEncoding> m_encoding;
    bool m_convertedInUtf8 = false;
    static constexpr std::optional<TextEncoding> kUtf8 = TextEncoding::Utf8;
    TextList m_headings;  // a book may have hundreds of thousands
    bool m_everyLineIsAHeading = false;
    std::vector<events::BookListed> m_books;
    // The EPUB books written: the first, the last and how many.
    std::wstring m_strFirstWritten;
    std::wstring m_strLastWritten;
    std::size_t m_nWritten = 0;
};

}  // namespace quillan::cli
