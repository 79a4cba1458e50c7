/*
 * Reads the start of a heading through views of its UTF-8 bytes, copying none of them.
 * ReadBuiltInNumber has AfterOpening drop the marks in front, then takes 第, the numeral and the
 * unit in turn, and gives up when one cannot be read. FirstCodePoint stands apart and decodes a
 * single character.
 */
#include "HeadingWords.h"

#include "ChapterHeadings.h"
#include "Utf8Lines.h"

namespace quillan::heading_words {

std::string_view AfterOpening(std::string_view text) {
    text = WithoutLeadingWhiteSpace(text);
    while (const auto mark = StartOf(text, kOpeningMarks)) {
        text = WithoutLeadingWhiteSpace(text.substr(mark->size()));
    }
    return text;
}

std::optional<BuiltInRead> ReadBuiltInNumber(std::string_view text, bool volumes) {
    text = AfterOpening(text);
    if (!text.starts_with("第")) return std::nullopt;
    text = WithoutLeadingWhiteSpace(text.substr(std::string_view("第").size()));
    std::string_view digits = RunOf(text, kFullWidthDigits, true);
    if (digits.empty()) digits = RunOf(text, kChineseNumerals, false);
    text = WithoutLeadingWhiteSpace(text.substr(digits.size()));
    constexpr std::string_view kVolumeUnits[] = {"卷", "部", "集", "册", "冊", "季"};
    std::optional<std::string_view> unit = StartOf(text, kChapterUnits);
    if (!unit && volumes) unit = StartOf(text, kVolumeUnits);
    // The unit first: most lines of 第 and a numeral are prose (第一次),
    // and the numeral's value is dearer to find than the unit.
    if (!unit) return std::nullopt;
    const std::optional<std::uint64_t> number = NumeralValue(digits);
    if (!number) return std::nullopt;
    // The rest is a view of the caller's text and is valid only as long as that text.
    return BuiltInRead{*number, *unit, text.substr(unit->size())};
}

// The text must not be empty, as its first byte is read unchecked. 章, the bytes E7 AB A0, gives
// 0x7000 | 0xAC0 | 0x20, which is 0x7AE0, and 3.
std::pair<char32_t, std::size_t> FirstCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    if (lead < 0xE0 && text.size() >= 2) return {(lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu), 2};
    if (lead < 0xF0 && text.size() >= 3) {
        return {(lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu), 3};
    }
    // Characters past the basic plane are not decoded: 0x10000 stands for each of them.
    return {0x10000, text.size() >= 4 ? 4 : text.size()};
}

}  // namespace quillan::heading_words
