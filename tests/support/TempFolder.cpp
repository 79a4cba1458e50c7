/*
 * Gives each object a directory of its own under the system's temporary one, made in the
 * constructor and deleted with its contents in the destructor, so paths taken from it are good
 * only while the object lives. The free functions work on paths and bytes alone: they write and
 * read files in binary, build repeated text, and mimic newline translation in memory.
 */
#include "TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillan::testing {

namespace fs = std::filesystem;

namespace {

long CurrentProcessId() {
#ifdef _WIN32
    return static_cast<long>(GetCurrentProcessId());
#else
    return static_cast<long>(getpid());
#endif
}

}  // namespace

// The tests run in several processes at once: a folder's name carries the
// process's id, and a folder is taken only when this process made it.
TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    const fs::path base = fs::temp_directory_path();
    const std::string process = std::to_string(CurrentProcessId());
    // create_directory returns false when the name is already taken, and the next round tries a
    // new counter value; other errors throw.
    do {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        m_path = base / ("quillan-test-" + process + "-" + std::to_string(stamp) + "-" +
                         std::to_string(counter++));
    } while (!fs::create_directory(m_path));
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Restores the owner's rights first, as a test may have taken them away and the removal would
    // fail. The error code keeps both calls from throwing out of a destructor.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::wstring TempFolder::Prefix() const {
    return m_path.wstring() + static_cast<wchar_t>(fs::path::preferred_separator);
}

std::wstring TempFolder::Child(const std::wstring& name) const {
    return Prefix() + name;
}

std::vector<std::wstring> TempFolder::FileNames() const {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().wstring());
    }
    // Shorter names first, so that piece 1000 follows piece 999.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too, since the stream stays failed through the write.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void MakeLargeFile(const fs::path& path, std::uint64_t size) {
    // resize_file needs an existing file; growing it fills the rest with zeros.
    WriteBytes(path, "x");
    fs::resize_file(path, size);
}

Bytes RepeatLines(const Bytes& line, const Bytes& ending, int count) {
    Bytes text;
    for (int i = 0; i < count; ++i) text += line + ending;
    return text;
}

Bytes ModelReadTranslation(const Bytes& stored) {
    Bytes text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '\x1A') break;
        // Drops a CR only right before an LF: "a\r\r\n" gives "a\r\n", and a final CR stays.
        if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
        text += stored[i];
    }
    return text;
}

Bytes ModelWriteTranslation(const Bytes& written) {
    Bytes stored;
    for (const char byte : written) {
        // Ignores any CR already there, so "\r\n" becomes "\r\r\n".
        if (byte == '\n') stored += '\r';
        stored += byte;
    }
    return stored;
}

}  // namespace quillan::testing
