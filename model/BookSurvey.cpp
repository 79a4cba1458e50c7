#include "BookSurvey.h"

#include "ChapterHeadings.h"
#include "EngineEvents.h"

namespace quillan::model {

CompiledHeading CompileHeading(const BookSource& source) {
    if (!source.headingPattern) return std::shared_ptr<const HeadingPattern>();
    std::variant<HeadingPattern, std::string> compiled =
        HeadingPattern::Custom(*source.headingPattern);
    if (std::string* error = std::get_if<std::string>(&compiled)) return std::move(*error);
    return std::make_shared<const HeadingPattern>(std::move(std::get<HeadingPattern>(compiled)));
}

std::vector<ChapterRow> ChapterRows(const BookChapters& book) {
    std::vector<ChapterRow> rows;
    bool inVolume = false;
    for (const Heading& heading : book.headings) {
        if (heading.contents) continue;
        const bool volume = heading.kind == HeadingKind::Volume;
        rows.push_back(
            {heading.line, !volume && inVolume ? 1u : 0u, heading.text, heading.offset, volume});
        inVolume = inVolume || volume;
    }
    return rows;
}

std::variant<BookSurvey, SurveyFailure> SurveyBook(const BookSource& source) {
    CompiledHeading heading = CompileHeading(source);
    if (std::string* error = std::get_if<std::string>(&heading)) {
        return SurveyFailure{SplitOutcome::Refused, std::nullopt, std::move(*error)};
    }
    SplitRequest request{source.path, L"", {kDefaultMode}};
    request.m_encoding = source.encoding;
    request.m_headingPattern = std::get<std::shared_ptr<const HeadingPattern>>(heading);
    HeardListing heard = ListChaptersHearing(request);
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
    std::optional<TextCounts> counts = CountText(source.path, survey.encoding);
    if (!counts) return SurveyFailure{SplitOutcome::SourceNotOpened, std::nullopt, {}};
    survey.counts = std::move(*counts);
    survey.sizeBytes = survey.counts.fileLength;
    return survey;
}

}  // namespace quillan::model
