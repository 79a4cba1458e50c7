/*
 * Finds the folders that may hold OpenCC's files, joins paths to them, and opens and reads the
 * files through an owning FILE handle. Folders are worked out from where the running program lies,
 * which each platform tells in its own way; when it cannot be told, those folders are left out of
 * the list.
 */
#include "DictionaryFile.h"

#include <cerrno>
#include <utility>

#include "WideText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#endif

namespace quillan {

namespace {

#ifdef _WIN32
constexpr wchar_t kSeparator = L'\\';

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) return {};
        // A result as long as the buffer means the path was cut short, so the buffer doubles (260,
        // 520, ...) until the path fits with room to spare.
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/"));
}
#else
constexpr wchar_t kSeparator = L'/';

std::wstring ProgramFolder() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {};
    return WideFromUtf8(program.parent_path().string());
}
#endif

}  // namespace

std::optional<ReadFile> ReadFile::Open(const std::wstring& path, std::error_code& why) {
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(Utf8FromWide(path).c_str(), "rb");
#endif
    if (file == nullptr) {
        // errno is read before anything else can overwrite it.
        why = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    return ReadFile(file);
}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed before the other's is taken over, and the other is left
        // empty so that its destructor closes nothing.
        if (m_file) std::fclose(m_file);
        m_file = std::exchange(other.m_file, nullptr);
    }
    return *this;
}

ReadFile::~ReadFile() {
    // Read only: a failing close loses nothing.
    if (m_file) std::fclose(m_file);
}

std::optional<std::string> ReadFile::ReadAll(std::size_t most) {
    std::string bytes;
    char block[16 * 1024];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, m_file);
        bytes.append(block, got);
        // Checked after each block, so at most one block beyond `most` is ever held. With a limit
        // of 1 MiB, a file of exactly that size passes: 64 full blocks, then an empty read.
        if (bytes.size() > most) return std::nullopt;
        if (got < sizeof block) break;
    }
    // A short read means either the end or an error; only ferror tells them apart.
    if (std::ferror(m_file)) return std::nullopt;
    return bytes;
}

std::vector<std::wstring> DictionaryFolders() {
    std::vector<std::wstring> folders;
    if (const std::wstring program = ProgramFolder(); !program.empty()) {
        folders.push_back(InFolder(InFolder(program, L"share"), L"opencc"));
        // bin\quillan.exe of the zip, and cli/ of the build tree, have
        // share\opencc beside their folder.
        if (const std::size_t end = program.find_last_of(L"\\/"); end != std::wstring::npos) {
            // For a program in C:\Q\bin this adds C:\Q\share\opencc, after C:\Q\bin\share\opencc.
            folders.push_back(InFolder(InFolder(program.substr(0, end), L"share"), L"opencc"));
        }
    }
#ifndef _WIN32
    folders.emplace_back(L"/usr/share/opencc");
#endif
    return folders;
}

std::wstring InFolder(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    // An empty folder gives `name` alone, and a folder that already ends in a separator gets no
    // second one.
    if (!path.empty() && path.back() != kSeparator && path.back() != L'/') path += kSeparator;
    path += name;
    return path;
}

}  // namespace quillan
