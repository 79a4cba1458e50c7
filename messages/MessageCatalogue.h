// A compiled message catalogue, as GNU msgfmt writes it (a .mo file): the
// translation of each English text of the programs into one language.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class MessageCatalogue {
public:
    struct Entry {
        std::string englishPlural;       // empty for a text without plural forms
        std::vector<std::string> forms;  // one, or one per plural form
    };

    // Nothing when `bytes` are no well-formed catalogue of UTF-8 texts: a
    // program then speaks English rather than garbage.
    static std::optional<MessageCatalogue> Parse(std::string_view bytes);

    // The translation of `english`, or nullptr when the catalogue has none.
    const std::string* Find(std::string_view english) const;
    // The form of `english` (given with its English plural) for `count`.
    const std::string* FindPlural(std::string_view english, std::uint64_t count) const;

    // Every translated text, by its English one.
    const std::map<std::string, Entry, std::less<>>& Entries() const { return m_entries; }

private:
    std::map<std::string, Entry, std::less<>> m_entries;
    std::uint32_t m_pluralForms = 2;
};

}  // namespace quillan
