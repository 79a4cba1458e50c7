/*
 * Answers three questions about a conversion from one constant table: which one a name means, what
 * its name is, and which language tag its output bears. A lookup by name may miss and then gives
 * nothing, while a lookup by enumerator goes through RowOf and counts on a hit.
 */
#include "ChineseConfig.h"

#include <algorithm>
#include <iterator>

namespace quillan {

namespace {

struct ConfigRow {
    ChineseConfig config;
    std::wstring_view name;
    std::string_view language;
};

constexpr ConfigRow kConfigs[] = {
    {ChineseConfig::S2t, L"s2t", "zh-Hant"},   {ChineseConfig::T2s, L"t2s", "zh-CN"},
    {ChineseConfig::S2tw, L"s2tw", "zh-TW"},   {ChineseConfig::Tw2s, L"tw2s", "zh-CN"},
    {ChineseConfig::S2twp, L"s2twp", "zh-TW"}, {ChineseConfig::Tw2sp, L"tw2sp", "zh-CN"},
    {ChineseConfig::S2hk, L"s2hk", "zh-HK"},   {ChineseConfig::Hk2s, L"hk2s", "zh-CN"},
    {ChineseConfig::T2tw, L"t2tw", "zh-TW"},   {ChineseConfig::T2hk, L"t2hk", "zh-HK"},
};

// The find is dereferenced unchecked, so a new ChineseConfig enumerator needs its row in kConfigs
// first.
const ConfigRow& RowOf(ChineseConfig config) {
    return *std::ranges::find(kConfigs, config, &ConfigRow::config);
}

}  // namespace

std::optional<ChineseConfig> ChineseConfigNamed(std::wstring_view name) {
    const auto* found = std::ranges::find(kConfigs, name, &ConfigRow::name);
    if (found == std::end(kConfigs)) return std::nullopt;
    return found->config;
}

std::wstring_view ChineseConfigName(ChineseConfig config) {
    return RowOf(config).name;
}

std::string_view ConvertedLanguageTag(ChineseConfig config) {
    return RowOf(config).language;
}

}  // namespace quillan
