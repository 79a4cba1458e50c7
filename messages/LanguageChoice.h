// Which language the programs speak to their user: English, the texts in
// the code, or one of the Chinese catalogues.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quillan {

enum class Language { English, SimplifiedChinese, TraditionalChinese };

// The language of a locale name or language tag (zh_CN.UTF-8, zh-TW, zh_HK,
// zh_Hant, en_US, C), or nothing for a language without a catalogue here.
std::optional<Language> LanguageOfLocale(std::string_view name);

// One environment variable's value, or nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The language the environment asks for, as GNU gettext reads it: the
// locale of messages is the first set of LC_ALL, LC_MESSAGES and LANG; the
// list in LANGUAGE comes first unless that locale is C or POSIX.
Language LanguageFromEnvironment(const EnvironmentLookup& variable);

// The language of a Windows language id (GetUserDefaultUILanguage): the
// Chinese of Taiwan, Hong Kong and Macau, and zh-Hant, is Traditional.
Language LanguageFromWindowsLanguageId(std::uint16_t id);

// The name of the language's catalogue ("zh_CN", "zh_TW"); empty for English.
std::string_view CatalogueName(Language language);

}  // namespace quillan
