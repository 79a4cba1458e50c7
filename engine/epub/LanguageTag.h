// Whether a text is a well-formed language tag of BCP 47, as an EPUB's
// dc:language must be: zh, zh-CN, zh-Hant-TW, en-US, x-private.
#pragma once

#include <string_view>

namespace quillan {

bool IsWellFormedLanguageTag(std::string_view tag);

}  // namespace quillan
