// A fresh folder per test, removed afterwards, with helpers to make and read
// the files that the engine works on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillan::testing {

using Bytes = std::string;  // file contents, byte for byte

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // The folder's path as the engine takes it, with a trailing separator.
    std::wstring Prefix() const;
    std::wstring Child(const std::wstring& name) const;

    // Names of the files in the folder, in the order of their piece numbers.
    std::vector<std::wstring> FileNames() const;

private:
    std::filesystem::path m_path;
};

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadBytes(const std::filesystem::path& path);
// A file of `size` bytes that takes no room on disk where the file system allows.
void MakeLargeFile(const std::filesystem::path& path, std::uint64_t size);

// `count` lines of `line`, each ending in `ending`.
Bytes RepeatLines(const Bytes& line, const Bytes& ending, int count);

// Reference models of the stream translations, one byte at a time.
Bytes ModelReadTranslation(const Bytes& stored);
Bytes ModelWriteTranslation(const Bytes& written);

}  // namespace quillan::testing
