// A file of the program's own beside what it writes: made under a name that
// no file had, so that nothing of anyone else's is opened through a link,
// replaced or removed, and short, so that it fits wherever the name of the
// file it stands for fits.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "TextStream.h"

namespace quillan {

// `path` as the file system library takes it: wide on Windows, UTF-8
// elsewhere, as the engine's own file layer names files.
std::filesystem::path NativePath(const std::wstring& path);

class TemporaryFile {
public:
    TemporaryFile() = default;
    // Removes the file, unless it has gone under another name.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the file in `folder` (with its separator, or empty for the
    // current one), its name ending in `suffix`, and opens it in `stream`.
    // False when it cannot be made: Path() then names the file tried and the
    // active file layer's LastOpenFailure says why.
    bool Create(const std::wstring& folder, std::wstring_view suffix, TextWriteStream& stream);
    // Gives the file the name `target`, replacing what had it.
    std::error_code RenameTo(const std::wstring& target);

    const std::wstring& Path() const { return m_strPath; }

private:
    std::wstring m_strPath;
    bool m_owned = false;  // the file is ours and still has m_strPath
};

}  // namespace quillan
