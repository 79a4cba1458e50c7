#include "MessageCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace quillan {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kSwappedMagic = 0xde120495;

// The catalogue's words, in the byte order of the machine that wrote it.
class CatalogueBytes {
public:
    explicit CatalogueBytes(std::string_view bytes) : m_bytes(bytes) {}

    bool ReadOrder() {
        const std::optional<std::uint32_t> magic = Word(0);
        if (!magic || (*magic != kMagic && *magic != kSwappedMagic)) return false;
        m_swapped = *magic == kSwappedMagic;
        return true;
    }

    std::optional<std::uint32_t> Word(std::size_t offset) const {
        if (offset > m_bytes.size() || m_bytes.size() - offset < 4) return std::nullopt;
        unsigned char raw[4];
        std::memcpy(raw, m_bytes.data() + offset, 4);
        if (m_swapped) std::reverse(raw, raw + 4);
        // Written little-endian unless swapped; read the same way everywhere.
        return static_cast<std::uint32_t>(raw[0]) | static_cast<std::uint32_t>(raw[1]) << 8 |
               static_cast<std::uint32_t>(raw[2]) << 16 | static_cast<std::uint32_t>(raw[3]) << 24;
    }

    // The string of the table at `table`, entry `index`: a length and an
    // offset, the string ending in a NUL that the length leaves out.
    std::optional<std::string_view> String(std::uint32_t table, std::uint32_t index) const {
        const std::size_t at = static_cast<std::size_t>(table) + std::size_t{8} * index;
        const std::optional<std::uint32_t> length = Word(at);
        const std::optional<std::uint32_t> offset = Word(at + 4);
        if (!length || !offset || *offset >= m_bytes.size() ||
            m_bytes.size() - *offset <= *length || m_bytes[*offset + *length] != '\0') {
            return std::nullopt;
        }
        return m_bytes.substr(*offset, *length);
    }

private:
    std::string_view m_bytes;
    bool m_swapped = false;
};

// The parts of a plural entry, which the catalogue keeps NUL-separated.
std::vector<std::string> SplitAtNuls(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The value of `field` in the catalogue's header ("Field: value" lines).
std::optional<std::string_view> HeaderField(std::string_view header, std::string_view field) {
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = header.substr(start, end - start);
        if (line.starts_with(field) && line.substr(field.size()).starts_with(':')) {
            return line.substr(field.size() + 1);
        }
        start = end + 1;
    }
    return std::nullopt;
}

bool DeclaresUtf8(std::string_view header) {
    const std::optional<std::string_view> type = HeaderField(header, "Content-Type");
    if (!type) return true;
    std::string lower(*type);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("charset=utf-8") != std::string::npos;
}

// The number of plural forms that the header declares; two when it says none.
std::uint32_t PluralForms(std::string_view header) {
    const std::optional<std::string_view> rule = HeaderField(header, "Plural-Forms");
    if (!rule) return 2;
    const std::size_t at = rule->find("nplurals=");
    if (at == std::string_view::npos) return 2;
    const std::size_t digit = at + std::strlen("nplurals=");
    if (digit < rule->size() && (*rule)[digit] >= '1' && (*rule)[digit] <= '9') {
        return static_cast<std::uint32_t>((*rule)[digit] - '0');
    }
    return 2;
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::Parse(std::string_view bytes) {
    CatalogueBytes words(bytes);
    if (!words.ReadOrder()) return std::nullopt;
    const std::optional<std::uint32_t> revision = words.Word(4);
    const std::optional<std::uint32_t> count = words.Word(8);
    const std::optional<std::uint32_t> originals = words.Word(12);
    const std::optional<std::uint32_t> translations = words.Word(16);
    // Revisions 0.x are the format this reader knows.
    if (!revision || *revision >> 16 != 0 || !count || !originals || !translations) {
        return std::nullopt;
    }
    if (*count > bytes.size() / 16) return std::nullopt;
    MessageCatalogue catalogue;
    for (std::uint32_t index = 0; index < *count; ++index) {
        const std::optional<std::string_view> english = words.String(*originals, index);
        const std::optional<std::string_view> translated = words.String(*translations, index);
        if (!english || !translated) return std::nullopt;
        if (english->empty()) {
            if (!DeclaresUtf8(*translated)) return std::nullopt;
            catalogue.m_pluralForms = PluralForms(*translated);
            continue;
        }
        std::vector<std::string> englishParts = SplitAtNuls(*english);
        Entry entry{englishParts.size() > 1 ? englishParts[1] : std::string(),
                    SplitAtNuls(*translated)};
        catalogue.m_entries.insert_or_assign(std::move(englishParts[0]), std::move(entry));
    }
    return catalogue;
}

const std::string* MessageCatalogue::Find(std::string_view english) const {
    const auto found = m_entries.find(english);
    if (found == m_entries.end() || found->second.forms.front().empty()) return nullptr;
    return &found->second.forms.front();
}

const std::string* MessageCatalogue::FindPlural(std::string_view english,
                                                std::uint64_t count) const {
    const auto found = m_entries.find(english);
    if (found == m_entries.end()) return nullptr;
    // The catalogues of this program are Chinese, with one form; a language
    // of two forms is taken to tell one from many, as English does.
    const std::size_t form = m_pluralForms == 1 || count == 1 ? 0 : 1;
    const std::vector<std::string>& forms = found->second.forms;
    if (form >= forms.size() || forms[form].empty()) return nullptr;
    return &forms[form];
}

}  // namespace quillan
