// The converter over the Windows code pages: the source is read into UTF-16
// and written out of it. Where the system lacks the GB18030 code page
// (54936), as Wine does, code page 936 stands in for it: its two-byte
// characters convert, and the four-byte ones count as replaced. No
// character is written as a look-alike (best fit): one the pieces' code page
// lacks is a counted replacement, as with iconv.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "TextConverter.h"

namespace quillan {

namespace {

constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;
constexpr UINT kBig5 = 950;

// Code page 936 writes the euro sign as the single byte 0x80, which is no
// GB18030; GB18030 has it at A2 E3.
constexpr wchar_t kEuroSign = 0x20AC;
constexpr char kGb18030EuroSign[] = "\xA2\xE3";

// The private-use characters that code page 936 writes as codes GB18030
// reads as other characters (A2E3, A6D9-A6F3, A8BC, A8BF, A989-A995,
// FE50-FEA0), and U+F8F5, which it writes as the byte 0xFF.
bool WrittenAsAnotherGb18030Character(wchar_t character) {
    struct Range {
        wchar_t first;
        wchar_t last;
    };
    constexpr Range kRanges[] = {{0xE76C, 0xE76C}, {0xE78D, 0xE796}, {0xE7C7, 0xE7C8},
                                 {0xE7E7, 0xE7F3}, {0xE815, 0xE864}, {0xF8F5, 0xF8F5}};
    for (const Range& range : kRanges) {
        if (character >= range.first && character <= range.last) return true;
    }
    return false;
}

// Whether code page 936 would write any of `wide` otherwise than GB18030.
bool HasCharacterThatGbkWritesWrong(const std::vector<wchar_t>& wide) {
    return std::any_of(wide.begin(), wide.end(), [](wchar_t character) {
        return character == kEuroSign || WrittenAsAnotherGb18030Character(character);
    });
}

UINT Gb18030OrGbk() {
    return IsValidCodePage(kGb18030) ? kGb18030 : kGbk;
}

UINT CodePageOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return Gb18030OrGbk();
        case TextEncoding::Big5:
            return kBig5;
        case TextEncoding::Utf8:
            return CP_UTF8;
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            break;
    }
    return 0;
}

class CodePageConverter final : public TextConverter {
public:
    CodePageConverter(TextEncoding from, PieceEncoding to)
        : TextConverter(from, to),
          m_nFrom(CodePageOf(from)),
          m_nTo(to == PieceEncoding::Gb18030 ? Gb18030OrGbk() : CP_UTF8) {
        if ((m_nFrom != 0 && !IsValidCodePage(m_nFrom)) || !IsValidCodePage(m_nTo)) {
            throw ConversionUnavailable{ConversionUnavailable::Kind::NoCodePage, {}, {}};
        }
    }

private:
    std::size_t ConvertUpToFault(const std::uint8_t* in, std::size_t count,
                                 ConvertedText& out) override {
        // Whole stretches convert in one call; a stretch with a fault is
        // taken a character at a time up to it.
        if (Encode(in, count, out)) return count;
        std::size_t taken = 0;
        while (taken < count) {
            const std::uint32_t length = CharacterAt(m_from, in + taken, count - taken).length;
            if (!Encode(in + taken, length, out) && !EncodeEuroSign(in + taken, length, out)) {
                break;
            }
            taken += length;
        }
        return taken;
    }

    // The euro sign alone, written by code page 936 as GB18030 has it.
    bool EncodeEuroSign(const std::uint8_t* in, std::size_t count, ConvertedText& out) {
        if (m_nTo != kGbk || !Decode(in, count) || m_wide.size() != 1 || m_wide[0] != kEuroSign) {
            return false;
        }
        out.Append(kGb18030EuroSign);
        return true;
    }

    // Converts [in, in + count) whole, or appends nothing and returns false.
    bool Encode(const std::uint8_t* in, std::size_t count, ConvertedText& out) {
        if (!Decode(in, count)) return false;
        if (m_wide.empty()) return true;
        // What code page 936 writes wrong goes a character at a time: the
        // euro sign as GB18030 has it, the others as faults.
        if (m_nTo == kGbk && HasCharacterThatGbkWritesWrong(m_wide)) return false;
        const int units = static_cast<int>(m_wide.size());
        // Code pages 54936 and UTF-8 take neither these flags nor a default
        // character; with 936 a character it lacks writes the default
        // character instead of a look-alike, and is told by usedDefault.
        const DWORD flags = m_nTo == CP_UTF8 ? WC_ERR_INVALID_CHARS
                            : m_nTo == kGbk  ? WC_NO_BEST_FIT_CHARS
                                             : 0;
        BOOL usedDefault = FALSE;
        BOOL* const usedDefaultOut = m_nTo == kGbk ? &usedDefault : nullptr;
        const int room = 4 * units;
        char* const target = out.Room(static_cast<std::size_t>(room));
        const int written = WideCharToMultiByte(m_nTo, flags, m_wide.data(), units, target, room,
                                                nullptr, usedDefaultOut);
        if (written <= 0 || usedDefault) return false;
        out.Grow(static_cast<std::size_t>(written));
        return true;
    }

    bool Decode(const std::uint8_t* in, std::size_t count) {
        m_wide.clear();
        if (IsUtf16(m_from)) return DecodeUtf16(in, count);
        if (count == 0) return true;
        // A code page may read as a character what is none of the source's
        // encoding (936 reads the byte 0x80 as the euro sign): that is a
        // fault, as it is to iconv and to the split's own measure.
        if (!WholeCharacters(in, count)) return false;
        const int bytes = static_cast<int>(count);
        m_wide.resize(count);
        const int units =
            MultiByteToWideChar(m_nFrom, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(in),
                                bytes, m_wide.data(), bytes);
        if (units <= 0) return false;
        m_wide.resize(static_cast<std::size_t>(units));
        return true;
    }

    bool WholeCharacters(const std::uint8_t* in, std::size_t count) const {
        for (std::size_t at = 0; at < count;) {
            const Character character = CharacterAt(m_from, in + at, count - at);
            if (!character.valid) return false;
            at += character.length;
        }
        return true;
    }

    // UTF-16 needs no code page: its units are taken as they are, and a
    // surrogate without its partner is a fault.
    bool DecodeUtf16(const std::uint8_t* in, std::size_t count) {
        if (count % 2 != 0) return false;
        const bool bigEndian = m_from == TextEncoding::Utf16Be;
        for (std::size_t at = 0; at < count; at += 2) {
            const auto unit = static_cast<wchar_t>(bigEndian ? (in[at] << 8 | in[at + 1])
                                                             : (in[at + 1] << 8 | in[at]));
            m_wide.push_back(unit);
        }
        for (std::size_t at = 0; at < m_wide.size(); ++at) {
            const wchar_t unit = m_wide[at];
            if ((unit & 0xFC00) == 0xDC00) return false;
            if ((unit & 0xFC00) == 0xD800) {
                if (at + 1 == m_wide.size() || (m_wide[at + 1] & 0xFC00) != 0xDC00) return false;
                ++at;
            }
        }
        return true;
    }

    const UINT m_nFrom;
    const UINT m_nTo;
    std::vector<wchar_t> m_wide;
};

}  // namespace

std::unique_ptr<TextConverter> TextConverter::OpenSystem(TextEncoding from, PieceEncoding to) {
    return std::make_unique<CodePageConverter>(from, to);
}

}  // namespace quillan
