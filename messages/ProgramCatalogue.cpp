/*
 * Loads a catalogue file whole and parses it, and joins the steps that pick the user's language,
 * find its catalogue and put it in use. When a step finds nothing, the empty result travels on and
 * the texts stay English.
 */
#include "ProgramCatalogue.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "Translation.h"

namespace quillan {

std::optional<MessageCatalogue> ReadCatalogueFile(const std::filesystem::path& path) {
    std::error_code failed;
    // With the error code, a failed query answers false instead of throwing.
    if (!std::filesystem::is_regular_file(path, failed)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    try {
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        if (file.bad()) return std::nullopt;
        return MessageCatalogue::Parse(bytes);
    } catch (const std::ios_base::failure&) {
        // A catalogue that cannot be read is one that is missing: English.
        return std::nullopt;
    }
}

void UseUserLanguage() {
    UseCatalogue(ProgramCatalogue(UserLanguage()));
}

}  // namespace quillan
