// The identifier of an EPUB book, taken from its text: the same text gives
// the same identifier, so that the same book gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "EpubDocuments.h"

namespace quillan {

// Two 64-bit hashes of the text of a book's paragraphs, one after the
// other, for its identifier.
class BookTextHash {
public:
    void Add(std::string_view text) {
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            m_nFirst = (m_nFirst ^ byte) * 0x100000001B3ULL;  // FNV-1a
            m_nSecond = (m_nSecond ^ byte) * 0x9E3779B97F4A7C15ULL;
            m_nSecond ^= m_nSecond >> 29;
        }
    }
    std::string Urn() const { return UuidUrn(m_nFirst, m_nSecond); }

private:
    std::uint64_t m_nFirst = 0xCBF29CE484222325ULL;
    std::uint64_t m_nSecond = 0x6A09E667F3BCC909ULL;
};

}  // namespace quillan
