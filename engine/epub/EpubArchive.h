// The zip file of an EPUB book, written by libzip: the entries are gathered
// first, and written in one go, in the order they were added, to a
// temporary file beside the book that takes the book's name only once it is
// whole. The same entries always give the same bytes: every entry has the
// same time and attributes, whatever the system and its time zone.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace quillan {

// A length of a file part that runs to the file's end.
inline constexpr std::uint64_t kToFileEnd = UINT64_MAX;

class EpubArchive {
public:
    // An entry holding `bytes`, kept until the archive is written.
    void AddText(std::string name, std::string bytes, bool compress = true);
    // An entry holding `length` bytes of the file `path` from `offset` on,
    // read when the archive is written.
    void AddFilePart(std::string name, std::wstring path, std::uint64_t offset,
                     std::uint64_t length, bool compress = true);

    // Writes the archive to `path`, replacing any file of that name. On a
    // failure it throws FileError and leaves no file behind; when `stop`
    // says so, it throws SplitStopped the same way.
    void Write(const std::wstring& path, const std::function<bool()>& stop) const;

private:
    struct Entry {
        std::string name;
        const std::string* text = nullptr;  // else a part of a file
        std::wstring path;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool compress = true;
    };

    std::deque<std::string> m_texts;  // stays where it is as it grows
    std::vector<Entry> m_entries;
};

}  // namespace quillan
