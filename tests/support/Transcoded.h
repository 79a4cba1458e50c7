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

}  // namespace quillan::testing
