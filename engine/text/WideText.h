// Conversions between the wide strings used for all text and the UTF-8 bytes
// of POSIX file names and terminals.
#pragma once

#include <string>
#include <string_view>

namespace quillan {

// Bytes that are not valid UTF-8 (a GBK file name on Linux, say) decode to
// U+DC80..U+DCFF and encode back to the same bytes, so every name survives a
// round trip unchanged.
std::wstring WideFromUtf8(std::string_view bytes);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace quillan
