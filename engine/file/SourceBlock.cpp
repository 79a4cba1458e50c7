#include "SourceBlock.h"

#include <memory>

#include "LineEnds.h"

namespace quillan {

namespace {

// A block of text expanded into `expanded`, where it is given.
SourceBlock ExpandedBlock(SourceBlock block, std::uint8_t* buffer, std::uint8_t* expanded) {
    if (expanded == nullptr) return block;
    // Expanded once here, the block goes to the pieces as stored bytes do,
    // in large writes, instead of being translated on its way to each.
    const std::uint8_t* text = buffer;
    block.count = ExpandLineFeeds(expanded, kExpandedBlockSize, text, buffer + block.text);
    block.bytes = expanded;
    block.crLf = true;
    return block;
}

}  // namespace

SourceBlock ReadSourceBlock(TextReadStream& source, std::uint8_t* buffer, std::uint8_t* expanded,
                            bool translate) {
    SourceBlock block;
    block.bytes = buffer;
    TextStage* const stage = source.Stage();
    block.count = block.text = stage ? stage->Read(source, buffer, kSourceBlockSize)
                                     : source.ReadStored(buffer, kSourceBlockSize);
    block.rawBytesRead = source.RawBytesConsumed();
    if (!translate || block.count == 0) return block;
    // A stage gives text, its line ends folded already.
    if (stage) return ExpandedBlock(block, buffer, expanded);
    const LineFeedCount feeds = CountLineFeeds(buffer, block.count);
    if (!feeds.anyWithoutCarriageReturn) {
        block.crLf = true;
        block.text = block.count - feeds.lineFeeds;
        return block;
    }
    block.count = block.text = FoldLineEnds(buffer, block.count);
    return ExpandedBlock(block, buffer, expanded);
}

SourceBlock ReadBlocks::Next(BlockBuffers& buffers) {
    if (!buffers.read) {
        buffers.read = std::make_unique_for_overwrite<std::uint8_t[]>(kSourceBlockSize);
        // Pages of it that no block needs are never touched.
        if (m_expand) {
            buffers.expanded = std::make_unique_for_overwrite<std::uint8_t[]>(kExpandedBlockSize);
        }
    }
    return ReadSourceBlock(m_source, buffers.read.get(), buffers.expanded.get(), m_translate);
}

}  // namespace quillan
