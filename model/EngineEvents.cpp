#include "EngineEvents.h"

#include <filesystem>

#include "PathText.h"
#include "PieceName.h"

namespace quillan::model {

namespace {

// Handlers for the events heard; the others pass by.
template <class... Handlers>
struct Overloads : Handlers... {
    using Handlers::operator()...;
    void operator()(const auto&) const {}
};

class ListingListener final : public SplitObserver {
public:
    ListingListener(ListingEvents& events, const WorkWatch& watch,
                    const std::function<void(TextEncoding)>& encodingTold)
        : m_events(events), m_watch(watch), m_encodingTold(encodingTold) {}

    void OnEvent(const SplitEvent& event) override {
        std::visit(
            Overloads{
                [this](const events::EncodingInUse& told) {
                    m_events.encoding = told.encoding;
                    if (m_encodingTold && told.encoding) m_encodingTold(*told.encoding);
                },
                [this](const events::OpenFailed& failed) {
                    if (failed.file == events::OpenFailed::File::Source) {
                        m_events.openFailure = failed.why;
                    }
                },
                [this](const events::NoChapters& none) {
                    m_events.everyLineIsAHeading = none.everyLineIsAHeading;
                },
                [this](const events::SourceRead& read) { m_watch.Tell(read.done, read.total); },
            },
            event);
    }
    bool StopRequested() override { return m_watch.Stops(); }

private:
    ListingEvents& m_events;
    const WorkWatch& m_watch;
    const std::function<void(TextEncoding)>& m_encodingTold;
};

class RunListener final : public SplitObserver {
public:
    RunListener(RunReport& report, const WorkWatch& watch) : m_report(report), m_watch(watch) {}

    void OnEvent(const SplitEvent& event) override {
        std::visit(
            Overloads{
                [this](const events::PieceBegun& begun) { m_report.pieces.push_back(begun.name); },
                [this](const events::PieceWritten&) { ++m_written; },
                [this](const events::OpenFailed& failed) {
                    m_report.openFailure = failed.why;
                    if (failed.file != events::OpenFailed::File::Source) {
                        m_report.failedPiece = failed.path;
                    }
                },
                [this](const events::SourceRead& read) { m_watch.Tell(read.done, read.total); },
                [this](const events::CharactersReplaced& replaced) {
                    m_report.charactersReplaced = replaced.count;
                },
                [this](const ChapterWarning& warning) { m_report.warnings.push_back(warning); },
                [this](const events::TextCleaned& cleaned) { m_report.cleaned = cleaned.lines; },
            },
            event);
    }
    bool StopRequested() override { return m_watch.Stops(); }
    // The pieces' headings are not shown: a piece is then written as soon
    // as its start is known.
    SplitInterest Interest() const override { return {false, false}; }

    // The piece begun and not written, when there is one: the engine stops
    // between blocks, and a piece's file is open until its end is written.
    void ForgetUnfinishedPiece() {
        if (m_report.pieces.size() <= m_written) return;
        std::error_code ignored;  // a piece that was never made is not there
        std::filesystem::remove(PathOf(m_report.pieces.back()), ignored);
        m_report.pieces.pop_back();
    }

private:
    RunReport& m_report;
    std::size_t m_written = 0;
    const WorkWatch& m_watch;
};

class CleaningListener final : public SplitObserver {
public:
    CleaningListener(CleaningPreview& preview, const WorkWatch& watch)
        : m_preview(preview), m_watch(watch) {}

    void OnEvent(const SplitEvent& event) override {
        std::visit(
            Overloads{
                [this](const events::LineCleaned& line) {
                    if (m_preview.lines.size() < kPreviewedLines) {
                        m_preview.lines.push_back({line.line, line.rule, line.text});
                    }
                },
                [this](const events::TextCleaned& cleaned) { m_preview.counts = cleaned.lines; },
                [this](const events::OpenFailed& failed) {
                    if (failed.file == events::OpenFailed::File::Source) {
                        m_preview.openFailure = failed.why;
                    }
                },
                [this](const events::SourceRead& read) { m_watch.Tell(read.done, read.total); },
            },
            event);
    }
    bool StopRequested() override { return m_watch.Stops(); }

private:
    CleaningPreview& m_preview;
    const WorkWatch& m_watch;
};

// The cleaning is a stage of the source's stream, the same whatever reads
// it: a listing of one EPUB book reads the whole text through it, finding
// its chapters, and writes nothing. Its one touch of the disk, a moment's
// reservation of the book's name once every line is read, is sent to a
// folder inside the book's own file, which no system makes, so that it
// fails and nothing is made even for a moment.
void AsListingOnly(SplitRequest& request) {
    request.m_strOutputDir = request.m_strSourcePath + kFolderSeparator;
    request.m_nFormat = PieceFormat::Epub;
    request.m_nCutAt = CutAt::Chapter;
    request.m_modes = {{SplitMode::Chapters, INT32_MAX}};
    request.m_epub = {};
    request.m_epub.wholeBook = true;
    request.m_epub.listOnly = true;
    request.m_cleaning.tellsLines = true;
}

}  // namespace

CleaningPreview PreviewCleaning(SplitRequest request, const WorkWatch& watch) {
    AsListingOnly(request);
    CleaningPreview preview;
    CleaningListener listener(preview, watch);
    SplitPlan plan;
    try {
        const SplitOutcome outcome = RunSplit(plan, request, &listener).m_nOutcome;
        preview.outcome =
            outcome == SplitOutcome::PieceNotCreated ? SplitOutcome::Completed : outcome;
    } catch (const SplitStopped&) {
        preview.stopped = true;
    }
    return preview;
}

RunReport RunHearing(const SplitRequest& request, const WorkWatch& watch) {
    RunReport report;
    RunListener listener(report, watch);
    SplitPlan plan;
    try {
        const SplitResult result = RunSplit(plan, request, &listener);
        report.outcome = result.m_nOutcome;
        report.notice = result.m_notice;
    } catch (const SplitStopped&) {
        report.stopped = true;
        listener.ForgetUnfinishedPiece();
    }
    return report;
}

HeardListing ListChaptersHearing(const SplitRequest& request, const WorkWatch& watch,
                                 const std::function<void(TextEncoding)>& encodingTold) {
    HeardListing heard;
    ListingListener listener(heard.events, watch, encodingTold);
    try {
        heard.listed = ListChapters(request, &listener);
    } catch (const SplitStopped&) {
        heard.stopped = true;
    }
    return heard;
}

}  // namespace quillan::model
