#include "TextPasses.h"

#include <cstdint>
#include <memory>

#include "LineEnds.h"

namespace quillan {

FoundCuts FindCuts(TextReadStream& source, bool translate, CutFinder& finder,
                   const BlockListener& listener) {
    for (;;) {
        std::uint8_t* const room = finder.Room();
        const SourceBlock block = ReadSourceBlock(source, room, nullptr, translate);
        // A block stored with its CR LF pairs is folded into its text here.
        const std::uint32_t text = block.stored ? FoldLineEnds(room, block.count) : block.text;
        if (block.count != 0 && listener) listener(block.rawBytesRead);
        finder.Took(block.count == 0 ? 0 : text);
        if (block.count == 0 || finder.Done()) break;
    }
    source.Rewind();
    return {finder.Cuts(), finder.AnyText()};
}

BookChapters FindChapters(TextReadStream& source, bool translate, const HeadingSearch& search,
                          const BlockListener& listener) {
    const TextEncoding encoding = search.encoding;
    ChapterFinder finder(search);
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize + 2);
    std::uint64_t start = 0;
    std::uint32_t kept = 0;  // a UTF-16 unit's first byte, from the block before
    for (;;) {
        std::uint8_t* const room = buffer.get() + kept;
        const SourceBlock block = ReadSourceBlock(source, room, nullptr, translate);
        if (block.count == 0) break;
        if (listener) listener(block.rawBytesRead);
        if (block.stored) {
            // Every LF of the block follows a CR: read as it is stored.
            finder.Take(start, buffer.get(), block.count, true);
            start += block.text;
            continue;
        }
        std::uint32_t count = kept + block.text;
        // UTF-16 is looked at in whole units.
        kept = IsUtf16(encoding) ? count % 2 : 0;
        count -= kept;
        finder.Take(start, buffer.get(), count, false);
        start += count;
        if (kept != 0) buffer[0] = buffer[count];
    }
    source.Rewind();
    return finder.Finish(start + kept);
}

}  // namespace quillan
