#include "EngineEvents.h"

namespace quillan::model {

namespace {

class ListingListener final : public SplitObserver {
public:
    ListingListener(ListingEvents& events, const WorkWatch& watch)
        : m_events(events), m_watch(watch) {}

    void EncodingInUse(std::optional<TextEncoding> encoding) override {
        m_events.encoding = encoding;
    }
    void SourceNotOpened(const OpenFailure& why) override { m_events.openFailure = why; }
    void EveryLineIsAHeading() override { m_events.everyLineIsAHeading = true; }
    void SourceProgress(std::uint64_t done, std::uint64_t total, std::uint32_t) override {
        m_watch.Tell(done, total);
    }
    bool StopRequested() override { return m_watch.Stops(); }

private:
    ListingEvents& m_events;
    const WorkWatch& m_watch;
};

class RunListener final : public SplitObserver {
public:
    RunListener(RunReport& report, const WorkWatch& watch) : m_report(report), m_watch(watch) {}

    void PieceCreated(const std::wstring& name) override { m_report.pieces.push_back(name); }
    void SourceNotOpened(const OpenFailure& why) override { m_report.openFailure = why; }
    void PieceNotCreated(const std::wstring& name, const OpenFailure& why) override {
        m_report.failedPiece = name;
        m_report.openFailure = why;
    }
    void SourceProgress(std::uint64_t done, std::uint64_t total, std::uint32_t) override {
        m_watch.Tell(done, total);
    }
    bool StopRequested() override { return m_watch.Stops(); }
    void CharactersReplaced(std::uint64_t count) override { m_report.charactersReplaced = count; }
    void ChapterWarning(const std::string& warning) override {
        m_report.warnings.push_back(warning);
    }
    // The pieces' headings are not shown: a piece is then written as soon
    // as its start is known.
    bool WantsHeadings() const override { return false; }

private:
    RunReport& m_report;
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
    }
    return report;
}

HeardListing ListChaptersHearing(const SplitRequest& request, const WorkWatch& watch) {
    HeardListing heard;
    ListingListener listener(heard.events, watch);
    try {
        heard.listed = ListChapters(request, &listener);
    } catch (const SplitStopped&) {
        heard.stopped = true;
    }
    return heard;
}

}  // namespace quillan::model
