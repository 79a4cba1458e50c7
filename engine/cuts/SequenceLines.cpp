// The lines of a sequence as read alone, and the title of a heading that
// runs on.
#include <algorithm>
#include <string>
#include <utility>

#include "ChapterHeadings.h"
#include "HeadingSequences.h"
#include "HeadingWords.h"
#include "Utf8Lines.h"

namespace quillan {

using namespace heading_words;

namespace {

// The characters of the title of a heading that runs on.
constexpr std::size_t kLongestRunOnTitle = 30;

// The number of a line and its prefix (part, Chapter.), read from its start.
struct NumberRead {
    std::string_view prefix;
    std::string_view digits;  // as written
    SequenceFamily family = SequenceFamily::Arabic;
    std::string_view rest;
};

std::optional<NumberRead> ReadNumber(std::string_view text) {
    NumberRead read;
    for (const std::string_view prefix : {std::string_view("chapter."), std::string_view("part")}) {
        if (StartsWithAnyCase(text, prefix)) {
            read.prefix = text.substr(0, prefix.size());
            text = WithoutLeadingWhiteSpace(text.substr(prefix.size()));
        }
    }
    read.digits = RunOf(text, kFullWidthDigits, true);
    if (read.digits.empty() && read.prefix.empty()) {
        read.digits = RunOf(text, kChineseNumerals, false);
        read.family = SequenceFamily::Chinese;
    }
    if (read.digits.empty()) return std::nullopt;
    read.rest = text.substr(read.digits.size());
    return read;
}

// How the form names a number: 一 for Chinese, 1 or 001 (its zeros kept).
std::string FormNumber(const NumberRead& read) {
    if (read.family == SequenceFamily::Chinese) return "一";
    if (read.digits.size() > 1 && read.digits.starts_with("0")) {
        return std::string(read.digits.size() - 1, '0') + "1";
    }
    return "1";
}

// The separator as the form names it: white space as a space, an ASCII
// full stop or colon with a space after it (1. title).
std::string FormSeparator(std::string_view separator) {
    if (separator == "\t" || separator == "\u3000") return " ";
    if (separator == "." || separator == ":") return std::string(separator) + " ";
    return std::string(separator);
}

// A number in brackets, （一） or (1), alone or before a title: the brackets
// close it, so no separator need follow.
std::optional<SequenceLine> ReadBracketed(std::string_view text) {
    constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {{"（", "）"},
                                                                           {"(", ")"}};
    for (const auto& [open, close] : kBrackets) {
        if (!text.starts_with(open)) continue;
        const std::optional<NumberRead> number = ReadNumber(text.substr(open.size()));
        if (!number || !number->prefix.empty() || !number->rest.starts_with(close)) continue;
        SequenceLine read;
        read.family = number->family;
        read.number = NumeralValue(number->digits);
        if (!read.number) return std::nullopt;
        const std::string_view title = WithoutLeadingWhiteSpace(number->rest.substr(close.size()));
        read.form = std::string(open) + FormNumber(*number) + std::string(close) +
                    (title.empty() ? "" : "title");
        read.runsOn = CharacterCount(text) > kLongestHeading || Holds(title, kSentencePunctuation);
        return read;
    }
    return std::nullopt;
}

}  // namespace

std::optional<SequenceLine> ReadSequenceLine(std::string_view line) {
    const std::string_view text = WithoutWhiteSpaceAround(line);
    SequenceLine read;
    std::string_view rest;
    if (text.starts_with("☆")) {
        // Only ☆、 as a site writes it: ☆ ☆ ☆ between scenes is no heading.
        if (!text.substr(std::string_view("☆").size()).starts_with("、")) return std::nullopt;
        read.family = SequenceFamily::Star;
        rest = text.substr(std::string_view("☆").size());
        read.form = "☆";
    } else if (const std::optional<SequenceLine> bracketed = ReadBracketed(text)) {
        return bracketed;
    } else {
        const std::optional<NumberRead> number = ReadNumber(text);
        if (!number) return std::nullopt;
        read.family = number->family;
        read.number = NumeralValue(number->digits);
        if (!read.number) return std::nullopt;
        rest = number->rest;
        read.form = std::string(number->prefix) + FormNumber(*number);
    }
    if (rest.empty() && read.number) return read;
    const std::optional<std::string_view> separator = StartOf(rest, kSeparators);
    if (!separator) return std::nullopt;
    rest = WithoutLeadingWhiteSpace(rest.substr(separator->size()));
    // 3.14, 2019.10.1, 12:30 are numbers, not headings.
    const bool numberGoesOn = !rest.empty() && ((rest[0] >= '0' && rest[0] <= '9') ||
                                                StartOf(rest, kFullWidthDigits).has_value());
    if (numberGoesOn && *separator != " " && *separator != "\u3000") return std::nullopt;
    if (rest.empty() && !read.number) return std::nullopt;
    read.form += FormSeparator(*separator) + (rest.empty() ? "" : "title");
    if (read.form.ends_with(" ")) read.form.pop_back();
    read.runsOn = CharacterCount(text) > kLongestHeading || Holds(rest, kSentencePunctuation);
    return read;
}

std::string RunOnTitle(std::string_view line) {
    std::string_view text = WithoutWhiteSpaceAround(line);
    std::size_t end = VerseStart(text).value_or(text.size());
    for (const std::string_view stop : kRunOnEnds) end = std::min(end, text.find(stop));
    text = text.substr(0, end);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!IsContinuationByte(text[at]) && characters++ == kLongestRunOnTitle) {
            text = text.substr(0, at);
            break;
        }
    }
    return std::string(WithoutTrailingWhiteSpace(text));
}

std::optional<std::size_t> VerseStart(std::string_view text) {
    std::optional<std::size_t> start;
    for (const std::string_view verse : kVerseStarts) {
        const std::size_t at = text.find(verse);
        // 诗曰 alone is no title with a verse after it.
        if (at != std::string_view::npos && at > 0 && (!start || at < *start)) start = at;
    }
    return start;
}

std::uint16_t TitleEnd(std::string_view line, std::string_view title) {
    const std::string_view text = WithoutWhiteSpaceAround(line);
    if (title.size() >= text.size()) return 0;
    return static_cast<std::uint16_t>(std::min<std::size_t>(title.size(), UINT16_MAX));
}

}  // namespace quillan
