#include "BookSurvey.h"

#include "ChapterHeadings.h"
#include "EngineEvents.h"
#include "EpubFacts.h"
#include "HeadingTitle.h"

namespace quillan::model {

CompiledHeading CompileHeading(const BookSource& source) {
    if (!source.headingPattern) return std::shared_ptr<const HeadingPattern>();
    std::variant<HeadingPattern, PatternError> compiled =
        HeadingPattern::Custom(*source.headingPattern);
    if (PatternError* error = std::get_if<PatternError>(&compiled)) return std::move(*error);
    return std::make_shared<const HeadingPattern>(std::move(std::get<HeadingPattern>(compiled)));
}

std::vector<ChapterRow> ChapterRows(const BookChapters& book) {
    std::vector<ChapterRow> rows;
    for (const Heading& heading : book.headings) {
        if (heading.contents) continue;
        rows.push_back({heading.line, heading.level, HeadingTitle(heading), heading.offset,
                        heading.kind == HeadingKind::Volume});
    }
    return rows;
}

std::variant<BookSurvey, SurveyFailure> SurveyBook(const BookSource& source,
                                                   const WorkWatch& watch) {
    CompiledHeading heading = CompileHeading(source);
    if (PatternError* error = std::get_if<PatternError>(&heading)) {
        return SurveyFailure{SplitOutcome::Refused, std::nullopt, std::move(*error)};
    }
    SplitRequest request{source.path, L"", {kDefaultMode}};
    request.m_encoding = source.encoding;
    request.m_headingPattern = std::get<std::shared_ptr<const HeadingPattern>>(heading);
    // The listing is the first half of the work, the count the second.
    const auto half = [&watch](std::uint64_t before) {
        return WorkWatch{[&watch, before](std::uint64_t done, std::uint64_t total) {
                             watch.Tell(before * total + done, 2 * total);
                         },
                         watch.stopRequested};
    };
    SurveyFailure stopped;
    stopped.stopped = true;
    HeardListing heard = ListChaptersHearing(request, half(0));
    if (heard.stopped) return stopped;
    if (const SplitResult* ended = std::get_if<SplitResult>(&heard.listed)) {
        return SurveyFailure{ended->m_nOutcome, heard.events.openFailure, {}};
    }
    const BookChapters& book = std::get<BookChapters>(heard.listed);
    BookSurvey survey;
    // A listing that found chapters went by an encoding, and told it.
    survey.encoding = heard.events.encoding.value_or(TextEncoding::Utf8);
    survey.encodingDetected = !source.encoding;
    survey.chapters = ChapterRows(book);
    survey.everyLineIsAHeading = heard.events.everyLineIsAHeading;
    const EpubBookFacts facts = FactsOfBook(request, book, survey.encoding, 0);
    survey.epubTitle = facts.title;
    survey.epubAuthor = facts.author;
    survey.epubLanguage = facts.language;
    std::variant<TextCounts, CountEnd> counted = CountText(source.path, survey.encoding, half(1));
    if (const CountEnd* end = std::get_if<CountEnd>(&counted)) {
        if (*end == CountEnd::Stopped) return stopped;
        return SurveyFailure{SplitOutcome::SourceNotOpened, std::nullopt, {}};
    }
    survey.counts = std::move(std::get<TextCounts>(counted));
    survey.sizeBytes = survey.counts.fileLength;
    return survey;
}

}  // namespace quillan::model
