// A zip file written as its entries come: each entry's local header and
// data go to the file at once, and only what the central directory needs
// of it stays, 32 bytes and what its name adds to the one before (pages
// named c00001.xhtml, c00002.xhtml, ... differ in a few characters), until
// the directory and the end record close the file. The fields are those an
// EPUB reader expects, and the same entries always give the same bytes: no
// time but the start of 1980, Unix attributes rw-r--r--, no extra field but
// Zip64's where a size or an offset needs it, sizes in the local header
// (the entry is measured before its header is written, so no data
// descriptor follows).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "Deflate.h"
#include "TextStream.h"

namespace quillan {

// The bytes of one entry, read from the first as often as the writer asks.
class ZipEntrySource {
public:
    virtual ~ZipEntrySource() = default;
    // Up to `capacity` bytes into `buffer`; 0 at the end. A failure throws
    // (FileError with the path read, or SplitStopped).
    virtual std::size_t Read(std::uint8_t* buffer, std::size_t capacity) = 0;
    // Back to the first byte, for a second reading.
    virtual void Rewind() = 0;
};

enum class ZipMethod : std::uint16_t { Stored = 0, Deflated = 8 };

class ZipWriter {
public:
    // Creates `path`, or empties it; a failure throws FileError.
    explicit ZipWriter(const std::wstring& path);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Writes the entry `name` (UTF-8, '/' between folders) of `source`'s bytes.
    void Add(std::string_view name, ZipMethod method, ZipEntrySource& source);
    // Writes the entry `name`, deflated already as `facts` says, by copying
    // the `facts.packed` bytes that `packed` reads.
    void AddPacked(std::string_view name, const PackedFacts& facts, ZipEntrySource& packed);
    // Writes the central directory and the end record, and closes the file.
    void Finish();
    // Closes the file as it stands, after a failure: the caller removes it.
    void Abandon() noexcept;

private:
    // What the central directory says of an entry written.
    struct Written {
        std::uint64_t offset;  // of its local header
        std::uint64_t compressed;
        std::uint64_t size;
        std::uint32_t crc;
        std::uint32_t nameEnd : 31;  // in m_names, where the next name begins
        std::uint32_t deflated : 1;

        ZipMethod Method() const { return deflated ? ZipMethod::Deflated : ZipMethod::Stored; }
    };
    // What a book of many pages keeps for each until its directory is written.
    static_assert(sizeof(Written) == 32);
    // An entry measured: its bytes as stored, when they fit in what is held.
    struct Measured;

    Measured Measure(ZipMethod method, ZipEntrySource& source);
    // Writes the entry's stored bytes again from `source`, when they were
    // too many to hold.
    void WriteAgain(const Written& entry, ZipEntrySource& source);
    void WriteLocalHeader(const Written& entry, std::string_view name);
    void WriteCentralHeader(const Written& entry, std::string_view name);
    void WriteEnd(std::uint64_t directoryStart, std::uint64_t directoryEnd);
    // Keeps `name` as the count of its first bytes that the last name
    // shares (at most kMaxShared) and the bytes after them.
    void KeepName(std::string_view name);
    void Put(const std::string& bytes);
    void PutBytes(const std::uint8_t* bytes, std::size_t count);

    std::wstring m_strPath;
    std::unique_ptr<std::uint8_t[]> m_block;  // what is read of an entry at a time
    TextWriteStream m_stream;
    static constexpr std::size_t kMaxShared = 255;
    static constexpr std::size_t kMaxNameBytes = std::size_t{1} << 31;
    std::deque<char> m_names;   // as KeepName keeps them, one after the other
    std::string m_strLastName;  // the name of the last entry added
    std::deque<Written> m_entries;
    std::uint64_t m_nWritten = 0;  // bytes of the file so far, the stream's buffer's too
};

}  // namespace quillan
