// The streams' stored-form operations used by the split: ReadStored delivers
// the file as stored, cut where text mode allows, and WriteStored leaves the
// same bytes in the file at the same moments as Write of the text would.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "FaultyFileSystem.h"
#include "LineEnds.h"
#include "SameBytes.h"
#include "TempFolder.h"
#include "TextStream.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::FaultyFileSystem;
using testing::ModelReadTranslation;
using testing::ModelWriteTranslation;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;
using Call = FaultyFileSystem::Call;

Bytes Fold(Bytes bytes) {
    bytes.resize(FoldLineEnds(reinterpret_cast<std::uint8_t*>(bytes.data()),
                              static_cast<std::uint32_t>(bytes.size())));
    return bytes;
}

class StoredStretchTest : public ::testing::Test {
protected:
    TempFolder m_folder;
    std::wstring m_path = m_folder.Child(L"file.txt");
    std::wstring m_reference = m_folder.Child(L"reference.txt");
};

// Reads the whole file with ReadStored in stretches of at most `capacity`.
std::vector<Bytes> ReadStretches(TextReadStream& stream, std::uint32_t capacity) {
    std::vector<Bytes> stretches;
    Bytes buffer(capacity, '\0');
    while (const std::uint32_t got = stream.ReadStored(buffer.data(), capacity)) {
        stretches.push_back(buffer.substr(0, got));
    }
    EXPECT_EQ(stream.ReadStored(buffer.data(), capacity), 0u) << "the text stays ended";
    return stretches;
}

TEST_F(StoredStretchTest, ReadStoredCutsOnlyWhereTextModeAllowsAndStopsAtEndOfText) {
    std::mt19937 random(3);
    std::vector<Bytes> sources = {
        "a\r\nb",
        "\r",
        "\r\r\n\n",
        "ab\r\x1A\ncd",
        "\x1A\r\n",
        "a\rb\r\nc\r",
        Bytes(4095, 'x') + "\r\n" + Bytes(100, 'y'),
        Bytes(4094, 'x') + "\r\r\n\r",
    };
    std::uniform_int_distribution<int> pick(0, 4);
    Bytes mixed;
    while (mixed.size() < 20000) mixed += "ab\r\n\r\n\x1A"[pick(random)];
    sources.push_back(mixed);
    for (const Bytes& source : sources) {
        WriteBytes(m_path, source);
        const Bytes storedText = source.substr(0, source.find('\x1A'));
        for (const std::uint32_t capacity : {2u, 3u, 4u, 7u, 4096u, 4097u, 65536u}) {
            TextReadStream stream;
            ASSERT_TRUE(stream.Open(m_path));
            const std::vector<Bytes> stretches = ReadStretches(stream, capacity);
            Bytes joined, text;
            for (const Bytes& stretch : stretches) {
                EXPECT_LE(stretch.size(), capacity);
                const bool cutsAPair = stretch.back() == '\r' &&
                                       joined.size() + stretch.size() < storedText.size() &&
                                       storedText[joined.size() + stretch.size()] == '\n';
                EXPECT_FALSE(cutsAPair) << "a stretch ends between CR and LF";
                joined += stretch;
                text += Fold(stretch);
            }
            EXPECT_TRUE(SameBytes(joined, storedText)) << "capacity " << capacity;
            EXPECT_TRUE(SameBytes(text, ModelReadTranslation(source))) << "capacity " << capacity;
            stream.Close();
        }
    }
}

TEST_F(StoredStretchTest, ReadStoredDeliversUtf16AsItIs) {
    const Bytes source("\xFF\xFE\x0A\x4E\x1A\x4E\x0D\x00\x0A\x00", 10);
    WriteBytes(m_path, source);
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    stream.DeliverRawBytes();
    Bytes joined;
    for (const Bytes& stretch : ReadStretches(stream, 3)) joined += stretch;
    EXPECT_TRUE(SameBytes(joined, source));
}

// What reached a file that a stream still holds: on Windows the file is not
// even readable then, but its size shows how much arrived.
::testing::AssertionResult SameFileSoFar(const std::wstring& path, const Bytes& expected) {
    const auto size = std::filesystem::file_size(path);
    if (size != expected.size()) {
        return ::testing::AssertionFailure() << size << " bytes, expected " << expected.size();
    }
#ifdef _WIN32
    return ::testing::AssertionSuccess();
#else
    return SameBytes(ReadBytes(path), expected);
#endif
}

::testing::AssertionResult SameFilesSoFar(const std::wstring& path, const std::wstring& reference) {
#ifdef _WIN32
    const auto size = std::filesystem::file_size(path);
    const auto expected = std::filesystem::file_size(reference);
    if (size == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << size << " bytes, expected " << expected;
#else
    return SameBytes(ReadBytes(path), ReadBytes(reference));
#endif
}

// Text in which every LF stands for a CR LF pair, and its stored form.
struct Stored {
    Bytes text;
    Bytes stored;
};
Stored LinesOfText(std::mt19937& random, std::size_t length) {
    std::uniform_int_distribution<int> kind(0, 9);
    Stored result;
    while (result.text.size() < length) {
        const int k = kind(random);
        const char byte = k == 0 ? '\n' : (k == 1 ? '\r' : 'a');
        // A lone CR just before an LF would read as a pair: keep it apart.
        if (byte == '\n' && !result.text.empty() && result.text.back() == '\r') continue;
        result.text += byte;
    }
    if (!result.text.empty() && result.text.back() == '\r') result.text.back() = 'z';
    result.stored = ModelWriteTranslation(result.text);
    return result;
}

// Writes `text` in calls of the given sizes (the last repeats) with Write to
// the reference file and with WriteStored to the other, comparing the two
// files after every call and after Close. With `closeWithLast`, the last
// call is WriteStoredAndClose.
void ExpectSameAsWrite(const std::wstring& path, const std::wstring& reference,
                       const Stored& source, const std::vector<std::uint32_t>& sizes,
                       bool closeWithLast) {
    TextWriteStream stored, plain;
    ASSERT_TRUE(stored.Open(path));
    ASSERT_TRUE(plain.Open(reference));
    std::size_t at = 0, atStored = 0;
    for (std::size_t call = 0; at < source.text.size(); ++call) {
        const std::size_t n =
            std::min<std::size_t>(sizes[std::min(call, sizes.size() - 1)], source.text.size() - at);
        const Bytes piece = source.text.substr(at, n);
        const Bytes storedPiece = ModelWriteTranslation(piece);
        const bool last = at + n == source.text.size();
        const auto storedCount = static_cast<std::uint32_t>(storedPiece.size());
        if (last && closeWithLast) {
            stored.WriteStoredAndClose(source.stored.data() + atStored, storedCount,
                                       static_cast<std::uint32_t>(n));
        } else {
            stored.WriteStored(source.stored.data() + atStored, storedCount,
                               static_cast<std::uint32_t>(n));
        }
        plain.Write(piece.data(), static_cast<std::uint32_t>(n));
        at += n, atStored += storedPiece.size();
        if (!last || !closeWithLast) {
            ASSERT_TRUE(SameFilesSoFar(path, reference)) << "after call " << call;
        }
    }
    EXPECT_EQ(stored.IsOpen(), !closeWithLast);
    if (stored.IsOpen()) stored.Close();
    plain.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(path), source.stored));
    EXPECT_TRUE(SameBytes(ReadBytes(reference), source.stored));
}

TEST_F(StoredStretchTest, WriteStoredLeavesWhatWriteLeavesAfterEveryCall) {
    std::mt19937 random(5);
    struct Case {
        std::size_t length;
        std::vector<std::uint32_t> sizes;  // of the calls, in bytes of text; the last repeats
    };
    const Case cases[] = {
        {1, {1}},
        {4095, {1}},
        {4097, {1}},
        {4096, {4096}},
        {4097, {4096}},
        {5000, {5000}},
        {12289, {4095, 1, 4096}},
        {12289, {4097}},
        {12289, {3000}},
        {12289, {8191, 8193}},
        {300000, {100000}},
        {300000, {1, 70000}},
        {300000, {4096}},
    };
    for (const Case& c : cases) {
        const Stored source = LinesOfText(random, c.length);
        for (const bool closeWithLast : {false, true}) {
            SCOPED_TRACE(closeWithLast ? "closing with the last call" : "closing after it");
            ExpectSameAsWrite(m_path, m_reference, source, c.sizes, closeWithLast);
        }
    }
}

// What WriteStored and Close do when a write fails at some byte: the cause
// raised, whether the stream is still open, and the bytes that reached the
// file, once the stream is gone.
struct FailedWrite {
    std::optional<FileErrorCause> cause;
    bool open = false;
    Bytes file;
    bool operator==(const FailedWrite&) const = default;
};

FailedWrite WriteThenFail(const std::wstring& path, const Stored& head, const Stored& last,
                          std::uint64_t failBeyond, bool together) {
    FaultyFileSystem system;
    ScopedFileSystem seam(system);
    FailedWrite result;
    {
        TextWriteStream stream;
        EXPECT_TRUE(stream.Open(path));
        stream.WriteStored(head.stored.data(), static_cast<std::uint32_t>(head.stored.size()),
                           static_cast<std::uint32_t>(head.text.size()));
        system.FailBeyond(Call::Write, failBeyond);
        const auto storedCount = static_cast<std::uint32_t>(last.stored.size());
        const auto n = static_cast<std::uint32_t>(last.text.size());
        try {
            if (together) {
                stream.WriteStoredAndClose(last.stored.data(), storedCount, n);
            } else {
                stream.WriteStored(last.stored.data(), storedCount, n);
                stream.Close();
            }
        } catch (const FileError& error) {
            result.cause = error.m_nCause;
        }
        result.open = stream.IsOpen();
        // The stream's destructor closes it quietly if it is still open.
        SetDestructorFailureReporter([](const std::wstring&) {});
    }
    SetDestructorFailureReporter(nullptr);
    result.file = ReadBytes(path);
    return result;
}

TEST_F(StoredStretchTest, WriteStoredAndCloseFailsAsWriteStoredThenCloseWould) {
    std::mt19937 random(8);
    struct Case {
        std::size_t head;  // text written before, which the buffer may keep
        std::size_t last;  // text of the last call
    };
    const Case cases[] = {{0, 10000}, {1000, 10000}, {4096, 9000}, {3000, 1500}, {0, 4096}};
    for (const Case& c : cases) {
        const Stored head = LinesOfText(random, c.head);
        const Stored last = LinesOfText(random, c.last);
        // Fail at every 500th byte of what the last call and Close write, and
        // around the places where one write call ends and the next begins.
        std::vector<std::uint64_t> limits = {0, 1, 4095, 4096, 4097, 8191, 8192, 8193};
        for (std::uint64_t at = 0; at <= last.stored.size() + 4096; at += 500) limits.push_back(at);
        for (const std::uint64_t limit : limits) {
            const FailedWrite apart = WriteThenFail(m_reference, head, last, limit, false);
            const FailedWrite together = WriteThenFail(m_path, head, last, limit, true);
            EXPECT_TRUE(apart == together)
                << "head " << c.head << ", last " << c.last << ", failing beyond " << limit
                << " bytes: cause " << (apart.cause ? static_cast<int>(*apart.cause) : -1) << " / "
                << (together.cause ? static_cast<int>(*together.cause) : -1) << ", open "
                << apart.open << " / " << together.open << ", " << apart.file.size() << " / "
                << together.file.size() << " bytes";
        }
    }
}

TEST_F(StoredStretchTest, WriteStoredOfFiveThousandBytesWithTenLineFeedsKeepsTheTailUntilClose) {
    Bytes text(5000, 'a');
    for (int i = 0; i < 10; ++i) text[static_cast<std::size_t>(i) * 450] = '\n';
    const Bytes stored = ModelWriteTranslation(text);
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    stream.WriteStored(stored.data(), static_cast<std::uint32_t>(stored.size()), 5000);
    EXPECT_TRUE(SameFileSoFar(m_path, ModelWriteTranslation(text.substr(0, 4096))));
    stream.Close();
    EXPECT_EQ(ReadBytes(m_path).size(), 5010u);
}

TEST_F(StoredStretchTest, AFailedWriteStoredIsUnspecifiedAndKeepsWhatWasWritten) {
    const Bytes stored = ModelWriteTranslation(Bytes(4096, 'w') + Bytes(8192, '\n'));
    FaultyFileSystem system;
    ScopedFileSystem seam(system);
    TextWriteStream stream;
    ASSERT_TRUE(stream.Open(m_path));
    stream.WriteStored(stored.data(), 4096, 4096);
    system.FailOn(Call::Write, 1);
    try {
        stream.WriteStored(stored.data() + 4096, 16384, 8192);
        ADD_FAILURE() << "nothing was raised";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_nCause, FileErrorCause::Unspecified);
        EXPECT_EQ(error.m_strPath, stream.Path());
    }
    EXPECT_TRUE(stream.IsOpen());
    stream.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(m_path), Bytes(4096, 'w')));
}

}  // namespace
}  // namespace quillan
