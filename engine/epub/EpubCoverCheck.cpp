/*
 * Prepares the two optional files a book can take from the user, a style sheet and a cover, and
 * stores what it learns in the `EpubBookFacts` it is handed. Both checks return nullopt to let the
 * split go on, or the failed result that WriteEpubBooks passes straight back before it makes a
 * writer. The cover is peeked at, not loaded: its first bytes give the media type, and that type
 * picks the parser that finds its size.
 */
#include "EpubCoverCheck.h"

#include <cstdint>

#include "FileSystem.h"
#include "ImageSize.h"
#include "SplitResults.h"
#include "TextStream.h"

namespace quillan {

std::string ImageMediaType(const std::string& start) {
    if (start.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
    if (start.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
    return {};
}

std::optional<SplitResult> ReadStyleSheet(EpubBookFacts& facts, const std::wstring& path,
                                          SplitObserver* observer) {
    TextReadStream style;
    if (!style.Open(path)) {
        Tell(observer, events::OpenFailed{events::OpenFailed::File::StyleSheet, path,
                                          ActiveFileSystem().LastOpenFailure()});
        return Failed(SplitOutcome::StyleNotRead, L"");
    }
    style.DeliverRawBytes();
    // Doubled as soon as it is full, so that the next Read has room: asking for no bytes would
    // give 0 and end the loop as the file's end does.
    std::string text(64 * 1024, '\0');
    std::size_t count = 0;
    while (const std::uint32_t got =
               style.Read(text.data() + count, static_cast<std::uint32_t>(text.size() - count))) {
        count += got;
        if (count == text.size()) text.resize(text.size() * 2);
    }
    style.Close();
    text.resize(count);
    facts.extraStyle = std::move(text);
    return std::nullopt;
}

std::optional<SplitResult> CheckCover(EpubBookFacts& facts, SplitObserver* observer) {
    // `facts.coverPath` must be set: it is dereferenced without a test here.
    const std::wstring& path = *facts.coverPath;
    TextReadStream cover;
    if (!cover.Open(path)) {
        Tell(observer, events::OpenFailed{events::OpenFailed::File::Cover, path,
                                          ActiveFileSystem().LastOpenFailure()});
        return Failed(SplitOutcome::CoverNotRead, L"");
    }
    std::string start(8, '\0');
    // Cut to the bytes the file had, so a file shorter than eight bytes is compared without
    // padding.
    start.resize(cover.PeekStart(start.data(), static_cast<std::uint32_t>(start.size())));
    facts.coverMediaType = ImageMediaType(start);
    if (facts.coverMediaType.empty()) {
        cover.Close();
        return Failed(SplitOutcome::CoverNotImage, L"");
    }
    // A reader, and epubcheck, take the image's size from its header.
    const ImageBytes bytes = [&cover](std::uint64_t offset, void* buffer, std::uint32_t count) {
        return offset >= INT32_MAX ? 0 : cover.PeekAt(offset, buffer, count);
    };
    const std::optional<ImageSize> size =
        facts.coverMediaType == "image/png" ? PngSize(bytes) : JpegSize(bytes);
    cover.Close();
    if (!size) return Failed(SplitOutcome::CoverCutShort, L"");
    facts.coverSize = *size;
    return std::nullopt;
}

}  // namespace quillan
