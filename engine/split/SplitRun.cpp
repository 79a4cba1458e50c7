/*
 * Takes a command from its request to its result: the source is opened and measured, a split's
 * value is planned, the form of the text is taken, and one route is followed. Listing chapters
 * shares the opening and the form, but makes no plan and ends once the headings are read. In both,
 * a conversion yields a form and a request of its own, which the reading that follows uses in
 * place of the originals. Foreseen failures come back as results carrying a notice.
 */
#include "SplitRun.h"

#include <optional>
#include <variant>

#include "ByteSplit.h"
#include "ChapterSplit.h"
#include "ConvertedBook.h"
#include "FileSystem.h"
#include "Progress.h"
#include "SourceForm.h"
#include "SplitChoice.h"
#include "SplitJob.h"
#include "SplitResults.h"
#include "TextSplit.h"
#include "TextStream.h"

namespace quillan {

namespace {

SplitResult SourceNotOpened(const SplitRequest& request, SplitObserver* observer) {
    // The observer gets the path and the reason; the result carries only the general notice.
    Tell(observer, events::OpenFailed{events::OpenFailed::File::Source, request.m_strSourcePath,
                                      ActiveFileSystem().LastOpenFailure()});
    return Failed(SplitOutcome::SourceNotOpened, notices::kOpenSourceFailed);
}

// Follows the route chosen for `request` over `source`, read in `form`.
SplitResult RunRoute(TextReadStream& source, const SourceForm& form, SplitPlan& plan,
                     const SplitRequest& request, SplitObserver* observer,
                     std::optional<TextEncoding> convertedFrom) {
    // For a converted book this is the book's own request, so the route suits the converted text.
    const SplitChoice choice = ChooseSplit(request, {form.Stored()});
    Progress progress(observer, plan.m_nFileLength);
    progress.PlanPasses(choice.passes);
    // The job refers to locals of this call, so a route must not keep it after returning.
    const SplitJob job{choice, plan, request, progress, observer, convertedFrom};
    return choice.route == SplitRoute::Bytes ? RunByteSplit(source, form, job)
                                             : RunTextSplit(source, form, job);
}

}  // namespace

SplitResult RunSplit(SplitPlan& plan, const SplitRequest& request, SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) return SourceNotOpened(request, observer);
    // PlanSplit divides this length into pieces, so it is stored first, and zero is turned away
    // before planning.
    plan.m_nFileLength = source.GetLength();
    if (plan.m_nFileLength == 0) return SourceEmpty();
    // A text split learns whether the text needs cutting from its cuts:
    // characters are not two bytes each, and converted text has a size of
    // its own. Only a value the plan cannot take refuses it at once.
    if (auto refusal = PlanSplit(plan, request);
        refusal && (!CutsTextAsText(request) || refusal->m_nIcon == NoticeIcon::Error)) {
        // With 500 KB pieces, a 300000-byte source plans as one piece, an Information refusal: it
        // ends a byte split here, while a text split goes on.
        return {SplitOutcome::Refused, *refusal};
    }

    const SourceForm form = TakeSourceForm(source, request);
    if (!request.m_conversion) return RunRoute(source, form, plan, request, observer, std::nullopt);
    // Converted, the text is cut as if the source held it.
    const std::optional<ConvertedBook> book = ConvertBook(source, form, request);
    if (!book) return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    TellPieceEncoding(*book, observer);
    // The job refers to the book's request, so the book must outlive the route. The source's
    // encoding goes along because it is the one told to the observer.
    return RunRoute(source, book->form, plan, book->request, observer, book->sourceEncoding);
}

std::variant<BookChapters, SplitResult> ListChapters(const SplitRequest& request,
                                                     SplitObserver* observer) {
    TextReadStream source;
    if (!source.Open(request.m_strSourcePath)) return SourceNotOpened(request, observer);
    const std::uint64_t length = source.GetLength();
    if (length == 0) return SourceEmpty();
    SourceForm form = TakeSourceForm(source, request);
    std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    if (!encoding) return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
    // Told before any conversion, so the observer hears the source's own encoding.
    Tell(observer, events::EncodingInUse{encoding});
    // Converted, the headings listed are the converted ones.
    std::optional<ConvertedBook> converted;
    if (request.m_conversion) {
        converted = ConvertBook(source, form, request);
        if (!converted) return Failed(SplitOutcome::EncodingUnknown, notices::kEncodingUnknown);
        form = converted->form;
        // Form and encoding change together, as ReadChapters needs both to match the text it gets;
        // the book's request must name an encoding, for it is dereferenced below.
        encoding = converted->request.m_encoding;
    }
    Progress progress(observer, length);
    std::variant<BookChapters, SplitResult> found = ReadChapters(
        source, !form.Stored(), *encoding, converted ? converted->request : request, progress);
    if (const BookChapters* book = std::get_if<BookChapters>(&found)) {
        WarnOfHeadings(*book, request, observer);
        if (EveryLineIsAHeading(*book)) Tell(observer, events::NoChapters{true, false});
    }
    return found;
}

}  // namespace quillan
