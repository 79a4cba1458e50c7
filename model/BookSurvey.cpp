#include "BookSurvey.h"

#include <algorithm>

#include "ChapterHeadings.h"
#include "EngineEvents.h"
#include "EpubFacts.h"
#include "HeadingTitle.h"
#include "LineChunks.h"
#include "PreviewText.h"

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

namespace {

// The count of the book's text, begun on threads of its own as soon as the
// listing tells the encoding, so that it runs beside the listing where the
// system lets the file be read by both; else counted once the listing is
// done. The watch sees one work: the listing's bytes and the count's, of
// twice the book's.
class SideCount {
public:
    SideCount(const BookSource& source, const WorkWatch& watch)
        : m_source(source), m_watch(watch) {}

    void EncodingTold(TextEncoding encoding) {
        m_encoding = encoding;
        m_started = m_count.Start(m_source.path, encoding, std::nullopt, true);
    }
    // The listing's watch: its bytes and the count's so far.
    WorkWatch Listing() {
        return WorkWatch{[this](std::uint64_t done, std::uint64_t total) {
                             m_nListed = total;
                             m_watch.Tell(done + (m_started ? m_count.Done() : 0), 2 * total);
                         },
                         m_watch.stopRequested};
    }
    // The counts, once the listing went by `encoding`.
    std::variant<TextCounts, CountEnd> Counts(TextEncoding encoding) {
        if (m_started && m_encoding == encoding) {
            return m_count.Finish(After(m_nListed));
        }
        const WorkWatch after{[this](std::uint64_t done, std::uint64_t total) {
                                  m_watch.Tell(total + done, 2 * total);
                              },
                              m_watch.stopRequested};
        return CountText(m_source.path, encoding, after);
    }

private:
    WorkWatch After(std::uint64_t listed) const {
        return WorkWatch{[this, listed](std::uint64_t done, std::uint64_t total) {
                             m_watch.Tell(std::max(listed, total) + done, 2 * total);
                         },
                         m_watch.stopRequested};
    }

    const BookSource& m_source;
    const WorkWatch& m_watch;
    ChunkCount m_count;
    bool m_started = false;
    std::optional<TextEncoding> m_encoding;
    std::uint64_t m_nListed = 0;  // the book's bytes, as the listing told them
};

// The script of the text's first pages, which an EPUB's language follows,
// as the EPUB writer tells it.
ChineseScript ScriptOfStart(const std::wstring& path, const BookSurvey& survey) {
    constexpr std::uint32_t kSampleBytes = 64 * 1024;
    const std::optional<Preview> start =
        PreviewAt(path, survey.encoding, survey.counts, 0, {0, kSampleBytes});
    if (!start) return ChineseScript::Unknown;
    ChineseScriptTally tally;
    tally.Add(start->text);
    return tally.Verdict();
}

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
    SurveyFailure stopped;
    stopped.stopped = true;
    SideCount count(source, watch);
    HeardListing heard = ListChaptersHearing(
        request, count.Listing(), [&count](TextEncoding told) { count.EncodingTold(told); });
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
    std::variant<TextCounts, CountEnd> counted = count.Counts(survey.encoding);
    if (const CountEnd* end = std::get_if<CountEnd>(&counted)) {
        if (*end == CountEnd::Stopped) return stopped;
        return SurveyFailure{SplitOutcome::SourceNotOpened, std::nullopt, {}};
    }
    survey.counts = std::move(std::get<TextCounts>(counted));
    survey.sizeBytes = survey.counts.fileLength;
    const SourceText text{survey.encoding, ScriptOfStart(source.path, survey)};
    const EpubBookFacts facts = FactsOfBook(request, book, text, 0);
    survey.epubTitle = facts.title;
    survey.epubAuthor = facts.author;
    survey.epubLanguage = facts.language;
    if (conversion && conversion->converter) ConvertTitles(survey, *conversion);
    return survey;
}

}  // namespace quillan::model
