// The zip file of an EPUB book, written by libzip: the entries are gathered
// first, and written in one go, in the order they were added, to a
// temporary file beside the book that takes the book's name only once it is
// whole. The same entries always give the same bytes: every entry has the
// same time and attributes, whatever the system and its time zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct zip;
struct zip_source;

namespace quillan {

// A length of a file part that runs to the file's end.
inline constexpr std::uint64_t kToFileEnd = UINT64_MAX;

class EpubArchive {
public:
    // Room for `count` entries, so that a book of many pages holds no more.
    void Reserve(std::size_t count) { m_entries.reserve(count); }
    // An entry holding `bytes`, kept until the archive is written.
    void AddText(std::string_view name, std::string bytes, bool compress = true);
    // An entry holding `length` bytes of the file `path` from `offset` on,
    // read when the archive is written.
    void AddFilePart(std::string_view name, std::wstring path, std::uint64_t offset,
                     std::uint64_t length, bool compress = true);

    // Writes the archive to `path`, replacing any file of that name. On a
    // failure it throws FileError and leaves no file behind; when `stop`
    // says so, it throws SplitStopped the same way.
    void Write(const std::wstring& path, const std::function<bool()>& stop) const;

private:
    class PartReader;
    struct Entry {
        std::size_t nameAt = 0;             // in m_names
        const std::string* text = nullptr;  // else a part of a file
        const std::wstring* path = nullptr;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool compress = true;
    };

    // Whether to stop, asked by every part of a file as it is read, and
    // whether one did.
    struct StopAsked {
        const std::function<bool()>& asked;
        bool stopped = false;
    };
    // libzip's source of an entry's bytes.
    static zip_source* SourceOf(zip* zip, const Entry& entry, StopAsked& stop);

    // Where `name` is kept in m_names, each name after the other, so that a
    // book of many pages holds no string for each.
    std::size_t KeptName(std::string_view name);

    std::string m_names;               // ended by NUL each
    std::deque<std::string> m_texts;   // stays where it is as it grows
    std::deque<std::wstring> m_paths;  // as m_texts
    std::vector<Entry> m_entries;
};

}  // namespace quillan
