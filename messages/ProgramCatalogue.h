// Where the programs find their catalogues and the language their user
// asks for.
#pragma once

#include <filesystem>
#include <optional>

#include "LanguageChoice.h"
#include "MessageCatalogue.h"

namespace quillan {

// The catalogue in the file at `path`; nothing when it is missing or corrupt.
std::optional<MessageCatalogue> ReadCatalogueFile(const std::filesystem::path& path);

// The language the user's system asks for: the locale's environment on
// POSIX, the user's language of the interface on Windows.
Language UserLanguage();

// The program's own catalogue of `language`: on POSIX the file
// share/locale/NAME/LC_MESSAGES/quillan.mo beside the program's folder, as
// installed and as built; on Windows a resource of the program. Nothing for
// English, or when the catalogue is missing or corrupt.
std::optional<MessageCatalogue> ProgramCatalogue(Language language);

// The catalogue of the user's language put in use.
void UseUserLanguage();

}  // namespace quillan
