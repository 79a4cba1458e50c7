// The split reads the source in blocks and writes a block in which every LF
// follows a CR as it is stored, translating any other: each piece must still
// hold exactly its share of the text, wherever blocks, pairs, lone line feeds
// and the end-of-text byte fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SameBytes.h"
#include "SourceBlock.h"
#include "SplitRun.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::ModelReadTranslation;
using testing::ModelWriteTranslation;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Lines of 'a' to 'z' ending in CR LF, about `length` bytes.
Bytes WindowsLines(std::size_t length) {
    Bytes lines;
    for (int line = 0; lines.size() < length; ++line) {
        lines += Bytes(static_cast<std::size_t>(line % 97), static_cast<char>('a' + line % 26));
        lines += "\r\n";
    }
    return lines.substr(0, length);
}

// Puts `bytes` into `source` at `at`, replacing what was there.
Bytes With(Bytes source, std::size_t at, const Bytes& bytes) {
    return source.replace(at, bytes.size(), bytes);
}

struct SourceCase {
    const char* name;
    Bytes source;
};

std::vector<SourceCase> Sources() {
    // The first block read holds kSourceBlockSize - 1 bytes, so that the LF of
    // a pair it would cut still fits.
    const std::size_t edge = kSourceBlockSize - 1;
    const Bytes lines = WindowsLines(2 * kSourceBlockSize + 5000);
    return {
        {"only CR LF", lines},
        {"a lone LF in the second block", With(lines, edge + 10, "x\nx")},
        {"a lone LF as the first block's last byte", With(lines, edge - 2, "xx\n")},
        {"a lone LF as the second block's first byte", With(lines, edge, "\nxx")},
        {"a pair across the blocks", With(lines, edge - 1, "\r\n")},
        {"a lone CR at the block's end", With(lines, edge - 1, "\rx")},
        {"CR CR LF across the blocks", With(lines, edge - 2, "\r\r\n")},
        {"end of text in the second block", With(lines, edge + 3000, "\x1A")},
        {"CR before the end of text at the block's end", With(lines, edge - 1, "\r\x1A")},
        {"Unix lines then Windows lines",
         Bytes(kSourceBlockSize / 2, 'u') + "\n" + lines.substr(kSourceBlockSize / 2)},
    };
}

class SplitBlocksTest : public ::testing::Test {
protected:
    // The pieces of the text: pieces of the plan's size until the text ends,
    // or, for equal parts, the text shared by the plan's count, the last
    // taking the rest.
    std::vector<Bytes> ExpectedPieces(const Bytes& source, SplitMode mode) const {
        const Bytes text = ModelReadTranslation(source);
        const bool equalParts = mode == SplitMode::EqualParts;
        const std::size_t size =
            equalParts ? text.size() / m_plan.m_nPieceCount : m_plan.m_nPieceSize;
        std::vector<Bytes> pieces;
        for (std::size_t i = 0; i * size < text.size(); ++i) {
            const bool last = equalParts && i + 1 == m_plan.m_nPieceCount;
            pieces.push_back(
                ModelWriteTranslation(text.substr(i * size, last ? Bytes::npos : size)));
            if (last) break;
        }
        return pieces;
    }

    TempFolder m_books;
    TempFolder m_out;
    std::wstring m_source = m_books.Child(L"Story.txt");
    SplitPlan m_plan;
};

TEST_F(SplitBlocksTest, EveryPieceHoldsExactlyItsShareOfTheText) {
    const ModeValue modes[] = {{SplitMode::FixedSize, 1},
                               {SplitMode::FixedSize, 100},
                               {SplitMode::EqualParts, 3},
                               {SplitMode::CharCount, 4095},
                               {SplitMode::CharCount, 70000}};
    for (const SourceCase& c : Sources()) {
        WriteBytes(m_source, c.source);
        for (const ModeValue& mode : modes) {
            for (const std::wstring& name : m_out.FileNames()) {
                std::filesystem::remove(m_out.Child(name));
            }
            ASSERT_EQ(RunSplit(m_plan, {m_source, m_out.Prefix(), {mode}}).m_nOutcome,
                      SplitOutcome::Completed);
            const std::vector<Bytes> expected = ExpectedPieces(c.source, mode.m_nMode);
            const std::vector<std::wstring> names = m_out.FileNames();
            ASSERT_EQ(names.size(), expected.size()) << c.name << ", mode value " << mode.m_nValue;
            for (std::size_t i = 0; i < names.size(); ++i) {
                ASSERT_TRUE(SameBytes(ReadBytes(m_out.Child(names[i])), expected[i]))
                    << c.name << ", mode value " << mode.m_nValue << ", piece " << i;
            }
        }
    }
}

}  // namespace
}  // namespace quillan
