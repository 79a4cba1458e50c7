/*
 * Checks what TextReadStream delivers from files with known bytes: CR LF comes out as LF, the byte
 * 1A ends the text, and other bytes pass unchanged. The fixture stores a source in a temporary
 * folder; a test then opens it, reads it in calls of chosen sizes and compares the result with a
 * literal or with the byte model. Further tests cover what Open refuses, the longest path and the
 * lengths that GetLength measures. An open stream holds its file alone, so it must be closed or
 * destroyed before another stream opens the same path.
 */
#include <gtest/gtest.h>

#include <random>

#include "FaultyFileSystem.h"
#include "SameBytes.h"
#include "TempFolder.h"
#include "TextStream.h"
#include "WideText.h"

#ifndef _WIN32
#include <sys/stat.h>

#include <climits>
#endif

namespace quillan {
namespace {

using testing::Bytes;
using testing::ModelReadTranslation;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Reads until the text ends, in calls whose sizes cycle through `sizes`.
Bytes ReadAllInCalls(TextReadStream& stream, const std::vector<std::uint32_t>& sizes) {
    // `sizes` must not be empty, since the call number is taken modulo its count, and must hold a
    // size above zero, or the loop never ends.
    Bytes text;
    std::vector<char> chunk;
    for (std::size_t call = 0;; ++call) {
        const std::uint32_t size = sizes[call % sizes.size()];
        chunk.assign(size, '\0');
        const std::uint32_t got = stream.Read(chunk.data(), size);
        text.append(chunk.data(), got);
        // A short count means the end, so Read must fill the request whenever enough text is left.
        // Three bytes of text read in threes take two calls, which return 3 and 0.
        if (got < size) return text;
    }
}

// Text rich in the bytes that the translation treats specially, with runs
// that put CR and LF on both sides of every 4096-byte boundary.
Bytes AdversarialText(std::mt19937& random, std::size_t size, bool withEndOfText) {
    // CR and LF each fill two of the seven places, so CR LF pairs come up often. 1A is left out
    // because it would end the text at a random place.
    static const char kAlphabet[] = {'\r', '\n', 'a', '\0', '\r', '\n', 'b'};
    std::uniform_int_distribution<int> pick(0, sizeof(kAlphabet) - 1);
    Bytes text(size, 'x');
    for (char& byte : text) byte = kAlphabet[pick(random)];
    // A text of 20000 bytes gets four such pairs, at 4096, 8192, 12288 and 16384. One of 4097
    // bytes gets none, as the condition asks for a byte after the LF.
    for (std::size_t boundary = 4096; boundary + 1 < size; boundary += 4096) {
        text[boundary - 1] = '\r';  // a CR ending one block, its LF starting the next
        text[boundary] = '\n';
    }
    // For 20000 bytes the end falls at 15000; for a single byte it falls at 0 and the text is
    // empty.
    if (withEndOfText) text[size * 3 / 4] = '\x1A';
    return text;
}

class TextReadStreamTest : public ::testing::Test {
protected:
    // Calls that give no name write over the same file, so a stream on it must be gone by then.
    std::wstring Store(const Bytes& bytes, const std::wstring& name = L"source.txt") {
        const std::wstring path = m_folder.Child(name);
        WriteBytes(path, bytes);
        return path;
    }
    TempFolder m_folder;
};

TEST_F(TextReadStreamTest, MatchesTheByteModelHoweverTheReadsAreCut) {
    std::mt19937 random(20261215);
    // The sizes lie just below, at and just above multiples of 4096 (12289 is three blocks and a
    // byte), and 1 << 20 takes even the longest text in one call.
    const std::vector<std::vector<std::uint32_t>> cuts = {{1},
                                                          {2},
                                                          {3},
                                                          {4095},
                                                          {4096},
                                                          {4097},
                                                          {8191},
                                                          {8192},
                                                          {8193},
                                                          {12289},
                                                          {1 << 20},
                                                          {1, 4096, 5000, 3, 4095},
                                                          {4097, 1, 8191, 2}};
    for (const bool withEndOfText : {false, true}) {
        for (const std::size_t size :
             {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, std::size_t{20000}}) {
            const Bytes stored = AdversarialText(random, size, withEndOfText);
            const std::wstring path = Store(stored);
            for (const auto& sizes : cuts) {
                TextReadStream stream;
                ASSERT_TRUE(stream.Open(path));
                // The length counts the stored bytes, before translation. Measuring must also put
                // the position back, or the reads below would not start at the first byte.
                EXPECT_EQ(stream.GetLength(), stored.size());
                EXPECT_TRUE(SameBytes(ReadAllInCalls(stream, sizes), ModelReadTranslation(stored))
                            << "size " << size << ", first cut " << sizes.front());
                stream.Close();
            }
        }
    }
}

TEST_F(TextReadStreamTest, TranslatesLineEndsAndStopsAtEndOfText) {
    struct Case {
        Bytes stored;
        Bytes text;
    };
    // A CR is dropped only when an LF comes right after it, so of CR CR LF the first CR stays.
    // Where 4095 letters come first, the CR is the last byte of one 4096-byte block and the LF
    // opens the next. The literals after \x1A are split because a hex escape would swallow the
    // letters that follow as further digits, and those with zero bytes need an explicit length.
    const Case cases[] = {
        {"A\r\nB", "A\nB"},
        {"A\x1A"
         "BC",
         "A"},
        {"\x1A"
         "abc",
         ""},
        {"\r", "\r"},
        {"\r\r\n", "\r\n"},
        {"\n\r", "\n\r"},
        {"\r\x1A\n", "\r"},
        {Bytes("\r\0\n\0", 4), Bytes("\r\0\n\0", 4)},  // a UTF-16 CR LF passes unchanged
        {Bytes(4095, 'a') + "\r\n" + "b", Bytes(4095, 'a') + "\n" + "b"},
        {Bytes("\x1A\x4E", 2), ""},  // U+4E1A stored little-endian ends the text
    };
    for (const Case& c : cases) {
        TextReadStream stream;
        ASSERT_TRUE(stream.Open(Store(c.stored)));
        EXPECT_EQ(stream.GetLength(), c.stored.size());
        EXPECT_TRUE(SameBytes(ReadAllInCalls(stream, {3}), c.text));
        char byte = 0;
        EXPECT_EQ(stream.Read(&byte, 1), 0u) << "after the end every read delivers nothing";
    }
}

TEST_F(TextReadStreamTest, LeavesTheCallersBytesPastTheCountAlone) {
    TextReadStream stream;
    ASSERT_TRUE(stream.Open(Store("A\r\nB")));
    char buffer[10];
    // The marks show which bytes Read touched: the four stored bytes give three of text, and the
    // other seven places must keep their mark.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(stream.Read(buffer, 10), 3u);
    EXPECT_EQ(Bytes(buffer, 10), "A\nB#######");
    EXPECT_EQ(stream.Read(buffer, 0), 0u);
}

TEST_F(TextReadStreamTest, RefusesWhatCannotBeOpened) {
    const std::wstring missing = m_folder.Child(L"missing.txt");
    std::filesystem::create_directory(m_folder.Path() / "folder");
    const std::wstring folder = m_folder.Child(L"folder");
    for (const std::wstring& path : {missing, folder, std::wstring()}) {
        TextReadStream stream;
        EXPECT_FALSE(stream.Open(path)) << testing::Bytes(path.begin(), path.end());
        EXPECT_FALSE(stream.IsOpen());
    }
}

#ifndef _WIN32
TEST_F(TextReadStreamTest, RefusesAFifoWithoutBlocking) {
    const std::filesystem::path fifo = m_folder.Path() / "fifo";
    // A plain open of a FIFO for reading waits until a writer comes. None does here, so an Open
    // that blocked would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    TextReadStream stream;
    EXPECT_FALSE(stream.Open(fifo.wstring()));
}
#endif

TEST_F(TextReadStreamTest, HoldsTheFileAlone) {
    const std::wstring path = Store("text");
    TextReadStream first;
    ASSERT_TRUE(first.Open(path));
    TextReadStream second;
    EXPECT_FALSE(second.Open(path));
    first.Close();
    EXPECT_TRUE(second.Open(path)) << "a closed stream lets the file go";
}

// The longest path the platform accepts, and one character more.
#ifdef _WIN32
constexpr std::size_t kPathLimit = 260;
#else
// PATH_MAX counts the closing null, so the longest path has one character less.
constexpr std::size_t kPathLimit = PATH_MAX;
#endif

// An absolute path of exactly `length` characters inside `folder`, made of
// nested folders short enough for every file system.
std::wstring PathOfLength(const TempFolder& folder, std::size_t length) {
    std::wstring path = folder.Prefix();
    // `length` must not be below the prefix's size, or the unsigned difference wraps. Each round
    // uses up 151 characters, so the last name has at most 200. With a prefix of 40 and a length
    // of 259, 219 remain, one folder takes 151 and the name gets 68.
    while (length - path.size() > 200) {
        path += std::wstring(150, L'd');
        std::filesystem::create_directory(path);
        path += static_cast<wchar_t>(std::filesystem::path::preferred_separator);
    }
    return path + std::wstring(length - path.size(), L'f');
}

TEST_F(TextReadStreamTest, RefusesPathsAtThePlatformsLimit) {
    const std::wstring longest = PathOfLength(m_folder, kPathLimit - 1);
    WriteBytes(longest, "text");
    TextReadStream stream;
    EXPECT_TRUE(stream.Open(longest));
    stream.Close();
    // The last name is still at most 201 characters long, so it is the whole path that is too
    // long, not one name in it.
    EXPECT_FALSE(stream.Open(longest + L"f"));
}

struct LengthCase {
    std::uint64_t size;
    const char* failure;  // nullptr when the length is measured
};

TEST_F(TextReadStreamTest, MeasuresOnlyLengthsBelowTwoGibibytes) {
    const std::wstring path = m_folder.Child(L"large.txt");
    // 0x7FFFFFFF, one byte below 2 GiB, is the longest length measured. The low 32 bits of
    // 0x100000005 are 5, and that must not come back as the length.
    const LengthCase cases[] = {
        {0x7FFFFFFFull, nullptr},
        {0x80000000ull, "An invalid file handle was associated with "},
        {0xFFFFFFFEull, "An invalid file handle was associated with "},
        {0xFFFFFFFFull, "Seek failed on "},
        {0x100000005ull, "Seek failed on "},
    };
    for (const LengthCase& c : cases) {
        testing::MakeLargeFile(path, c.size);
        TextReadStream stream;
        ASSERT_TRUE(stream.Open(path));
        if (c.failure == nullptr) {
            EXPECT_EQ(stream.GetLength(), c.size);
            continue;
        }
        try {
            stream.GetLength();
            ADD_FAILURE() << "length " << c.size << " was measured";
        } catch (const FileError& error) {
            // Only the front is compared, because one of the two texts goes on with a full stop
            // after the path and the other does not.
            const std::wstring expected = WideFromUtf8(c.failure) + stream.Path();
            EXPECT_EQ(error.GetText().substr(0, expected.size()), expected);
        }
    }
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace quillan
