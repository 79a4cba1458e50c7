#include "OutputFolder.h"

#include "PieceName.h"
#include "WideText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace quillan::cli {

namespace {

// The system's error code when `folder` is no folder that a file can be
// created in; 0 when it is one, or when that cannot be told without writing.
std::int32_t FolderError(const std::wstring& folder) {
#ifdef _WIN32
    // Whether a folder can be written to is Windows' access control's to
    // say, at the time of writing; its read-only attribute does not say it.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return ERROR_PATH_NOT_FOUND;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0 : ERROR_PATH_NOT_FOUND;
#else
    const std::string bytes = Utf8FromWide(folder);
    struct stat status {};
    if (stat(bytes.c_str(), &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    return access(bytes.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
#endif
}

}  // namespace

bool IsFolder(const std::wstring& path) {
    if (path.empty()) return false;
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
#else
    struct stat status {};
    return stat(Utf8FromWide(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
#endif
}

std::wstring PiecePrefix(const std::wstring& output) {
    std::wstring folder = output;
#ifdef _WIN32
    if (!folder.empty() && folder.back() == L'"' && !IsFolder(folder)) folder.pop_back();
#endif
    if (!IsFolder(folder)) return output;
    if (!EndsAFolderName(folder)) folder += kFolderSeparator;
    return folder;
}

bool NamesAFolder(const std::wstring& output) {
    return EndsAFolderName(output) || EndsAFolderName(PiecePrefix(output));
}

std::optional<OpenFailure> WhyPieceCannotBeMade(const std::wstring& path) {
    const std::wstring folder = FolderOf(path);
    if (const std::int32_t error = FolderError(folder.empty() ? L"." : folder)) {
        return OpenFailure(SystemError(error));
    }
    if (!NameFits(path, SystemNameLimit())) {
        return OpenFailure(OpenFailure::Kind::NameTooLong);
    }
    return std::nullopt;
}

}  // namespace quillan::cli
