// The zip writer: the fields of every header, entries of sizes at the edges
// of its blocks and of what it holds, the end record with and without
// Zip64, and a source that changes between its two readings.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>

#include "FileError.h"
#include "TempFolder.h"
#include "ZipWriter.h"

namespace quillan {
namespace {

using namespace quillan::testing;

// An entry's bytes from a string; `changed`, when given, is what a second
// reading finds.
class StringSource final : public ZipEntrySource {
public:
    // Takes the bytes by value and owns them, so a test may pass a temporary and use the source
    // after that temporary is gone.
    explicit StringSource(Bytes bytes) : m_bytes(std::move(bytes)) {}

    // Hands out the next stretch from m_at, at most `capacity` bytes, and returns 0 once
    // everything is delivered. The subtraction cannot wrap, because m_at grows only by counts
    // already bounded by what is left: with 10 bytes and a capacity of 4 the calls give 4, 4, 2,
    // then 0.
    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        const std::size_t count = std::min(capacity, m_bytes.size() - m_at);
        std::copy_n(m_bytes.data() + m_at, count, buffer);
        m_at += count;
        ++m_reads;
        return count;
    }
    void Rewind() override {
        // The position goes back to zero before the bytes may be replaced. A shorter replacement
        // with the old position kept would make the subtraction in Read wrap.
        m_at = 0;
        ++m_rewinds;
        if (m_changed) m_bytes = *m_changed;
    }

    // Set by a test after construction. It takes effect at the first rewind, so the first reading
    // still sees the original bytes.
    std::optional<Bytes> m_changed;
    // One less than the number of passes over the bytes, which is how tests learn whether the
    // writer held an entry or read it again.
    int m_rewinds = 0;
    int m_reads = 0;

private:
    Bytes m_bytes;
    std::size_t m_at = 0;
};

// Reads a little-endian field, the byte order of zip: 3F 03 gives 0x033F. The casts to unsigned
// char matter where char is signed, since a byte such as 0xFF would otherwise spread its sign over
// the upper bits. The caller must keep at + 1 within the bytes.
std::uint32_t At16(const Bytes& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
std::uint32_t At32(const Bytes& bytes, std::size_t at) {
    return At16(bytes, at) | At16(bytes, at + 2) << 16;
}
std::uint64_t At64(const Bytes& bytes, std::size_t at) {
    // The upper half is widened before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    return At32(bytes, at) | std::uint64_t{At32(bytes, at + 4)} << 32;
}

// Bytes that deflate cannot shrink. The generator starts from the same seed at each call, so runs
// repeat and a shorter result is a prefix of a longer one, which the test of a changing source
// relies on.
Bytes Noise(std::size_t size) {
    std::mt19937 random(7);
    Bytes bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}
// The opposite of Noise: one line repeated, which deflates to a small part of its size. The final
// cut may fall inside a multi-byte character, which does no harm as the result is only treated as
// bytes.
Bytes Text(std::size_t size) {
    Bytes text;
    while (text.size() < size) text += "<p>天色暗了下来，雨落在老城的石板路上。</p>\n";
    text.resize(size);
    return text;
}

// The index in plain decimal, so lengths differ: e9 has two bytes and e10 three. Offsets must
// therefore be worked out from each name's own size.
std::string EntryName(std::size_t index) {
    std::string name = "e";
    name += std::to_string(index);
    return name;
}

std::uint32_t Crc(const Bytes& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// One row of the table. The bytes are both what is fed to the writer and what must come back from
// the archive.
struct EntryCase {
    const char* label;
    ZipMethod method;
    Bytes bytes;
    int readings;  // 1 when held, 2 when read again
};

// Edges: the read block (64 KiB), what is held (1 MiB of stored bytes).
std::vector<EntryCase> EntryCases() {
    // These two repeat the writer's own limits. If those change, the rows no longer sit on the
    // edges and the expected readings go wrong.
    constexpr std::size_t kBlock = 64 << 10;
    constexpr std::size_t kHeld = 1 << 20;
    // What counts for a second reading is the stored size, not the source's: 4 MiB of text
    // deflates to less than 1 MiB and is read once, while noise of 1 MiB and 64 KiB stays above
    // the limit and is read twice.
    return {
        {"empty, stored", ZipMethod::Stored, "", 1},
        {"empty, deflated", ZipMethod::Deflated, "", 1},
        {"one byte, stored", ZipMethod::Stored, "x", 1},
        {"one byte, deflated", ZipMethod::Deflated, "x", 1},
        {"a block less one, deflated", ZipMethod::Deflated, Text(kBlock - 1), 1},
        {"a block, deflated", ZipMethod::Deflated, Text(kBlock), 1},
        {"a block and one, stored", ZipMethod::Stored, Noise(kBlock + 1), 1},
        {"all that is held, stored", ZipMethod::Stored, Noise(kHeld), 1},
        {"one byte more than is held, stored", ZipMethod::Stored, Noise(kHeld + 1), 2},
        {"text of 4 MiB, deflated short", ZipMethod::Deflated, Text(4 << 20), 1},
        {"noise deflated beyond what is held", ZipMethod::Deflated, Noise(kHeld + kBlock), 2},
    };
}

class ZipWriterEntries : public ::testing::Test {
protected:
    TempFolder m_folder;
    // Built from m_folder, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::wstring m_path = m_folder.Child(L"a.zip");
};

TEST_F(ZipWriterEntries, EveryHeaderSaysWhatLibzipReads) {
    std::vector<EntryCase> cases = EntryCases();
    ZipWriter writer(m_path);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        // The source lives for one round only, so Add must have taken all it needs from it by the
        // time it returns.
        StringSource source(cases[index].bytes);
        writer.Add(EntryName(index), cases[index].method, source);
        EXPECT_EQ(source.m_rewinds + 1, cases[index].readings) << cases[index].label;
    }
    writer.Finish();

    // Read while the writer still exists, so Finish itself must have brought the whole archive to
    // the disk.
    const Bytes zip = ReadBytes(m_folder.Path() / "a.zip");
    // The local headers one after the other, each followed by its data.
    std::size_t at = 0;
    std::vector<std::size_t> offsets;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const EntryCase& entry = cases[index];
        const std::string name = EntryName(index);
        SCOPED_TRACE(entry.label);
        offsets.push_back(at);
        // Fatal, unlike the field checks below: with a wrong offset every later field would be
        // read from the wrong place, perhaps beyond the end.
        ASSERT_EQ(At32(zip, at), 0x04034B50u);
        const bool stored = entry.method == ZipMethod::Stored;
        EXPECT_EQ(At16(zip, at + 4), stored ? 10u : 20u);  // version needed
        EXPECT_EQ(At16(zip, at + 6), 0u);                  // flags: no data descriptor
        EXPECT_EQ(At16(zip, at + 8), stored ? 0u : 8u);
        EXPECT_EQ(At16(zip, at + 10), 0u);   // 00:00
        EXPECT_EQ(At16(zip, at + 12), 33u);  // 1980-01-01
        EXPECT_EQ(At32(zip, at + 14), Crc(entry.bytes));
        // Nothing else gives the length of a deflated entry, so it is taken from the header and
        // proved by the walk: if it is wrong, the next signature is not found where expected.
        const std::uint32_t compressed = At32(zip, at + 18);
        if (stored) {
            EXPECT_EQ(compressed, entry.bytes.size());
        }
        EXPECT_EQ(At32(zip, at + 22), entry.bytes.size());
        EXPECT_EQ(At16(zip, at + 26), name.size());
        EXPECT_EQ(At16(zip, at + 28), 0u);  // no extra field
        EXPECT_EQ(zip.substr(at + 30, name.size()), name);
        // The fixed part of a local header is 30 bytes. The first entry, e0 with no data, takes 30
        // + 2 + 0, so the second header is expected at 32.
        at += 30 + name.size() + compressed;
    }
    // Then the central directory, in the same order.
    const std::size_t directory = at;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].label);
        const std::size_t local = offsets[index];
        ASSERT_EQ(At32(zip, at), 0x02014B50u);
        EXPECT_EQ(At16(zip, at + 4), 0x033Fu);  // 6.3, Unix
        EXPECT_EQ(zip.substr(at + 6, 20), zip.substr(local + 4, 20));
        EXPECT_EQ(At16(zip, at + 28), At16(zip, local + 26));
        EXPECT_EQ(At16(zip, at + 30), 0u);  // no extra field
        EXPECT_EQ(At16(zip, at + 32), 0u);  // no comment
        EXPECT_EQ(At16(zip, at + 36), 0u);  // binary
        // The upper 16 bits hold the Unix mode, here a regular file with rw-r--r--; it is read so
        // because the host byte above says Unix.
        EXPECT_EQ(At32(zip, at + 38), 0100644u << 16);
        EXPECT_EQ(At32(zip, at + 42), local);
        // The fixed part is 46 bytes, and only the name follows it, as extra field and comment are
        // empty.
        at += 46 + At16(zip, at + 28);
    }
    ASSERT_EQ(At32(zip, at), 0x06054B50u);
    EXPECT_EQ(At16(zip, at + 8), cases.size());
    EXPECT_EQ(At16(zip, at + 10), cases.size());
    // `at` now stands on the end record, just past the directory, so the difference is the
    // directory's length.
    EXPECT_EQ(At32(zip, at + 12), at - directory);
    EXPECT_EQ(At32(zip, at + 16), directory);
    // The end record without a comment is 22 bytes and must be the last thing in the file.
    EXPECT_EQ(zip.size(), at + 22);

    // And what a reader makes of it.
    int error = 0;
    const std::string path = (m_folder.Path() / "a.zip").string();
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory and refuse
    // the archive if they disagree.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(archive, nullptr) << error;
    ASSERT_EQ(zip_get_num_entries(archive, 0), static_cast<zip_int64_t>(cases.size()));
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].label);
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        ASSERT_NE(file, nullptr);
        // One byte more than expected, so that an entry giving too much shows in the count instead
        // of being cut to the right length.
        Bytes read(cases[index].bytes.size() + 1, '\0');
        const zip_int64_t count = zip_fread(file, read.data(), read.size());
        zip_fclose(file);
        EXPECT_EQ(count, static_cast<zip_int64_t>(cases[index].bytes.size()));
        // A failed read returns -1, which as an unsigned size would ask for an enormous buffer.
        read.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
        EXPECT_TRUE(read == cases[index].bytes);
    }
    zip_discard(archive);
}

TEST_F(ZipWriterEntries, ANameBeyondAsciiIsMarkedUtf8) {
    struct NameCase {
        std::string name;
        std::uint32_t flags;
    };
    // Bit 11 of the flags declares the name to be UTF-8. An ASCII name reads the same either way
    // and leaves it clear.
    const std::vector<NameCase> cases = {{"OEBPS/c1.xhtml", 0}, {"OEBPS/封面.png", 1u << 11}};
    for (const NameCase& test : cases) {
        ZipWriter writer(m_path);
        StringSource source("x");
        writer.Add(test.name, ZipMethod::Stored, source);
        writer.Finish();
        const Bytes zip = ReadBytes(m_folder.Path() / "a.zip");
        EXPECT_EQ(At16(zip, 6), test.flags) << test.name;
        // The single entry has one byte of data, so the directory starts after 30 bytes, the name
        // and that byte: at 45 for the first name, which has 14 bytes.
        const std::size_t central = 30 + test.name.size() + 1;
        EXPECT_EQ(At16(zip, central + 8), test.flags) << test.name;
    }
}

// Names are kept as what each adds to the one before: the directory
// names every entry as it was added, whatever they share.
TEST_F(ZipWriterEntries, TheDirectoryNamesEveryEntryAsAdded) {
    const std::string longStem(300, 'a');
    // Neighbours share a part (the first two agree on 10 bytes), extend or are a prefix of each
    // other, or share nothing, as with x. The long stem makes the shared part 300 bytes, more than
    // one byte can count. The same name comes three times and must be listed each time.
    const std::vector<std::string> names = {
        "OEBPS/c00009.xhtml", "OEBPS/c00010.xhtml", "OEBPS/c0001", "OEBPS/c00010.xhtml", "x",
        longStem + "1",       longStem + "2",       longStem,      "OEBPS/c00010.xhtml"};
    {
        ZipWriter writer(m_path);
        for (const std::string& name : names) {
            StringSource source(name);
            writer.Add(name, ZipMethod::Stored, source);
        }
        writer.Finish();
    }
    const Bytes zip = ReadBytes(m_folder.Path() / "a.zip");
    const std::size_t end = zip.size() - 22;
    // The directory's offset is taken from the end record, so the walk needs no knowledge of the
    // local entries before it.
    std::size_t at = At32(zip, end + 16);
    for (const std::string& name : names) {
        ASSERT_EQ(At32(zip, at), 0x02014B50u);
        const std::size_t length = At16(zip, at + 28);
        EXPECT_EQ(zip.substr(at + 46, length), name);
        at += 46 + length;
    }
    // No gap and no entry too many: the directory must end exactly where the end record begins.
    EXPECT_EQ(at, end);
}

// The end record counts up to 65534 entries itself; from 65535 on it says
// 0xFFFF and a Zip64 end record, found by its locator, holds the count.
TEST_F(ZipWriterEntries, ManyEntriesGiveAZip64EndRecord) {
    struct CountCase {
        std::size_t entries;
        bool zip64;
    };
    for (const CountCase test : {CountCase{65534, false}, {65535, true}, {65536, true}}) {
        SCOPED_TRACE(test.entries);
        {
            ZipWriter writer(m_path);
            char name[24];
            for (std::size_t index = 0; index < test.entries; ++index) {
                // Empty entries keep the file small and make each local entry just a header and a
                // name.
                StringSource source("");
                // Padded to five digits, enough for the highest index, 65535, so that every name
                // has 6 bytes and the offsets below are plain products.
                std::snprintf(name, sizeof name, "e%05zu", index);
                writer.Add(name, ZipMethod::Stored, source);
            }
            writer.Finish();
        }
        const Bytes zip = ReadBytes(m_folder.Path() / "a.zip");
        // For 65534 entries this is 65534 * 36 = 2359224, and the directory takes 65534 * 52 =
        // 3407768, so the end record is expected at 5766992.
        const std::size_t directory = test.entries * (30 + 6);
        const std::size_t directoryLength = test.entries * (46 + 6);
        const std::size_t end = zip.size() - 22;
        ASSERT_EQ(At32(zip, end), 0x06054B50u);
        EXPECT_EQ(At16(zip, end + 8), test.zip64 ? 0xFFFFu : test.entries);
        // Length and offset still fit 32 bits at these counts, so they keep their true values here
        // even when the count has moved to the Zip64 record.
        EXPECT_EQ(At32(zip, end + 12), directoryLength);
        EXPECT_EQ(At32(zip, end + 16), directory);
        const std::size_t zip64End = directory + directoryLength;
        if (!test.zip64) {
            EXPECT_EQ(end, zip64End);
            continue;
        }
        // After the directory come the Zip64 end record of 56 bytes, its locator of 20 and the
        // ordinary end record of 22.
        ASSERT_EQ(zip.size(), zip64End + 56 + 20 + 22);
        EXPECT_EQ(At32(zip, zip64End), 0x06064B50u);
        // The record's own size leaves out the signature and this field: 56 - 4 - 8 = 44.
        EXPECT_EQ(At64(zip, zip64End + 4), 44u);
        // Version 4.5 is the one that brought Zip64; it stands both as the version made by and as
        // the version needed.
        EXPECT_EQ(At16(zip, zip64End + 12), 45u);
        EXPECT_EQ(At16(zip, zip64End + 14), 45u);
        EXPECT_EQ(At64(zip, zip64End + 24), test.entries);
        EXPECT_EQ(At64(zip, zip64End + 32), test.entries);
        EXPECT_EQ(At64(zip, zip64End + 40), directoryLength);
        EXPECT_EQ(At64(zip, zip64End + 48), directory);
        const std::size_t locator = zip64End + 56;
        EXPECT_EQ(At32(zip, locator), 0x07064B50u);
        // A reader goes backwards from the end record to the locator, and from there to the Zip64
        // record by this offset.
        EXPECT_EQ(At64(zip, locator + 8), zip64End);
        EXPECT_EQ(At32(zip, locator + 16), 1u);

        int error = 0;
        const std::string path = (m_folder.Path() / "a.zip").string();
        zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        ASSERT_NE(archive, nullptr) << error;
        EXPECT_EQ(zip_get_num_entries(archive, 0), static_cast<zip_int64_t>(test.entries));
        zip_discard(archive);
    }
}

// An entry too large to hold is read twice; when the second reading gives
// other bytes, its header would lie, and the writer says so.
TEST_F(ZipWriterEntries, ASourceThatChangesBetweenReadingsIsAFailure) {
    for (const ZipMethod method : {ZipMethod::Stored, ZipMethod::Deflated}) {
        ZipWriter writer(m_path);
        // One byte beyond what is held, the smallest stored size that forces a second reading.
        StringSource source(Noise((1 << 20) + 1));
        // Noise repeats its sequence, so the second reading agrees with the first for the whole of
        // its 1 MiB and then ends one byte early.
        source.m_changed = Noise(1 << 20);
        try {
            writer.Add("e", method, source);
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            // The failure names the archive being written, not the entry or its source.
            EXPECT_EQ(error.m_strPath, m_path);
            EXPECT_EQ(error.m_errorCode, std::errc::io_error);
        }
        EXPECT_EQ(source.m_rewinds, 1);
        writer.Abandon();
    }
}

// An entry deflated elsewhere gives the bytes of the same entry deflated
// here; fewer bytes than its facts say are a failure.
TEST_F(ZipWriterEntries, AnEntryDeflatedAheadIsWrittenAsIfDeflatedHere) {
    std::vector<EntryCase> cases = EntryCases();
    const std::wstring again = m_folder.Child(L"b.zip");
    {
        ZipWriter here(m_path);
        ZipWriter ahead(again);
        // One deflater serves all the entries in turn, so anything left over from one would show
        // in the bytes of the next.
        Deflater deflater;
        for (std::size_t index = 0; index < cases.size(); ++index) {
            // Stored rows are skipped but the index still counts them, so both archives use the
            // same names, beginning with e1.
            if (cases[index].method != ZipMethod::Deflated) continue;
            StringSource source(cases[index].bytes);
            here.Add(EntryName(index), ZipMethod::Deflated, source);
            Bytes packed;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(cases[index].bytes.data());
            const PackedFacts facts =
                deflater.CompressWhole(bytes, cases[index].bytes.size(), packed);
            StringSource packedSource(packed);
            ahead.AddPacked(EntryName(index), facts, packedSource);
        }
        here.Finish();
        ahead.Finish();
    }
    // Comparing whole files covers the headers and the directory too; that works because the
    // entries' date is fixed and not taken from the clock.
    EXPECT_TRUE(ReadBytes(m_folder.Path() / "a.zip") == ReadBytes(m_folder.Path() / "b.zip"));

    ZipWriter writer(m_path);
    Bytes packed;
    const Bytes text = Text(1000);
    const PackedFacts facts = Deflater().CompressWhole(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), packed);
    // The facts still describe the full deflated bytes, while the source ends one byte before
    // them.
    StringSource cut(packed.substr(0, packed.size() - 1));
    try {
        writer.AddPacked("e", facts, cut);
        ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_strPath, m_path);
        EXPECT_EQ(error.m_errorCode, std::errc::io_error);
    }
    writer.Abandon();
}

TEST_F(ZipWriterEntries, AFileThatCannotBeMadeIsAFailureWithItsPath) {
    // The folder in between is never made, so the file cannot be created.
    const std::wstring path = m_folder.Child(L"no folder/a.zip");
    try {
        // The failure must already come from the constructor, before any entry is added.
        ZipWriter writer(path);
        ADD_FAILURE() << "no failure";
    } catch (const FileError& error) {
        EXPECT_EQ(error.m_strPath, path);
        // The system's own code, whichever it gives for a missing folder.
        EXPECT_TRUE(error.m_errorCode);
    }
}

}  // namespace
}  // namespace quillan
