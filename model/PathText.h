// Paths between the engine's wide text and std::filesystem: on POSIX a
// path's bytes are the UTF-8 of the wide text (WideText.h), whatever the
// locale, which std::filesystem's own conversion would go by.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "WideText.h"

namespace quillan::model {

inline std::filesystem::path PathOf(std::wstring_view text) {
#ifdef _WIN32
    return std::filesystem::path(text);
#else
    return std::filesystem::path(Utf8FromWide(text));
#endif
}

inline std::wstring TextOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.wstring();
#else
    return WideFromUtf8(path.string());
#endif
}

}  // namespace quillan::model
