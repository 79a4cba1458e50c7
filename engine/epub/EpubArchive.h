// The zip file of an EPUB book, its entries in the order they were added:
// gathered first and written in one go, or written as they are added, so
// that a book of many pages keeps only what the zip's directory needs of
// each (ZipWriter). The same entries always give the same bytes: every
// entry has the same time and attributes, whatever the system and its time
// zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Deflate.h"

namespace quillan {

class ZipWriter;

// A length of a file part that runs to the file's end.
inline constexpr std::uint64_t kToFileEnd = UINT64_MAX;

class EpubArchive {
public:
    // An archive whose entries are gathered until Write.
    EpubArchive();
    // An archive written to `path` as its entries are added, replacing any
    // file of that name, each entry's reading asking `stop`; Close ends it.
    // A failure throws FileError, a stop SplitStopped, and the file goes.
    EpubArchive(const std::wstring& path, std::function<bool()> stop);
    // Removes an archive being written and not closed.
    ~EpubArchive();
    EpubArchive(EpubArchive&&) noexcept;
    EpubArchive& operator=(EpubArchive&&) = delete;

    // Writes the directory of an archive written as its entries came.
    void Close();

    // Room for `count` entries, so that a book of many pages holds no more.
    void Reserve(std::size_t count) { m_entries.reserve(count); }
    // An entry holding `bytes`, kept until the archive is written (or
    // written at once).
    void AddText(std::string_view name, std::string bytes, bool compress = true);
    // An entry holding `length` bytes of the file `path` from `offset` on,
    // read when the archive is written (or at once).
    void AddFilePart(std::string_view name, std::wstring path, std::uint64_t offset,
                     std::uint64_t length, bool compress = true);
    // The facts of an entry deflated ahead, as PackedFactsBytes wrote them at
    // `offset` in the file `path`: for an archive written as its entries
    // come, read through the file it reads its parts by, between entries. A
    // file cut short is a FileError.
    PackedFacts ReadPackedFacts(const std::wstring& path, std::uint64_t offset);
    // An entry deflated already: `facts.packed` bytes of the file `path` from
    // `offset` on, copied as they are.
    void AddPackedPart(std::string_view name, std::wstring path, std::uint64_t offset,
                       const PackedFacts& facts);

    // Writes the archive to `path`, replacing any file of that name. On a
    // failure it throws FileError and leaves no file behind; when `stop`
    // says so, it throws SplitStopped the same way.
    void Write(const std::wstring& path, const std::function<bool()>& stop) const;

private:
    struct Entry {
        std::size_t nameAt = 0;             // in m_names
        const std::string* text = nullptr;  // else a part of a file
        const std::wstring* path = nullptr;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool compress = true;
        bool packed = false;  // the part holds the entry deflated, as `facts` says
        PackedFacts facts;
    };
    // What an archive written as its entries come holds while it is open.
    struct Streamed;
    class FileParts;

    // Writes every entry, asking `stop` as each is read.
    void WriteEntries(ZipWriter& writer, const std::function<bool()>& stop) const;
    // Writes an entry at once to m_writer; a failure removes the archive.
    void WriteNow(const Entry& entry, std::string_view name, const std::string* text,
                  const std::wstring* path);
    // Writes `entry` to `writer`, a file part through `parts`.
    static void WriteEntry(ZipWriter& writer, const Entry& entry, std::string_view name,
                           const std::string* text, const std::wstring* path, FileParts& parts,
                           const std::function<bool()>& stop);
    void Discard() noexcept;

    // Where `name` is kept in m_names, each name after the other, so that a
    // book of many pages holds no string for each.
    std::size_t KeptName(std::string_view name);

    std::string m_names;               // ended by NUL each
    std::deque<std::string> m_texts;   // stays where it is as it grows
    std::deque<std::wstring> m_paths;  // as m_texts
    std::vector<Entry> m_entries;
    // Of an archive written as its entries come.
    std::unique_ptr<Streamed> m_writer;
    std::wstring m_strPath;
};

}  // namespace quillan
