#include "PreviewText.h"

#include <algorithm>

#include "TextConverter.h"
#include "TextStream.h"

namespace quillan::model {

namespace {

constexpr std::uint32_t kReadSize = 64 * 1024;

// The last place at or before `offset`.
const TextPlace& PlaceBefore(const TextCounts& counts, std::uint64_t offset) {
    static const TextPlace kStart;
    auto after =
        std::upper_bound(counts.places.begin(), counts.places.end(), offset,
                         [](std::uint64_t at, const TextPlace& place) { return at < place.text; });
    return after == counts.places.begin() ? kStart : *(after - 1);
}

// The text from `place` on, as the engine reads it, until it holds the
// offset `until` or ends.
std::string ReadTextFrom(TextReadStream& source, const TextPlace& place, std::uint64_t until,
                         bool stored) {
    std::string text;
    std::string block(kReadSize, '\0');
    std::uint64_t at = place.stored;
    while (place.text + text.size() < until) {
        const std::uint32_t got = source.PeekAt(at, block.data(), kReadSize);
        if (got == 0) break;
        at += got;
        for (std::uint32_t index = 0; index < got; ++index) {
            const char byte = block[index];
            if (!stored && byte == '\x1A') return text;
            // A CR whose LF the next block holds is folded on the next turn.
            if (!stored && byte == '\r' && index + 1 == got && got == kReadSize) {
                --at;
                break;
            }
            if (!stored && byte == '\r' && index + 1 < got && block[index + 1] == '\n') continue;
            text.push_back(byte);
        }
    }
    return text;
}

// The first line start in `text` at or after `from` and at or before
// `place`, itself a line start, as the text's start is.
std::size_t LineStartAfter(const std::string& text, std::size_t from, std::size_t place,
                           TextEncoding encoding) {
    if (from == 0) return 0;
    const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
    const std::size_t low = encoding == TextEncoding::Utf16Be ? 1 : 0;  // the byte of the code
    const std::size_t first = (from - 1) - (from - 1) % unit;
    for (std::size_t at = first; at + unit <= place; at += unit) {
        const bool lineFeed = text[at + low] == '\n' && (unit == 1 || text[at + 1 - low] == 0);
        if (lineFeed) return at + unit;
    }
    return place;
}

void DropMark(std::string& utf8) {
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
}

// The end of the last character from `place` on that ends at or before `end`.
std::size_t CharacterEndBefore(const std::string& text, std::size_t place, std::size_t end,
                               TextEncoding encoding) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t at = place;
    while (at < text.size()) {
        const std::uint32_t length = CharacterAt(encoding, bytes + at, text.size() - at).length;
        if (at + length > end) break;
        at += length;
    }
    return at;
}

std::string Utf8Of(TextConverter& converter, const std::string& text, std::size_t from,
                   std::size_t to) {
    ConvertedText converted;
    converter.Convert(reinterpret_cast<const std::uint8_t*>(text.data()) + from, to - from,
                      converted);
    std::string utf8;
    utf8.reserve(converted.Size());
    for (std::size_t index = 0; index < converted.Size(); ++index) {
        const char byte = converted.Data()[index];
        // UTF-16 keeps its CR LF pairs; the preview's lines end in LF alone.
        if (byte == '\r' && index + 1 < converted.Size() && converted.Data()[index + 1] == '\n') {
            continue;
        }
        utf8.push_back(byte);
    }
    return utf8;
}

}  // namespace

std::optional<Preview> PreviewAt(const std::wstring& path, TextEncoding encoding,
                                 const TextCounts& counts, std::uint64_t offset, PreviewSize size) {
    TextReadStream source;
    if (!source.Open(path)) return std::nullopt;
    const std::uint64_t wantedFrom = offset - std::min<std::uint64_t>(offset, size.before);
    const TextPlace& place = PlaceBefore(counts, wantedFrom);
    // A character that ends the stretch is read whole, to be told from a
    // byte that starts none.
    const std::string text =
        ReadTextFrom(source, place, offset + size.after + kLongestCharacter, counts.stored);
    source.Close();

    const std::size_t at =
        static_cast<std::size_t>(std::min<std::uint64_t>(offset - place.text, text.size()));
    const std::size_t from =
        LineStartAfter(text, static_cast<std::size_t>(wantedFrom - place.text), at, encoding);
    const std::size_t to = CharacterEndBefore(text, at, at + size.after, encoding);

    const std::unique_ptr<TextConverter> converter =
        TextConverter::Open(encoding, PieceEncoding::Utf8);
    Preview preview;
    std::string before = Utf8Of(*converter, text, from, at);
    std::string rest = Utf8Of(*converter, text, at, to);
    // The byte-order mark is no text to show.
    if (place.text + from == 0) DropMark(before.empty() ? rest : before);
    preview.placeAt = before.size();
    preview.text = std::move(before) + rest;
    preview.from = place.text + from;
    preview.to = place.text + to;
    return preview;
}

Preview ConvertedPreview(const Preview& preview, const ChineseConverter& converter) {
    Preview converted = preview;
    converted.text.clear();
    const std::string_view text = preview.text;
    converter.Convert(text.substr(0, preview.placeAt), converted.text);
    converted.placeAt = converted.text.size();
    converter.Convert(text.substr(preview.placeAt), converted.text);
    return converted;
}

}  // namespace quillan::model
