/*
 * Converts between UTF-8 bytes and wide strings in both directions, one character at a time, and
 * never fails: input that forms no character is escaped or replaced. The decoding side checks each
 * sequence strictly, and a byte it refuses is passed on alone, so decoding resumes at the very
 * next byte. Where wchar_t has 32 bits, such a byte becomes a lone low surrogate, which valid
 * UTF-8 cannot produce, and the encoding side turns it back into the byte.
 */
#include "WideText.h"

#include <cstdint>

#include "Utf8Characters.h"

namespace quillan {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at `at`, and its code point; 0 if invalid.
std::size_t DecodeOne(std::string_view bytes, std::size_t at, char32_t& point) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is refused before its missing bytes are read.
    if (at + length > bytes.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if (!IsContinuation(next)) return 0;
        point = (point << 6) | (next & 0x3F);
    }
    const bool surrogate = point >= 0xD800 && point <= 0xDFFF;
    // The minimum refuses overlong forms: C0 AF decodes to 0x2F, below 0x80. Refusing encoded
    // surrogates also keeps them from being mistaken for escaped bytes on the way back.
    if (point < minimum || point > 0x10FFFF || surrogate) return 0;
    return length;
}

void AppendWide(std::wstring& out, char32_t point) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (point >= 0x10000) {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            point -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(point));
}

void AppendUtf8(std::string& out, char32_t point) {
    // Most of a name or a listed heading is ASCII, which needs no buffer.
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
        return;
    }
    char utf8[kLongestUtf8Character];
    out.append(utf8, PutUtf8(point, utf8));
}

}  // namespace

std::wstring WideFromUtf8(std::string_view bytes) {
    std::wstring out;
    // Enough for any input: no sequence yields more wide units than it has bytes.
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t point = 0;
        const std::size_t length = DecodeOne(bytes, at, point);
        if (length == 0) {
            const auto stray = static_cast<unsigned char>(bytes[at]);
            // Wide strings of 16 bits cannot hold an escaped byte apart from
            // a real surrogate; there the stray byte is replaced.
            AppendWide(out, sizeof(wchar_t) == 4 ? char32_t{0xDC00} + stray : kReplacement);
            ++at;
        } else {
            AppendWide(out, point);
            at += length;
        }
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto point = static_cast<char32_t>(text[at]);
        if constexpr (sizeof(wchar_t) == 2) {
            point &= 0xFFFF;
            const bool high = point >= 0xD800 && point <= 0xDBFF;
            if (high && at + 1 < text.size()) {
                const auto low = static_cast<char32_t>(text[at + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
                    AppendUtf8(out, 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00));
                    ++at;
                    continue;
                }
            }
        } else if (point >= 0xDC80 && point <= 0xDCFF) {
            out.push_back(static_cast<char>(point - 0xDC00));  // an escaped byte
            continue;
        }
        // Valid pairs and escaped bytes have already been handled, so a surrogate that gets here
        // stands for nothing and is replaced.
        const bool invalid = (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF;
        AppendUtf8(out, invalid ? kReplacement : point);
    }
    return out;
}

}  // namespace quillan
