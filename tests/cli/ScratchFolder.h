// A fresh folder per test under the system's temporary folder, removed with
// everything in it at the end.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace quillan::cli::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = std::filesystem::temp_directory_path() /
                 ("quillan-cli-test-" + std::to_string(tick) + "-" + std::to_string(s_made++));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // A path in the folder as the command line takes it.
    std::wstring Child(const std::wstring& name) const { return (m_path / name).wstring(); }
    // The folder as an OUTPUT prefix, with its trailing separator.
    std::wstring Prefix() const { return (m_path / "").wstring(); }

private:
    static inline int s_made = 0;
    std::filesystem::path m_path;
};

// Writes `lines` lines of 62 letters and digits, each ending in CR LF.
inline void WriteTextFile(const std::filesystem::path& path, int lines) {
    std::ofstream file(path, std::ios::binary);
    const std::string line = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\r\n";
    for (int i = 0; i < lines; ++i) file << line;
}

}  // namespace quillan::cli::testing
