/*
 * Writes a zip archive front to back without ever going back to patch a header. Add therefore
 * measures an entry first, then writes its local header, then its data, either from memory or by a
 * second reading; AddPacked is told the figures and copies. Both leave a Written record and a
 * shortened name behind, from which Finish rebuilds the central directory. All output passes
 * through PutBytes, whose running count supplies the offsets. Entries come first, then one Finish;
 * after a failure the file can only be abandoned.
 */
#include "ZipWriter.h"

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>

#include "Deflate.h"
#include "FileError.h"

namespace quillan {

namespace {

// An entry whose stored bytes come to at most this is measured and written
// in one reading; a larger one is read twice rather than held.
constexpr std::size_t kHeldBytes = 1 << 20;
// Input is read in blocks of this, every read asking whether to stop.
constexpr std::size_t kReadBytes = 64 << 10;

// Numbers go out low byte first, so this one becomes the bytes 50 4B 03 04, "PK" and two more.
constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kCentralSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kZip64EndSignature = 0x06064B50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::uint16_t kZip64Tag = 0x0001;
// Version 6.3 of the format, on Unix: what the books have always said.
constexpr std::uint16_t kMadeBy = (3 << 8) | 63;
// The format version a reader needs, times ten: 20 is 2.0, which brought deflate, and 45 is 4.5,
// which brought Zip64.
constexpr std::uint16_t kNeedsStored = 10;
constexpr std::uint16_t kNeedsDeflate = 20;
constexpr std::uint16_t kNeedsZip64 = 45;
// Bit 11 of the flags says that the name is UTF-8; it is set only for names that are not plain
// ASCII.
constexpr std::uint16_t kUtf8Name = 1 << 11;
// 1980-01-01 00:00: the earliest DOS date, the same in every time zone.
constexpr std::uint16_t kDosTime = 0;
// The day is in bits 0 to 4, the month in bits 5 to 8 and the years since 1980 above them, so this
// is month 1, day 1, year 0.
constexpr std::uint16_t kDosDate = (1 << 5) | 1;
// A regular file, readable by all and written by its owner, as Unix has it.
constexpr std::uint32_t kExternalAttributes = 0100644u << 16;
// These largest values are themselves the sign to look in the Zip64 records, so a real value equal
// to one has to go there too. That is why the tests use >= and not >.
constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
constexpr std::uint16_t kMax16 = 0xFFFF;

// Low byte first, as the format wants whatever the machine's own order: 0x0403 gives 03 04. Put32
// and Put64 build on this by writing their low half first.
void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xFFFF));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}
void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value & kMax32));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}
// A 32-bit field that says "see the Zip64 field" when the value is too large.
std::uint32_t Field32(std::uint64_t value) {
    return value >= kMax32 ? kMax32 : static_cast<std::uint32_t>(value);
}

// The cast matters where char is signed: bytes from 0x80 up would be negative there and pass for
// ASCII.
bool IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Reads `source` to its end in blocks into `block` (kReadBytes), handing
// each to `take`, the last one (perhaps empty) marked.
template <class Take>
void ReadAll(ZipEntrySource& source, std::uint8_t* block, Take take) {
    // Only a read of 0 bytes ends the loop, so a short block is not taken for the end. The marked
    // call thus comes exactly once, with no bytes, and for an empty source as well, which is how a
    // Deflater learns that its input is over.
    for (;;) {
        const std::size_t read = source.Read(block, kReadBytes);
        take(block, read, read == 0);
        if (read == 0) return;
    }
}

}  // namespace

// Figures for one entry, gathered before its header is written. Once `whole` is false, `held`
// stays empty and the data must come from a second reading.
struct ZipWriter::Measured {
    std::uint64_t compressed = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::string held;  // the stored bytes, unless they came to more than kHeldBytes
    bool whole = true;

    void Keep(const std::uint8_t* bytes, std::size_t count) {
        // Counted even when the bytes are no longer held, since the header needs the full figure.
        compressed += count;
        if (!whole) return;
        // Exactly 1048576 bytes are still held; one more gives them up.
        if (held.size() + count > kHeldBytes) {
            whole = false;
            // The swap frees the memory, where clear() could keep the capacity.
            std::string().swap(held);
            return;
        }
        held.append(reinterpret_cast<const char*>(bytes), count);
    }
};

ZipWriter::ZipWriter(const std::wstring& path)
    : m_strPath(path), m_block(std::make_unique<std::uint8_t[]>(kReadBytes)) {
    if (!m_stream.Open(path)) {
        // Asked for right after the failed Open, before another call on the layer can replace the
        // reason.
        const OpenFailure why = ActiveFileSystem().LastOpenFailure();
        throw FileError(FileErrorCause::Unspecified, why.code, path);
    }
    m_stream.StoreRawBytes();
}

// The CRC and the size are taken over the source's bytes, the compressed length over what is to be
// stored. Without a deflater the two lengths are equal.
ZipWriter::Measured ZipWriter::Measure(ZipMethod method, ZipEntrySource& source) {
    Measured measured;
    std::unique_ptr<Deflater> deflater;
    if (method == ZipMethod::Deflated) deflater = std::make_unique<Deflater>();
    ReadAll(source, m_block.get(), [&](const std::uint8_t* bytes, std::size_t count, bool last) {
        measured.crc = ZipCrc(measured.crc, bytes, count);
        measured.size += count;
        if (!deflater) return measured.Keep(bytes, count);
        deflater->Compress(bytes, count, last,
                           [&](const std::uint8_t* out, std::size_t n) { measured.Keep(out, n); });
    });
    return measured;
}

// Runs the same steps as Measure with a fresh Deflater, so that an unchanged source gives the same
// stored bytes. The header with their length is already written by now, hence the count to compare
// against it.
void ZipWriter::WriteAgain(const Written& entry, ZipEntrySource& source) {
    source.Rewind();
    std::unique_ptr<Deflater> deflater;
    if (entry.Method() == ZipMethod::Deflated) deflater = std::make_unique<Deflater>();
    std::uint64_t written = 0;
    const auto put = [&](const std::uint8_t* bytes, std::size_t count) {
        PutBytes(bytes, count);
        written += count;
    };
    ReadAll(source, m_block.get(), [&](const std::uint8_t* bytes, std::size_t count, bool last) {
        if (!deflater) return put(bytes, count);
        deflater->Compress(bytes, count, last, put);
    });
    // The source changed between the two readings: the header is wrong.
    if (written != entry.compressed) {
        throw FileError(FileErrorCause::Unspecified, std::make_error_code(std::errc::io_error),
                        m_strPath);
    }
}

// Measure comes first, so a source that fails there leaves the file and the kept names as they
// were. The entry joins m_entries last, once its data is complete, so the directory lists no entry
// that was cut short.
void ZipWriter::Add(std::string_view name, ZipMethod method, ZipEntrySource& source) {
    const Measured measured = Measure(method, source);
    KeepName(name);
    // m_nWritten is still where the local header will begin; the offset must be taken before
    // WriteLocalHeader moves it.
    Written entry{m_nWritten, measured.compressed, measured.size, measured.crc, 0, 0};
    // Fits in 31 bits because KeepName has thrown by now if the names had grown to 2^31 bytes.
    entry.nameEnd = static_cast<std::uint32_t>(m_names.size());
    entry.deflated = method == ZipMethod::Deflated ? 1 : 0;
    WriteLocalHeader(entry, name);
    if (measured.whole) {
        Put(measured.held);
    } else {
        WriteAgain(entry, source);
    }
    m_entries.push_back(entry);
}

// Reads `packed` once, with no measuring, because the header's figures come from `facts`. The
// entry is always marked as deflated.
void ZipWriter::AddPacked(std::string_view name, const PackedFacts& facts, ZipEntrySource& packed) {
    KeepName(name);
    Written entry{m_nWritten, facts.packed, facts.size, facts.crc, 0, 1};
    entry.nameEnd = static_cast<std::uint32_t>(m_names.size());
    WriteLocalHeader(entry, name);
    std::uint64_t copied = 0;
    ReadAll(packed, m_block.get(), [&](const std::uint8_t* bytes, std::size_t count, bool) {
        PutBytes(bytes, count);
        copied += count;
    });
    // Fewer bytes than were deflated: the header is wrong.
    if (copied != facts.packed) {
        throw FileError(FileErrorCause::Unspecified, std::make_error_code(std::errc::io_error),
                        m_strPath);
    }
    m_entries.push_back(entry);
}

void ZipWriter::WriteLocalHeader(const Written& entry, std::string_view name) {
    // One large value moves both to the Zip64 field, because a local header must carry the two
    // together. With a size of 5 GiB packed to 3 GiB, both 32-bit places hold 0xFFFFFFFF.
    const bool zip64 = entry.size >= kMax32 || entry.compressed >= kMax32;
    std::string header;
    Put32(header, kLocalSignature);
    Put16(header, zip64 ? kNeedsZip64
                        : (entry.Method() == ZipMethod::Stored ? kNeedsStored : kNeedsDeflate));
    Put16(header, IsAscii(name) ? 0 : kUtf8Name);
    Put16(header, static_cast<std::uint16_t>(entry.Method()));
    Put16(header, kDosTime);
    Put16(header, kDosDate);
    Put32(header, entry.crc);
    Put32(header, zip64 ? kMax32 : Field32(entry.compressed));
    Put32(header, zip64 ? kMax32 : Field32(entry.size));
    Put16(header, static_cast<std::uint16_t>(name.size()));
    // Tag 2, length 2 and two sizes of 8 make 20 bytes; the length written inside the field counts
    // only the 16 after it.
    Put16(header, zip64 ? 20 : 0);
    header += name;
    if (zip64) {
        Put16(header, kZip64Tag);
        Put16(header, 16);
        Put64(header, entry.size);
        Put64(header, entry.compressed);
    }
    Put(header);
}

void ZipWriter::WriteCentralHeader(const Written& entry, std::string_view name) {
    // Only the fields too large for their place are in the Zip64 field.
    std::string extra;
    // The order is fixed by the format: a reader takes these values in turn for the 32-bit places
    // that hold 0xFFFFFFFF. The tests must therefore agree with Field32, which fills those places.
    if (entry.size >= kMax32) Put64(extra, entry.size);
    if (entry.compressed >= kMax32) Put64(extra, entry.compressed);
    if (entry.offset >= kMax32) Put64(extra, entry.offset);
    if (!extra.empty()) {
        std::string field;
        Put16(field, kZip64Tag);
        Put16(field, static_cast<std::uint16_t>(extra.size()));
        // The tag and length go in front once the payload is known; an offset alone gives 8 bytes
        // of payload and 12 in all.
        extra.insert(0, field);
    }
    std::string header;
    Put32(header, kCentralSignature);
    Put16(header, kMadeBy);
    // A large offset is enough to ask for Zip64 here, so this version can be higher than the one
    // in the entry's local header.
    Put16(header, !extra.empty()
                      ? kNeedsZip64
                      : (entry.Method() == ZipMethod::Stored ? kNeedsStored : kNeedsDeflate));
    Put16(header, IsAscii(name) ? 0 : kUtf8Name);
    Put16(header, static_cast<std::uint16_t>(entry.Method()));
    Put16(header, kDosTime);
    Put16(header, kDosDate);
    Put32(header, entry.crc);
    Put32(header, Field32(entry.compressed));
    Put32(header, Field32(entry.size));
    Put16(header, static_cast<std::uint16_t>(name.size()));
    Put16(header, static_cast<std::uint16_t>(extra.size()));
    Put16(header, 0);  // no comment
    Put16(header, 0);  // the first disk
    Put16(header, 0);  // internal attributes: binary
    Put32(header, kExternalAttributes);
    Put32(header, Field32(entry.offset));
    header += name;
    header += extra;
    Put(header);
}

void ZipWriter::WriteEnd(std::uint64_t directoryStart, std::uint64_t directoryEnd) {
    const std::uint64_t count = m_entries.size();
    const std::uint64_t length = directoryEnd - directoryStart;
    std::string end;
    // One value too large for the plain end record brings in the Zip64 record and its locator. The
    // plain record still follows them, since readers look for it at the end of the file.
    if (count >= kMax16 || length >= kMax32 || directoryStart >= kMax32) {
        Put32(end, kZip64EndSignature);
        // Two fields of 2 bytes, two of 4 and four of 8 come to 44.
        Put64(end, 44);  // the bytes of the record after this field
        Put16(end, kNeedsZip64);
        Put16(end, kNeedsZip64);
        Put32(end, 0);  // this disk
        Put32(end, 0);  // the directory's disk
        Put64(end, count);
        Put64(end, count);
        Put64(end, length);
        Put64(end, directoryStart);
        Put32(end, kZip64LocatorSignature);
        Put32(end, 0);  // the record's disk
        // The Zip64 record starts right where the directory ends, as nothing is written between
        // them.
        Put64(end, directoryEnd);
        Put32(end, 1);  // disks in all
    }
    // With 70000 entries this says 65535, and the Zip64 record holds the true count.
    const auto count16 = static_cast<std::uint16_t>(std::min<std::uint64_t>(count, kMax16));
    Put32(end, kEndSignature);
    Put16(end, 0);  // this disk
    Put16(end, 0);  // the directory's disk
    Put16(end, count16);
    Put16(end, count16);
    Put32(end, Field32(length));
    Put32(end, Field32(directoryStart));
    Put16(end, 0);  // no comment
    Put(end);
}

// After "c00001.xhtml", the name "c00002.xhtml" shares 5 bytes and is kept as one byte of value 5
// and "2.xhtml", 8 bytes instead of 12. The first name shares nothing.
void ZipWriter::KeepName(std::string_view name) {
    std::size_t shared = 0;
    while (shared < kMaxShared && shared < name.size() && shared < m_strLastName.size() &&
           name[shared] == m_strLastName[shared]) {
        ++shared;
    }
    // The count fits in one byte because of kMaxShared; Finish reads it back as unsigned, since
    // 128 and up may be negative in a char.
    m_names.push_back(static_cast<char>(shared));
    m_names.insert(m_names.end(), name.begin() + static_cast<std::ptrdiff_t>(shared), name.end());
    m_strLastName.assign(name);
    // Where a name ends is kept in 31 bits.
    if (m_names.size() >= kMaxNameBytes) {
        throw FileError(FileErrorCause::Unspecified,
                        std::make_error_code(std::errc::value_too_large), m_strPath);
    }
}

// Each name is rebuilt from the one before it, so the entries must be taken in the order they were
// added, with one kept name for each. A failed Add may leave a name without its entry, and then
// this must not be called.
void ZipWriter::Finish() {
    const std::uint64_t directoryStart = m_nWritten;
    std::string name;
    std::size_t at = 0;  // in m_names
    for (const Written& entry : m_entries) {
        // Cuts the previous name to the shared part, "c00001.xhtml" to "c0000"; the append then
        // adds "2.xhtml". The count is never more than the previous name's length.
        name.resize(static_cast<unsigned char>(m_names[at]));
        name.append(m_names.begin() + static_cast<std::ptrdiff_t>(at + 1),
                    m_names.begin() + static_cast<std::ptrdiff_t>(entry.nameEnd));
        at = entry.nameEnd;
        WriteCentralHeader(entry, name);
    }
    // The directory headers have moved m_nWritten on, so it now marks the directory's end.
    WriteEnd(directoryStart, m_nWritten);
    m_stream.Close();
}

// Does nothing on a file already closed, so it may follow Finish or a first Abandon.
void ZipWriter::Abandon() noexcept {
    if (!m_stream.IsOpen()) return;
    try {
        m_stream.Close();
    } catch (const FileError&) {
        // Its bytes are given up in any case.
    }
}

void ZipWriter::Put(const std::string& bytes) {
    PutBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The stream takes a 32-bit count, so long data goes in parts of at most 1 MiB. This is the one
// place where m_nWritten grows; bytes written past it would put every later offset wrong.
void ZipWriter::PutBytes(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t at = 0; at < count;) {
        const std::size_t part = std::min<std::size_t>(count - at, kHeldBytes);
        m_stream.Write(bytes + at, static_cast<std::uint32_t>(part));
        at += part;
    }
    m_nWritten += count;
}

}  // namespace quillan
