// Catalogues made in memory, laid out as msgfmt lays out a .mo file, so that
// a test can make any of them, well-formed or broken.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillan::testing {

struct CatalogueText {
    std::string english;     // a plural entry: the singular, a NUL, the plural
    std::string translated;  // a plural entry: its forms, NUL-separated
};

inline constexpr const char* kChineseHeader =
    "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=1; plural=0;\n";

// The bytes of a catalogue of `texts` (the header among them, as an entry
// of empty English), its words in the order `bigEndian` says.
inline std::string CatalogueOf(std::vector<CatalogueText> texts, bool bigEndian = false) {
    std::string bytes;
    const auto word = [&](std::uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) {
            const int shift = bigEndian ? 24 - 8 * byte : 8 * byte;
            bytes.push_back(static_cast<char>(value >> shift & 0xFF));
        }
    };
    const auto count = static_cast<std::uint32_t>(texts.size());
    const std::uint32_t originals = 28;
    const std::uint32_t translations = originals + 8 * count;
    std::uint32_t strings = translations + 8 * count;
    word(0x950412de);
    word(0);
    word(count);
    word(originals);
    word(translations);
    word(0);  // no hash table
    word(strings);
    std::string pool;
    const auto table = [&](bool translated) {
        for (const CatalogueText& text : texts) {
            const std::string& string = translated ? text.translated : text.english;
            word(static_cast<std::uint32_t>(string.size()));
            word(strings + static_cast<std::uint32_t>(pool.size()));
            pool += string;
            pool.push_back('\0');
        }
    };
    table(false);
    table(true);
    return bytes + pool;
}

}  // namespace quillan::testing
