/*
 * Reads the user's language from the process environment and finds the catalogue file by the place
 * of the running executable, so the current directory plays no part.
 */
#include <cstdlib>
#include <string>
#include <system_error>

#include "ProgramCatalogue.h"

namespace quillan {

Language UserLanguage() {
    return LanguageFromEnvironment([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        // A std::string must not be built from a null pointer.
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

std::optional<MessageCatalogue> ProgramCatalogue(Language language) {
    if (language == Language::English) return std::nullopt;
    std::error_code failed;
    // An executable at /opt/q/bin/quillan leads to
    // /opt/q/share/locale/zh_TW/LC_MESSAGES/quillan.mo for Traditional Chinese.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return std::nullopt;
    // bin/quillan beside share/, or the build's cli/quillan beside its share/.
    return ReadCatalogueFile(program.parent_path().parent_path() / "share" / "locale" /
                             std::string(CatalogueName(language)) / "LC_MESSAGES" / "quillan.mo");
}

}  // namespace quillan
