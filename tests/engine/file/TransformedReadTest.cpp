// A read stream whose file's bytes pass through a transform: the text-mode
// rules apply to what the transform makes, however it hands it out, and a
// second pass starts the transform again.
#include <gtest/gtest.h>

#include "SourceTransform.h"
#include "TempFolder.h"
#include "TextStream.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::ModelReadTranslation;
using testing::TempFolder;
using testing::WriteBytes;

// Doubles every byte, and hands out what it makes of each raw block in
// parts of `part` bytes, each part only once the next raw block comes:
// the stream meets a CR whose LF it has not yet been given.
class DoublingTransform final : public SourceTransform {
public:
    void Take(const std::uint8_t* bytes, std::size_t count, bool last,
              ConvertedText& out) override {
        for (std::size_t at = 0; at < count; ++at) {
            m_held += static_cast<char>(bytes[at]);
            m_held += static_cast<char>(bytes[at]);
        }
        if (last) {
            out.Append(m_held);
            m_held.clear();
            return;
        }
        // All but the last byte, which waits for the next block.
        out.Append(m_held.substr(0, m_held.size() - 1));
        m_held.erase(0, m_held.size() - 1);
    }
    void Restart() override {
        m_held.clear();
        ++restarts;
    }
    std::uint64_t Replaced() const override { return 0; }

    int restarts = 0;

private:
    std::string m_held;
};

Bytes ReadStoredAll(TextReadStream& stream, std::uint32_t capacity) {
    Bytes stored;
    std::vector<char> block(capacity);
    while (const std::uint32_t got = stream.ReadStored(block.data(), capacity)) {
        stored.append(block.data(), got);
    }
    return stored;
}

TEST(TransformedRead, AppliesTextModeToWhatTheTransformMakes) {
    // Doubled, CR LF is CR CR LF LF: the stream reads the text-mode rules
    // over what it is given, not over the file.
    for (const Bytes& file : {Bytes("a\r\nb"), Bytes("\r"),
                              Bytes("ab\x1A"
                                    "cd"),
                              Bytes()}) {
        Bytes doubled;
        for (const char byte : file.substr(0, file.find('\x1A'))) doubled += {byte, byte};
        TempFolder folder;
        WriteBytes(folder.Path() / "book.txt", file);
        TextReadStream stream;
        ASSERT_TRUE(stream.Open(folder.Child(L"book.txt")));
        auto transform = std::make_unique<DoublingTransform>();
        const DoublingTransform* const doubling = transform.get();
        stream.ReadThrough(std::move(transform));
        Bytes read(64, '\0');
        read.resize(stream.Read(read.data(), 64));
        EXPECT_EQ(read, ModelReadTranslation(doubled)) << file;
        // A second pass is the same, from a transform started again; read
        // as stored two bytes at a time, a CR is paired with the LF that
        // the stream looks ahead for in what the transform made.
        stream.Rewind();
        EXPECT_EQ(doubling->restarts, 1);
        EXPECT_EQ(ReadStoredAll(stream, 3), doubled) << file;
    }
}

}  // namespace
}  // namespace quillan
