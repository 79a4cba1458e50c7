/*
 * Takes the language from the user's Windows interface setting and parses the matching catalogue
 * out of the executable's own resources, so no separate file is needed.
 */
#include <windows.h>

#include <string_view>

#include "CatalogueResources.h"
#include "ProgramCatalogue.h"

namespace quillan {

Language UserLanguage() {
    return LanguageFromWindowsLanguageId(GetUserDefaultUILanguage());
}

std::optional<MessageCatalogue> ProgramCatalogue(Language language) {
    if (language == Language::English) return std::nullopt;
    const int id =
        language == Language::TraditionalChinese ? IDR_CATALOGUE_ZH_TW : IDR_CATALOGUE_ZH_CN;
    // A null module means the file that started the process.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (found == nullptr) return std::nullopt;
    // A resource of the program's own image is mapped with it: nothing to release.
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr) return std::nullopt;
    // The size must come from the resource, as the data holds NULs of its own. Parsing copies the
    // texts into strings.
    return MessageCatalogue::Parse(
        std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found)));
}

}  // namespace quillan
