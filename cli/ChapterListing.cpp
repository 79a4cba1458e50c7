// --list-chapters: each heading's line number and text on standard output,
// the warnings and a count on standard error.
#include <variant>

#include "ChapterHeadings.h"
#include "CommandFailure.h"
#include "Commands.h"
#include "HeadingTitle.h"
#include "Interruption.h"
#include "Report.h"
#include "SplitRun.h"
#include "WideText.h"

namespace quillan::cli {

namespace {

// The lines go out a few thousand at a time: a book may have millions of
// headings, and a write for each would cost more than finding them.
// Returns the count of headings listed, or nothing when interrupted.
std::optional<std::size_t> WriteHeadings(const BookChapters& chapters, TextSink& out) {
    constexpr std::size_t kListedAtOnce = 64 * 1024;
    std::size_t count = 0;
    std::wstring lines;
    for (const Heading& heading : chapters.headings) {
        if (heading.contents) continue;
        lines +=
            std::to_wstring(heading.line) + L"\t" + WideFromUtf8(HeadingTitle(heading)) + L"\n";
        ++count;
        if (lines.size() >= kListedAtOnce) {
            out.Write(lines);
            lines.clear();
            if (InterruptionRequested()) return std::nullopt;
        }
    }
    if (!lines.empty()) out.Write(lines);
    if (InterruptionRequested()) return std::nullopt;
    return count;
}

}  // namespace

int ListChaptersCommand(const Options& options, TextSink& out, TextSink& err) {
    SplitRequest request{options.source, L"", {options.mode}};
    request.m_encoding = options.encoding;
    request.m_headingPattern = options.heading;
    request.m_conversion = options.conversion;
    ReportShows shows;
    shows.encoding = options.verbosity == Verbosity::Verbose;
    shows.warnings = options.verbosity != Verbosity::Quiet;
    CommandReport report(out, err, options.source, shows, nullptr);
    std::variant<BookChapters, SplitResult> listed;
    if (const std::optional<Outcome> failed =
            FailureOf([&] { listed = ListChapters(request, &report); })) {
        if (failed->interrupted) return kExitInterrupted;
        err.Write(failed->text + L"\n" + failed->why);
        return kExitFailure;
    }
    if (const SplitResult* ended = std::get_if<SplitResult>(&listed)) {
        std::wstring why = ResultWhyLine(*ended, options.source, report.EveryLineWasAHeading());
        if (why.empty()) why = report.Why();
        err.Write(ResultText(*ended, request) + L"\n" + why);
        return kExitFailure;
    }
    if (report.EveryLineWasAHeading()) err.Write(EveryLineIsAHeadingLine(options.source));
    const std::optional<std::size_t> count = WriteHeadings(std::get<BookChapters>(listed), out);
    if (!count) return kExitInterrupted;
    if (options.verbosity != Verbosity::Quiet) err.Write(HeadingsFoundLine(*count));
    return kExitSuccess;
}

}  // namespace quillan::cli
