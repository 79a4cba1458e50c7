#include "EngineEvents.h"

namespace quillan::model {

namespace {

class ListingListener final : public SplitObserver {
public:
    explicit ListingListener(ListingEvents& events) : m_events(events) {}

    void EncodingInUse(std::optional<TextEncoding> encoding) override {
        m_events.encoding = encoding;
    }
    void SourceNotOpened(const OpenFailure& why) override { m_events.openFailure = why; }
    void EveryLineIsAHeading() override { m_events.everyLineIsAHeading = true; }

private:
    ListingEvents& m_events;
};

}  // namespace

HeardListing ListChaptersHearing(const SplitRequest& request) {
    HeardListing heard;
    ListingListener listener(heard.events);
    heard.listed = ListChapters(request, &listener);
    return heard;
}

}  // namespace quillan::model
