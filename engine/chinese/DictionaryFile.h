// OpenCC's files, opened by this program and not by OpenCC: its own lookup
// takes narrow paths, which on Windows cannot name a folder whose name is
// outside the system's code page. A file is opened by its wide path and
// handed over as the C library's FILE, which OpenCC's loaders read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace quillan {

// Owns one FILE opened for reading in binary mode; closes it when it goes.
class ReadFile {
public:
    // Opens `path`; nothing when it cannot be opened, with `why` set.
    static std::optional<ReadFile> Open(const std::wstring& path, std::error_code& why);

    ReadFile(ReadFile&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();

    std::FILE* Get() const { return m_file; }
    // The rest of the file; nothing when a read fails or it holds more than
    // `most` bytes (a file that never ends, such as a device, is no text).
    std::optional<std::string> ReadAll(std::size_t most);

private:
    explicit ReadFile(std::FILE* file) : m_file(file) {}
    std::FILE* m_file;
};

// The folders OpenCC's files are looked for in, in order: share/opencc in
// the program's folder (Quillan.exe's in the Windows zip) and beside it
// (bin\quillan.exe's, and the build tree's), then, but on Windows, the
// system's (/usr/share/opencc).
std::vector<std::wstring> DictionaryFolders();

// `folder` and `name` joined by the platform's separator.
std::wstring InFolder(const std::wstring& folder, std::wstring_view name);

}  // namespace quillan
