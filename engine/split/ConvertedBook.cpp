/*
 * Puts a converting transform on the source and describes the text it will deliver, so that the
 * later steps of the split can treat it as an ordinary book.
 */
#include "ConvertedBook.h"

#include <memory>
#include <string>

#include "ConvertedSource.h"

namespace quillan {

std::optional<ConvertedBook> ConvertBook(TextReadStream& source, const SourceForm& form,
                                         const SplitRequest& request) {
    // Worked out before the transform is set, while the source still delivers its own bytes; when
    // it fails, the source is left as it was.
    const std::optional<TextEncoding> encoding = EncodingToUse(source, form, request);
    if (!encoding) return std::nullopt;
    const ChineseConversion& conversion = *request.m_conversion;
    const auto markLength = static_cast<std::uint32_t>(MarkBytes(form.mark).size());
    source.ReadThrough(
        std::make_unique<ConvertedSource>(conversion.converter, *encoding, markLength));
    ConvertedBook book{request, SourceForm{}, *encoding};
    book.request.m_encoding = ConvertedTextEncoding(*encoding);
    // Only the book's copy of the request is changed, and a language already set there wins.
    if (!book.request.m_epub.language) {
        book.request.m_epub.language = std::string(ConvertedLanguageTag(conversion.config));
    }
    return book;
}

void TellPieceEncoding(const ConvertedBook& book, SplitObserver* observer) {
    const SplitRequest& request = book.request;
    const bool keeps =
        request.m_nPieceEncoding == PieceEncoding::Keep && request.m_nFormat == PieceFormat::Text;
    // The request's encoding here is the one ConvertBook put in, so a source already in that
    // encoding gives no notice.
    if (keeps && request.m_encoding != book.sourceEncoding) {
        Tell(observer, events::ConvertedInUtf8{book.sourceEncoding});
    }
}

}  // namespace quillan
