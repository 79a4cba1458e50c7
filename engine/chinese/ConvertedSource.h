// A book's text converted between simplified and traditional Chinese as it
// is read: the source's bytes are taken in blocks that end at line ends,
// decoded to UTF-8, converted, and written in the encoding the split then
// reads them in, so that cuts, sizes, headings and titles are those of the
// converted text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ChineseConverter.h"
#include "SourceTransform.h"
#include "TextConverter.h"
#include "TextEncoding.h"

namespace quillan {

// The encoding converted text is read in: GB18030, which holds every
// character, for a GB18030 book, so that its pieces keep its encoding;
// UTF-8 for any other (Big5 lacks the characters of simplified text, and
// UTF-16's text-mode rules are not those of the split's converted text).
TextEncoding ConvertedTextEncoding(TextEncoding source);

class ConvertedSource final : public SourceTransform {
public:
    // Converts a source in `encoding` whose first `markLength` bytes are its
    // byte-order mark, which converted text does without.
    ConvertedSource(std::shared_ptr<const ChineseConverter> converter, TextEncoding encoding,
                    std::uint32_t markLength);

    void Take(const std::uint8_t* bytes, std::size_t count, bool last, ConvertedText& out) override;
    void Restart() override;
    // Each became U+FFFD.
    std::uint64_t Replaced() const override { return m_nReplaced; }

private:
    // Where the bytes held can be converted up to: their last line end, or
    // all of them at the end of the file, or a character's start in a line
    // too long to hold.
    std::size_t ConvertibleLength(bool last) const;
    void ConvertHeld(std::size_t length, ConvertedText& out);
    void DecodeToUtf8(const std::uint8_t* bytes, std::size_t count);

    const std::shared_ptr<const ChineseConverter> m_converter;
    const TextEncoding m_encoding;
    const std::uint32_t m_nMarkLength;
    std::unique_ptr<TextConverter> m_decoder;  // nothing for UTF-8
    std::unique_ptr<TextConverter> m_encoder;  // nothing when converted text is UTF-8
    std::uint32_t m_nMarkLeft;
    std::string m_held;  // the source's bytes after the last line end converted
    ConvertedText m_decoded;
    std::string m_utf8;
    std::string m_converted;
    std::uint64_t m_nReplaced = 0;
};

}  // namespace quillan
