// Turns the text of a book into the encoding its pieces are written in,
// through the system's converters: iconv where there is one, the Windows
// code pages on Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TextEncoding.h"

namespace quillan {

// Bytes made by a converter, kept between uses: growing it fills nothing.
class ConvertedText {
public:
    const char* Data() const { return m_bytes.get(); }
    std::size_t Size() const { return m_nSize; }
    void Clear() { m_nSize = 0; }
    // Room for `count` more bytes at the end, of which Grow then keeps some.
    char* Room(std::size_t count);
    void Grow(std::size_t count) { m_nSize += count; }
    void Append(const std::string& bytes);

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
};

// Raised when the system cannot convert text between two encodings, for no
// fault of the text.
struct ConversionUnavailable {
    enum class Kind {
        NoConverter,  // the system has no converter from `from` to `to`
        NoCodePage,   // the system lacks a code page that the conversion needs
        Failed,       // the system's converter failed
    };
    Kind kind = Kind::Failed;
    std::string from;  // NoConverter: the system's names of the two encodings
    std::string to;
};

class TextConverter {
public:
    // A converter from `from` into `to` (not Keep); it raises
    // ConversionUnavailable when the system has none. Into UTF-8 it is the
    // engine's own (Utf8Conversion.h), which gives what the system's gives.
    static std::unique_ptr<TextConverter> Open(TextEncoding from, PieceEncoding to);
    // The system's converter itself: iconv, or the Windows code pages.
    static std::unique_ptr<TextConverter> OpenSystem(TextEncoding from, PieceEncoding to);
    virtual ~TextConverter() = default;

    // Appends to `out` the whole characters [in, in + count) in the pieces'
    // encoding. A character that is none of the source's encoding, or that
    // the pieces' encoding cannot hold, becomes U+FFFD in the pieces'
    // encoding. Returns how many were so replaced. A converter that knows
    // its faults without asking the system may take the whole text itself.
    virtual std::uint64_t Convert(const std::uint8_t* in, std::size_t count, ConvertedText& out);

    // The bytes of U+FFFD in the pieces' encoding.
    const std::string& Replacement() const { return m_replacement; }

protected:
    TextConverter(TextEncoding from, PieceEncoding to);

    // Converts as much of [in, in + count) as the system can, appending to
    // `out`, and returns how many bytes it took: all of them, or up to a
    // character that it cannot convert.
    virtual std::size_t ConvertUpToFault(const std::uint8_t* in, std::size_t count,
                                         ConvertedText& out) = 0;

    const TextEncoding m_from;
    const PieceEncoding m_to;

private:
    std::string m_replacement;
};

// The bytes each character of the source takes in the pieces' encoding,
// asked of the converter once for each character met and remembered.
class CharacterWidths {
public:
    explicit CharacterWidths(TextConverter& converter, TextEncoding from);
    std::uint32_t Width(const std::uint8_t* bytes, Character character);

private:
    std::uint32_t Measure(const std::uint8_t* bytes, std::uint32_t length);

    TextConverter& m_converter;
    const TextEncoding m_from;
    std::vector<std::uint8_t> m_known;  // by a key of the character; 0: not yet asked
    ConvertedText m_scratch;
};

}  // namespace quillan
