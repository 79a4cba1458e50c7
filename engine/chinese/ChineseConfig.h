// The conversions between simplified and traditional Chinese a book can be
// given: OpenCC's standard configurations, each named as OpenCC names it.
#pragma once

#include <optional>
#include <string_view>

namespace quillan {

enum class ChineseConfig { S2t, T2s, S2tw, Tw2s, S2twp, Tw2sp, S2hk, Hk2s, T2tw, T2hk };

// The configuration a name means (as OpenCC spells it, in lower case), or
// nothing for one that is not known.
std::optional<ChineseConfig> ChineseConfigNamed(std::wstring_view name);
// Its name: "s2t", "s2twp", ...; its file is this name and ".json".
std::wstring_view ChineseConfigName(ChineseConfig config);

// The language tag of text converted by `config`: the region its
// characters and phrases are those of (zh-TW, zh-HK, zh-CN), or zh-Hant
// for OpenCC's traditional characters, which are no region's own.
std::string_view ConvertedLanguageTag(ChineseConfig config);

}  // namespace quillan
