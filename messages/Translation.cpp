/*
 * Holds the one catalogue in use for the whole process and turns English texts into wide text
 * through it, falling back to the English given. Numbered values are put in afterwards by a
 * separate step, which knows nothing of catalogues. The shared catalogue has no lock, so it must
 * be set before other threads translate.
 */
#include "Translation.h"

#include <algorithm>

#include "WideText.h"

namespace quillan {

namespace {

std::optional<MessageCatalogue>& CatalogueInUse() {
    static std::optional<MessageCatalogue> catalogue;
    return catalogue;
}

}  // namespace

void UseCatalogue(std::optional<MessageCatalogue> catalogue) {
    CatalogueInUse() = std::move(catalogue);
}

std::wstring Translate(std::string_view english) {
    const std::optional<MessageCatalogue>& catalogue = CatalogueInUse();
    // The pointer leads into the catalogue in use, so the text is converted before anything can
    // replace it.
    const std::string* translated = catalogue ? catalogue->Find(english) : nullptr;
    return WideFromUtf8(translated ? std::string_view(*translated) : english);
}

std::wstring TranslatePlural(std::string_view singular, std::string_view plural,
                             std::uint64_t count) {
    const std::optional<MessageCatalogue>& catalogue = CatalogueInUse();
    const std::string* translated = catalogue ? catalogue->FindPlural(singular, count) : nullptr;
    if (translated) return WideFromUtf8(*translated);
    // Without a translation the English rule applies, so a count of 0 takes the plural.
    return WideFromUtf8(count == 1 ? singular : plural);
}

std::wstring Format(std::wstring_view pattern, std::initializer_list<std::wstring_view> values) {
    std::wstring text;
    text.reserve(pattern.size());
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find(L'{', at);
        if (open == std::wstring_view::npos) break;
        std::size_t close = open + 1;
        std::size_t number = 0;
        // Reading stops once the number exceeds the count of values, so a long row of digits
        // cannot overflow it. With two values, {12} reaches 12, is no placeholder and stays as
        // written.
        while (close < pattern.size() && pattern[close] >= L'0' && pattern[close] <= L'9' &&
               number <= values.size()) {
            number = number * 10 + static_cast<std::size_t>(pattern[close] - L'0');
            ++close;
        }
        const bool placeholder = close > open + 1 && close < pattern.size() &&
                                 pattern[close] == L'}' && number >= 1 && number <= values.size();
        text.append(pattern.substr(at, open - at));
        if (placeholder) {
            // Values go straight to the output and are not searched again, so braces inside them
            // stay as they are.
            text.append(values.begin()[number - 1]);
            at = close + 1;
        } else {
            text.push_back(L'{');
            at = open + 1;
        }
    }
    text.append(pattern.substr(std::min(at, pattern.size())));
    return text;
}

ScopedCatalogue::ScopedCatalogue(std::optional<MessageCatalogue> catalogue) {
    UseCatalogue(std::move(catalogue));
}

ScopedCatalogue::~ScopedCatalogue() {
    UseCatalogue(std::nullopt);
}

}  // namespace quillan
