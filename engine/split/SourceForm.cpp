/*
 * Settles how the source is read before its text is: the mark is peeked at, a UTF-16 source is
 * switched to raw delivery, and the cut size and encoding then follow from that form.
 */
#include "SourceForm.h"

#include <algorithm>

#include "EncodingDetection.h"
#include "SourceEncoding.h"

namespace quillan {

namespace {

ByteOrderMark ReadByteOrderMark(TextReadStream& source) {
    std::uint8_t start[kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, kLongestMark);
    return DetectByteOrderMark({start, got});
}

}  // namespace

SourceForm TakeSourceForm(TextReadStream& source, const SplitRequest& request) {
    SourceForm form{ReadByteOrderMark(source), std::nullopt};
    // A UTF-16 encoding named in the request wins over the mark, so it also decides the byte
    // order.
    if (request.m_encoding && IsUtf16(*request.m_encoding)) {
        form.utf16 = request.m_encoding;
    } else if (IsUtf16(form.mark)) {
        form.utf16 = EncodingOfMark(form.mark);
    }
    if (form.Stored()) source.DeliverRawBytes();
    return form;
}

std::uint64_t CutSize(std::uint64_t pieceSize, const SourceForm& form) {
    if (!form.Stored()) return pieceSize;
    // Clearing the lowest bit rounds down to even: 1001 becomes 1000, while 1 becomes 0 and is
    // raised to 2.
    return std::max<std::uint64_t>(2, pieceSize & ~std::uint64_t{1});
}

std::optional<TextEncoding> EncodingToUse(TextReadStream& source, const SourceForm& form,
                                          const SplitRequest& request) {
    if (request.m_encoding) return request.m_encoding;
    return DetectEncoding(source, form.mark);
}

}  // namespace quillan
