#include "EngineEvents.h"

#include <filesystem>

#include "PathText.h"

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

}  // namespace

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
