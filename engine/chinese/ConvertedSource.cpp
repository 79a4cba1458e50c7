#include "ConvertedSource.h"

#include <algorithm>
#include <cstring>

namespace quillan {

namespace {

// A line longer than this is converted in parts, cut at characters: a
// phrase across the cut stays unconverted, where holding the line whole
// would take memory without end.
constexpr std::size_t kLongestHeldLine = 1024 * 1024;

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// The end of the last line feed of `bytes`, or 0 when there is none.
std::size_t AfterLastLineFeed(TextEncoding encoding, const std::uint8_t* bytes, std::size_t count) {
    if (IsUtf16(encoding)) {
        const std::size_t low = encoding == TextEncoding::Utf16Le ? 0 : 1;
        for (std::size_t unit = count / 2; unit > 0; --unit) {
            const std::uint8_t* at = bytes + 2 * (unit - 1);
            if (at[low] == '\n' && at[1 - low] == 0) return 2 * unit;
        }
        return 0;
    }
    // In GB18030, Big5 and UTF-8 the byte 0x0A is always a line feed.
    for (std::size_t at = count; at > 0; --at) {
        if (bytes[at - 1] == '\n') return at;
    }
    return 0;
}

}  // namespace

TextEncoding ConvertedTextEncoding(TextEncoding source) {
    return source == TextEncoding::Gb18030 ? TextEncoding::Gb18030 : TextEncoding::Utf8;
}

ConvertedSource::ConvertedSource(std::shared_ptr<const ChineseConverter> converter,
                                 TextEncoding encoding, std::uint32_t markLength)
    : m_converter(std::move(converter)),
      m_encoding(encoding),
      m_nMarkLength(markLength),
      m_nMarkLeft(markLength) {
    if (encoding != TextEncoding::Utf8) {
        m_decoder = TextConverter::Open(encoding, PieceEncoding::Utf8);
    }
    if (ConvertedTextEncoding(encoding) == TextEncoding::Gb18030) {
        m_encoder = TextConverter::Open(TextEncoding::Utf8, PieceEncoding::Gb18030);
    }
}

void ConvertedSource::Restart() {
    m_nMarkLeft = m_nMarkLength;
    m_held.clear();
    m_nReplaced = 0;
}

void ConvertedSource::Take(const std::uint8_t* bytes, std::size_t count, bool last,
                           ConvertedText& out) {
    const std::size_t mark = std::min<std::size_t>(m_nMarkLeft, count);
    m_nMarkLeft -= static_cast<std::uint32_t>(mark);
    m_held.append(reinterpret_cast<const char*>(bytes) + mark, count - mark);
    const std::size_t length = ConvertibleLength(last);
    if (length > 0) ConvertHeld(length, out);
}

std::size_t ConvertedSource::ConvertibleLength(bool last) const {
    const auto* held = reinterpret_cast<const std::uint8_t*>(m_held.data());
    if (last) return m_held.size();
    const std::size_t lineEnd = AfterLastLineFeed(m_encoding, held, m_held.size());
    if (lineEnd > 0 || m_held.size() <= kLongestHeldLine) return lineEnd;
    // A character that starts this far from the end is whole within it.
    return LastCharacterStart(m_encoding, held, m_held.size(), 0,
                              m_held.size() - kLongestCharacter);
}

void ConvertedSource::ConvertHeld(std::size_t length, ConvertedText& out) {
    DecodeToUtf8(reinterpret_cast<const std::uint8_t*>(m_held.data()), length);
    m_held.erase(0, length);
    m_converted.clear();
    m_converter->Convert(m_utf8, m_converted);
    if (!m_encoder) {
        out.Append(m_converted);
        return;
    }
    m_nReplaced += m_encoder->Convert(reinterpret_cast<const std::uint8_t*>(m_converted.data()),
                                      m_converted.size(), out);
}

void ConvertedSource::DecodeToUtf8(const std::uint8_t* bytes, std::size_t count) {
    m_utf8.clear();
    if (m_decoder) {
        m_decoded.Clear();
        m_nReplaced += m_decoder->Convert(bytes, count, m_decoded);
        m_utf8.assign(m_decoded.Data(), m_decoded.Size());
        return;
    }
    // UTF-8 is copied in runs of whole characters; what is none becomes
    // U+FFFD, since OpenCC reads only well-formed text.
    std::size_t run = 0;
    std::size_t at = 0;
    while (at < count) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        const Character character = Utf8CharacterAt(bytes + at, count - at);
        if (character.valid) {
            at += character.length;
            continue;
        }
        m_utf8.append(reinterpret_cast<const char*>(bytes) + run, at - run);
        m_utf8 += kReplacementUtf8;
        ++m_nReplaced;
        run = ++at;
    }
    m_utf8.append(reinterpret_cast<const char*>(bytes) + run, count - run);
}

}  // namespace quillan
