// Books made in another encoding from their UTF-8 text, by the engine's own
// converters.
#pragma once

#include <cstdint>

#include "TempFolder.h"
#include "TextConverter.h"

namespace quillan::testing {

inline Bytes InGb18030(const Bytes& utf8) {
    const auto converter = TextConverter::Open(TextEncoding::Utf8, PieceEncoding::Gb18030);
    ConvertedText converted;
    converter->Convert(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(), converted);
    return Bytes(converted.Data(), converted.Size());
}

// UTF-16 in the byte order `encoding` names, without a mark, from valid UTF-8.
inline Bytes InUtf16(const Bytes& utf8, TextEncoding encoding) {
    Bytes utf16;
    auto put = [&](char32_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        utf16 += encoding == TextEncoding::Utf16Le ? Bytes{low, high} : Bytes{high, low};
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    for (std::size_t at = 0; at < utf8.size();) {
        const std::uint32_t length =
            CharacterAt(TextEncoding::Utf8, bytes + at, utf8.size() - at).length;
        char32_t c = length == 1 ? bytes[at] : bytes[at] & (0x7F >> length);
        for (std::uint32_t n = 1; n < length; ++n) c = c << 6 | (bytes[at + n] & 0x3F);
        if (c >= 0x10000) {
            put(0xD800 | ((c - 0x10000) >> 10));
            put(0xDC00 | ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
        at += length;
    }
    return utf16;
}

}  // namespace quillan::testing
