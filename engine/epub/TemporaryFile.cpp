/*
 * Makes a file under a random name and ties its removal to the object's life. One flag, set once
 * the file has been created and cleared by a successful rename, decides whether the destructor
 * removes it.
 */
#include "TemporaryFile.h"

#include <cstdio>
#include <random>

#include "FileSystem.h"
#include "WideText.h"

namespace quillan {

namespace {

// Names are drawn at random, and drawn again when one is taken, a few times.
constexpr int kNamesTried = 16;

std::wstring RandomName(std::wstring_view suffix) {
    static std::random_device device;
    static std::mt19937_64 generator(
        (std::uint64_t{device()} << 32) ^ device() ^
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&device)));
    // Sixteen hex digits, padded with zeros, and the terminator.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(generator()));
    return L".quillan-" + WideFromUtf8(digits) + std::wstring(suffix);
}

bool NameTaken(const OpenFailure& why) {
    if (why.kind != OpenFailure::Kind::System) return false;
#ifdef _WIN32
    constexpr std::int32_t kFileExists = 80;  // ERROR_FILE_EXISTS
    constexpr std::int32_t kAlreadyExists = 183;
    return why.osError == kFileExists || why.osError == kAlreadyExists;
#else
    return why.code == std::errc::file_exists;
#endif
}

}  // namespace

std::filesystem::path NativePath(const std::wstring& path) {
#ifdef _WIN32
    return std::filesystem::path(path);
#else
    return std::filesystem::path(Utf8FromWide(path));
#endif
}

TemporaryFile::~TemporaryFile() {
    if (!m_owned) return;
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(NativePath(m_strPath), ignored);
}

bool TemporaryFile::Create(const std::wstring& folder, std::wstring_view suffix,
                           TextWriteStream& stream) {
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        m_strPath = folder + RandomName(suffix);
        if (stream.OpenNew(m_strPath)) {
            // Set only after OpenNew succeeds, so that a file which already had the name is not
            // removed.
            m_owned = true;
            return true;
        }
        // Only a taken name is worth another draw; a failure of another kind ends the attempts at
        // once.
        if (!NameTaken(ActiveFileSystem().LastOpenFailure())) return false;
    }
    return false;
}

std::error_code TemporaryFile::RenameTo(const std::wstring& target) {
    std::error_code error;
    std::filesystem::rename(NativePath(m_strPath), NativePath(target), error);
    // After a failed rename the file is still owned, and the destructor removes it.
    if (!error) m_owned = false;
    return error;
}

}  // namespace quillan
