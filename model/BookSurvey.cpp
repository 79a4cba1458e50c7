#include "BookSurvey.h"

#include <algorithm>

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
    bool inVolume = false;
    for (const Heading& heading : book.headings) {
        if (heading.contents) continue;
        const bool volume = heading.kind == HeadingKind::Volume;
        rows.push_back({heading.line, !volume && inVolume ? 1u : 0u, HeadingTitle(heading),
                        heading.offset, volume});
        inVolume = inVolume || volume;
    }
    return rows;
}

namespace {

// Every title converted in one call, a line each: no phrase spans a line, so
// each comes out as it would alone.
void ConvertTitles(BookSurvey& survey, const ChineseConversion& conversion) {
    std::string joined;
    for (const ChapterRow& row : survey.chapters) joined += row.title + "\n";
    joined += survey.epubTitle + "\n" + survey.epubAuthor + "\n";
    std::string converted;
    conversion.converter->Convert(joined, converted);
    std::size_t from = 0;
    const auto next = [&converted, &from] {
        const std::size_t end = std::min(converted.find('\n', from), converted.size());
        std::string line = converted.substr(from, end - from);
        from = end + 1;
        return line;
    };
    for (ChapterRow& row : survey.chapters) row.title = next();
    survey.epubTitle = next();
    survey.epubAuthor = next();
    survey.epubLanguage = ConvertedLanguageTag(conversion.config);
    survey.convertedBy = conversion.config;
}

}  // namespace

std::variant<BookSurvey, SurveyFailure> SurveyBook(
    const BookSource& source, const WorkWatch& watch,
    const std::optional<ChineseConversion>& conversion) {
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
    if (conversion && conversion->converter) ConvertTitles(survey, *conversion);
    return survey;
}

}  // namespace quillan::model
