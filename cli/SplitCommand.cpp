// A split as the command line runs it: its request from the options, what
// is shown as it runs, and the lines that end it.
#include <optional>

#include "CommandFailure.h"
#include "Commands.h"
#include "DryRunListing.h"
#include "Interruption.h"
#include "OutputFolder.h"
#include "PieceName.h"
#include "ProgressDisplay.h"
#include "Report.h"
#include "SplitRun.h"
#include "TocFile.h"
#include "Translation.h"

namespace quillan::cli {

namespace {

Outcome RunReportingFailures(SplitPlan& plan, const SplitRequest& request, CommandReport& report) {
    std::optional<SplitResult> result;
    if (std::optional<Outcome> failed =
            FailureOf([&] { result = RunSplit(plan, request, &report); })) {
        return std::move(*failed);
    }
    return {ResultText(*result, request), result->m_nOutcome == SplitOutcome::Completed,
            ResultWhyLine(*result, request.m_strSourcePath, report.EveryLineWasAHeading())};
}

SplitRequest RequestOf(const Options& options) {
    SplitRequest request{options.source,
                         options.output ? PiecePrefix(*options.output) : FolderOf(options.source),
                         {options.mode}};
    request.m_nCutAt = options.cutAt;
    request.m_bMarkWithText = true;
    request.m_encoding = options.encoding;
    request.m_nPieceEncoding = options.pieceEncoding;
    request.m_nNaming = options.naming;
    request.m_headingPattern = options.heading;
    request.m_nFormat = options.format;
    request.m_epub = options.epub;
    request.m_epub.listOnly = options.dryRun;
    request.m_conversion = options.conversion;
    request.m_cleaning = options.cleaning;
    request.m_cleaning.headingPattern = options.headingPattern.value_or("");
    request.m_cleaning.tellsLines = options.dryRun;
    return request;
}

ReportShows ShowsOf(const Options& options) {
    const bool quiet = options.verbosity == Verbosity::Quiet;
    const bool verbose = options.verbosity == Verbosity::Verbose;
    ReportShows shows;
    shows.pieceNames = verbose && !options.dryRun;
    shows.encoding = verbose || (options.dryRun && !quiet);
    shows.warnings = !quiet;
    shows.epub = options.format == PieceFormat::Epub;
    // Only a dry run lists the pieces' headings.
    shows.headings = options.dryRun;
    return shows;
}

// A table of contents that names no lines of the book is a wrong command
// line, refused before any piece is written.
int RefuseToc(const std::wstring& refusal, TextSink& err) {
    err.Write(L"quillan: " + refusal + L"\n" +
              Translate("Try 'quillan --help' for more information.\n"));
    return kExitUsage;
}

}  // namespace

int SplitCommand(const Options& options, TextSink& out, TextSink& err, const Clock& clock) {
    SplitRequest request = RequestOf(options);
    if (options.tocPath) {
        std::variant<GivenHeadings, std::wstring> toc = ReadTocFile(*options.tocPath);
        if (const std::wstring* refusal = std::get_if<std::wstring>(&toc)) {
            return RefuseToc(*refusal, err);
        }
        request.m_givenHeadings = std::get<GivenHeadings>(std::move(toc));
        if (std::optional<std::wstring> beyond = TocBeyondBook(request, *options.tocPath)) {
            return RefuseToc(*beyond, err);
        }
    }
    SplitPlan plan;
    const bool quiet = options.verbosity == Verbosity::Quiet;
    ProgressDisplay progress(err, clock);
    CommandReport report(out, err, options.source, ShowsOf(options),
                         !quiet && err.IsTerminal() ? &progress : nullptr);
    DryRunFileSystem dryRun(ActiveFileSystem());
    // This thread's alone: other books may be running beside this one.
    std::optional<ScopedThreadFileSystem> noFiles;
    if (options.dryRun) noFiles.emplace(dryRun);
    const Outcome outcome = RunReportingFailures(plan, request, report);
    progress.Erase();
    if (outcome.interrupted) return kExitInterrupted;
    if (!outcome.completed) {
        err.Write(outcome.text + L"\n" + (outcome.why.empty() ? report.Why() : outcome.why));
        return kExitFailure;
    }
    if (options.dryRun && options.format == PieceFormat::Epub) {
        ListEpubDryRun(report, quiet, out, err);
    } else if (options.dryRun) {
        ListDryRun(options, dryRun, report, out, err);
    } else if (!quiet) {
        const bool epub = options.format == PieceFormat::Epub;
        out.Write((epub ? report.BooksWrittenText() : outcome.text) + L"\n");
    }
    // An interruption that came while the results went out ends the command.
    return InterruptionRequested() ? kExitInterrupted : kExitSuccess;
}

}  // namespace quillan::cli
