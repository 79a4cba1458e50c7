/*
 * Reads and classifies source blocks on the calling thread, and measures a whole source by summing
 * their text before rewinding it for the pass that follows.
 */
#include "SourceBlock.h"

#include <memory>

#include "LineEnds.h"

namespace quillan {

SourceBlock ReadSourceBlock(TextReadStream& source, std::uint8_t* buffer, bool translate) {
    SourceBlock block;
    block.count = block.text = source.ReadStored(buffer, kSourceBlockSize);
    block.rawBytesRead = source.RawBytesConsumed();
    if (!translate || block.count == 0) return block;
    const LineFeedCount feeds = CountLineFeeds(buffer, block.count);
    // One LF without a CR is enough to fold the whole block in place, after which count and text
    // are equal; CR LF pairs alone leave the bytes untouched.
    if (feeds.anyWithoutCarriageReturn) {
        block.count = block.text = FoldLineEnds(buffer, block.count);
    } else {
        block.stored = true;
        block.text = block.count - feeds.lineFeeds;
    }
    return block;
}

std::uint64_t MeasureText(TextReadStream& source, bool translate, const BlockListener& listener) {
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize);
    std::uint64_t text = 0;
    for (;;) {
        const SourceBlock block = ReadSourceBlock(source, buffer.get(), translate);
        if (block.count == 0) break;
        text += block.text;
        if (listener) listener(block.rawBytesRead);
    }
    source.Rewind();
    return text;
}

}  // namespace quillan
