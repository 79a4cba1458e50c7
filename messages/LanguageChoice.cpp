/*
 * Reduces what a system reports about its user, be it a locale name, environment variables or a
 * Windows language id, to one of three languages, and names the catalogue for each. The
 * environment route settles on one locale, lets the LANGUAGE list go ahead of it, and hands names
 * to the locale parser; the Windows route tests bits of the id. The parser returns nothing for a
 * language it does not know, so that a list can move on, while both routes fall back to English.
 */
#include "LanguageChoice.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quillan {

namespace {

std::string Lowered(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// `text` cut at each of `separators`, empty parts left out.
std::vector<std::string_view> Parts(std::string_view text, std::string_view separators) {
    // The parts are views into the characters of `text`, which must outlive them.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool IsTraditionalRegionOrScript(std::string_view part) {
    return part == "tw" || part == "hk" || part == "mo" || part == "hant";
}

std::optional<std::string> NonEmpty(const EnvironmentLookup& variable, const char* name) {
    std::optional<std::string> value = variable(name);
    // A variable set to an empty value counts as unset, so the next one is tried.
    if (value && value->empty()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Language> LanguageOfLocale(std::string_view name) {
    // The codeset and the modifier (.UTF-8, @euro) say nothing of the language.
    const std::string lower = Lowered(name.substr(0, name.find_first_of(".@")));
    const std::vector<std::string_view> parts = Parts(lower, "_-");
    if (parts.empty()) return std::nullopt;
    if (parts.front() == "c" || parts.front() == "posix" || parts.front() == "en") {
        return Language::English;
    }
    if (parts.front() != "zh") return std::nullopt;
    // One later part is enough: zh_Hant_CN gives zh, hant, cn and so Traditional, while zh_CN and
    // a bare zh are Simplified.
    const bool traditional =
        std::any_of(parts.begin() + 1, parts.end(), IsTraditionalRegionOrScript);
    return traditional ? Language::TraditionalChinese : Language::SimplifiedChinese;
}

Language LanguageFromEnvironment(const EnvironmentLookup& variable) {
    std::optional<std::string> locale = NonEmpty(variable, "LC_ALL");
    if (!locale) locale = NonEmpty(variable, "LC_MESSAGES");
    if (!locale) locale = NonEmpty(variable, "LANG");
    // The C locale asks for the programs' own texts, whatever LANGUAGE says.
    if (!locale || *locale == "C" || *locale == "POSIX") return Language::English;
    if (const std::optional<std::string> list = NonEmpty(variable, "LANGUAGE")) {
        for (const std::string_view entry : Parts(*list, ":")) {
            // With de:zh_TW, de yields nothing and is passed over, and zh_TW decides.
            if (const std::optional<Language> language = LanguageOfLocale(entry)) return *language;
        }
    }
    return LanguageOfLocale(*locale).value_or(Language::English);
}

Language LanguageFromWindowsLanguageId(std::uint16_t id) {
    constexpr std::uint16_t kChinese = 0x04;
    constexpr std::uint16_t kTaiwan = 0x01, kHongKong = 0x03, kMacau = 0x05, kHant = 0x1F;
    // The low ten bits hold the language and the six above them the region: 0x0404 gives 0x04 and
    // 0x01, Traditional; 0x0804 gives 0x04 and 0x02, Simplified.
    if ((id & 0x3FF) != kChinese) return Language::English;
    const std::uint16_t region = id >> 10;
    const bool traditional =
        region == kTaiwan || region == kHongKong || region == kMacau || region == kHant;
    return traditional ? Language::TraditionalChinese : Language::SimplifiedChinese;
}

std::string_view CatalogueName(Language language) {
    switch (language) {
        case Language::SimplifiedChinese:
            return "zh_CN";
        case Language::TraditionalChinese:
            return "zh_TW";
        case Language::English:
            break;
    }
    return {};
}

}  // namespace quillan
