// The source is taken in large blocks, each held in the form its text takes
// in the pieces, so that it goes to them as it is: a block in which every
// LF follows a CR is that form already; any other is folded into text and,
// where there is room for it, expanded again with a CR before every LF.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "TextBlock.h"
#include "TextStream.h"
#include "TextStretch.h"

namespace quillan {

// Room for a block expanded into the pieces' form: twice its bytes at most.
inline constexpr std::uint32_t kExpandedBlockSize = 2 * kSourceBlockSize + 2;

// A block of the source's text, in either form of a stretch; one of no bytes
// says the text has ended.
struct SourceBlock : TextStretch {
    std::uint64_t rawBytesRead = 0;  // of the file, up to the block's end
};

// Reads the next block of `source` into `buffer` (kSourceBlockSize bytes),
// and expands it into `expanded` (kExpandedBlockSize bytes) if it needs it
// and that is given; without it such a block is left as text. `translate`
// is false for a source whose bytes are copied as they are (UTF-16): its
// blocks are its text.
SourceBlock ReadSourceBlock(TextReadStream& source, std::uint8_t* buffer, std::uint8_t* expanded,
                            bool translate);

// The buffers a block is read into.
struct BlockBuffers {
    std::unique_ptr<std::uint8_t[]> read;      // kSourceBlockSize bytes
    std::unique_ptr<std::uint8_t[]> expanded;  // kExpandedBlockSize bytes, for translated text
};

// Where blocks of the source come from, in order: read from the source as
// they are asked for, or handed over from a reader that runs ahead.
class BlockSupply {
public:
    virtual ~BlockSupply() = default;
    // The next block, in `buffers`; a supply that hands blocks over gives
    // its own buffers and takes the ones given, which it may reuse. A block
    // of no bytes: the text has ended.
    virtual SourceBlock Next(BlockBuffers& buffers) = 0;
};

// Blocks read from a source as they are asked for, as ReadSourceBlock reads
// them with an expansion buffer where the text is translated, unless
// `expand` is false: blocks read only to be looked at stay text.
class ReadBlocks final : public BlockSupply {
public:
    ReadBlocks(TextReadStream& source, bool translate, bool expand = true)
        : m_source(source), m_translate(translate), m_expand(translate && expand) {}
    SourceBlock Next(BlockBuffers& buffers) override;

private:
    TextReadStream& m_source;
    const bool m_translate;
    const bool m_expand;
};

// Told after each block taken from the source, with the raw bytes read so far.
using BlockListener = std::function<void(std::uint64_t rawBytesRead)>;

}  // namespace quillan
