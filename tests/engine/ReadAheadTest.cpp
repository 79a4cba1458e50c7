// The blocks that the split takes from the second thread: in the file's
// order, the same as reading them in turn, with a failed read met at its
// block and not before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultyFileSystem.h"
#include "ReadAhead.h"
#include "SameBytes.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::FaultyFileSystem;
using testing::ModelReadTranslation;
using testing::ModelWriteTranslation;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

constexpr std::uint32_t kBlock = 4096;

// What the blocks give back: the text, and the file as written from it.
struct Taken {
    Bytes text;
    Bytes written;
    int blocks = 0;
};

Taken TakeAll(ReadAhead& blocks) {
    Taken taken;
    for (;;) {
        const SourceBlock& block = blocks.Next();
        if (block.count == 0) break;
        ++taken.blocks;
        const Bytes bytes(reinterpret_cast<const char*>(block.bytes), block.count);
        // A stored block is its own written form; a text block is written translated.
        taken.written += block.stored ? bytes : ModelWriteTranslation(bytes);
        taken.text += block.stored ? ModelReadTranslation(bytes) : bytes;
        EXPECT_EQ(block.text, block.stored ? ModelReadTranslation(bytes).size() : block.count);
    }
    EXPECT_EQ(blocks.Next().count, 0u) << "after the end, the end again";
    return taken;
}

class ReadAheadTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    std::wstring m_path = m_folder.Child(L"source.txt");
};

TEST_F(ReadAheadTest, DeliversTheWholeTextInOrder) {
    Bytes source;
    for (int line = 0; source.size() < 40 * kBlock; ++line) {
        source += Bytes(static_cast<std::size_t>(line % 50), 'a');
        source += line % 97 == 0 ? "\n" : "\r\n";  // some blocks hold a lone LF
    }
    WriteBytes(m_path, source + "\x1A" + "after the end");
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    Taken taken;
    {
        ReadAhead blocks(stream, kBlock, true);
        taken = TakeAll(blocks);
    }
    EXPECT_GE(taken.blocks, 40);
    EXPECT_TRUE(SameBytes(taken.text, ModelReadTranslation(source)));
    EXPECT_TRUE(SameBytes(taken.written, ModelWriteTranslation(ModelReadTranslation(source))));
    stream.Close();
}

// Each stored block names the first place inside it where the text so far
// reaches a multiple of the cut size, as the split would find it itself.
TEST_F(ReadAheadTest, FindsTheFirstCutInsideEachStoredBlock) {
    Bytes source;
    for (int line = 0; source.size() < 30 * kBlock; ++line) {
        source += Bytes(static_cast<std::size_t>(line % 60), 'a') + "\r\n";
    }
    WriteBytes(m_path, source);
    for (const std::uint64_t cutEvery : {700u, 5000u, 9999u}) {
        TextReadStream stream;
        ASSERT_TRUE(stream.Open(m_path));
        ReadAhead blocks(stream, kBlock, true, cutEvery);
        std::uint64_t before = 0;  // text of the blocks before
        int cuts = 0;
        for (const SourceBlock* block = &blocks.Next(); block->count > 0; block = &blocks.Next()) {
            ASSERT_TRUE(block->stored);
            const std::uint64_t next = (before / cutEvery + 1) * cutEvery;
            if (next < before + block->text) {
                ++cuts;
                EXPECT_EQ(block->cutText, next - before) << "cut every " << cutEvery;
                const Bytes held(reinterpret_cast<const char*>(block->bytes), block->cutStored);
                EXPECT_EQ(ModelReadTranslation(held).size(), block->cutText);
                EXPECT_NE(held.back(), '\r') << "the cut splits a CR LF pair";
            } else {
                EXPECT_EQ(block->cutText, 0u) << "cut every " << cutEvery;
            }
            before += block->text;
        }
        EXPECT_GT(cuts, 0) << "cut every " << cutEvery;
    }
}

TEST_F(ReadAheadTest, AFailedReadIsMetAtItsBlockAfterTheBlocksBeforeIt) {
    const Bytes source(20 * kBlock, 'q');
    WriteBytes(m_path, source);
    FaultyFileSystem system;
    ScopedFileSystem seam(system);
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    // Blocks hold kBlock - 1 bytes: the eighth read fails.
    system.FailBeyond(Call::Read, 7 * (kBlock - 1));
    ReadAhead blocks(stream, kBlock, true);
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(blocks.Next().count, kBlock - 1) << "block " << i;
    }
    EXPECT_THROW(blocks.Next(), FileError);
}

TEST_F(ReadAheadTest, StopsReadingWhenTheSplitStopsEarly) {
    WriteBytes(m_path, Bytes(200 * kBlock, 'q'));
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    {
        ReadAhead blocks(stream, kBlock, true);
        EXPECT_EQ(blocks.Next().count, kBlock - 1);
    }
    // The reader is gone: the stream is ours again, and far from the end.
    EXPECT_LT(stream.RawBytesConsumed(), 100u * kBlock);
    stream.Close();
}

}  // namespace
}  // namespace quillan
