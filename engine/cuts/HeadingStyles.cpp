// The styles of a book's headings, for a reader to see which the rules
// chose.
#include <algorithm>
#include <array>

#include "HeadingSequences.h"
#include "HeadingWords.h"
#include "Utf8Lines.h"

namespace quillan {

using namespace heading_words;

namespace {

// The style of a heading of the built-in rules, from its text.
std::optional<HeadingStyle> BuiltInStyle(std::string_view text) {
    // Only the unit goes into the name, so 第一回 and 第十二回 share the style 第N回. Volumes are read too,
    // which gives 第一卷 a style of its own, 第N卷.
    if (const auto read = ReadBuiltInNumber(text, true)) {
        return HeadingStyle{"第N" + std::string(read->unit), true};
    }
    text = AfterOpening(text);
    if (text.starts_with("卷")) {
        // 卷 without a numeral falls through, so that 卷末感言 is still found among the keywords.
        const std::string_view digits =
            RunOf(text.substr(std::string_view("卷").size()), kChineseNumerals, true);
        if (!digits.empty()) return HeadingStyle{"卷N", true};
    }
    // The book's name before front or back matter: 《书名》后记.
    if (text.starts_with("《") && text.find("》") != std::string_view::npos) {
        text =
            WithoutLeadingWhiteSpace(text.substr(text.find("》") + std::string_view("》").size()));
    }
    for (const std::string_view keyword : kKeywords) {
        if (text.starts_with(keyword)) return HeadingStyle{std::string(keyword), false};
    }
    if (StartsWithAnyCase(text, "chapter") || StartsWithAnyCase(text, "ch.")) {
        // 3 and 7 are the lengths of "ch." and "chapter". "Ch.12" leaves "12" and is Chapter N;
        // "Chapter.12" leaves ".12" and gets no style here, so HeadingStyles goes on to try it as
        // a line of a sequence.
        const std::string_view rest = text.substr(StartsWithAnyCase(text, "ch.") ? 3 : 7);
        if (rest.empty() || rest[0] != '.') return HeadingStyle{"Chapter N", true};
    }
    const std::string_view digits = RunOf(text, kFullWidthDigits, true).empty()
                                        ? RunOf(text, kChineseNumerals, false)
                                        : RunOf(text, kFullWidthDigits, true);
    const std::string_view after = text.substr(digits.size());
    if (!digits.empty() && (after.starts_with("章") || after.starts_with("回"))) {
        // 二十四章 among 第N章 is one style.
        return HeadingStyle{"第N" + std::string(after.substr(0, 3)), true};
    }
    return std::nullopt;
}

// The style of a heading behind a prefix: the prefix and the heading's style.
std::optional<HeadingStyle> PrefixedStyle(std::string_view text) {
    const std::size_t at = text.find("第");
    // At 0 there is no prefix, and BuiltInStyle has already failed on the same text.
    if (at == 0 || at == std::string_view::npos) return std::nullopt;
    std::optional<HeadingStyle> style = BuiltInStyle(text.substr(at));
    if (!style) return std::nullopt;
    const std::string_view prefix = WithoutTrailingWhiteSpace(text.substr(0, at));
    // A prefix that counts the headings (1、 第一章, 2、 第二章) is one style.
    const std::optional<SequenceLine> count = ReadSequenceLine(prefix);
    style->name = (count ? count->form : std::string(prefix)) + " " + style->name;
    return style;
}

}  // namespace

std::vector<HeadingStyle> HeadingStyles(const BookChapters& book) {
    std::vector<HeadingStyle> styles;
    // The form first met in each family names all its later headings, so one family makes one
    // style even where the forms differ. The family's value is the index and must stay below 3.
    std::array<std::optional<std::string>, 3> familyForms;
    for (const Heading& heading : book.headings) {
        if (heading.contents) continue;
        std::optional<HeadingStyle> style = BuiltInStyle(heading.text);
        if (!style) style = PrefixedStyle(heading.text);
        if (!style) {
            const std::optional<SequenceLine> read = ReadSequenceLine(heading.text);
            // A heading that none of the three readings fits is left out, so the counts may add up
            // to less than the number of headings.
            if (!read) continue;
            auto& form = familyForms[static_cast<std::size_t>(read->family)];
            if (!form) form = read->form;
            style = HeadingStyle{*form, true};
        }
        auto known = std::find_if(styles.begin(), styles.end(), [&](const HeadingStyle& known) {
            return known.name == style->name;
        });
        // The iterator is taken from insert because growing the vector may move its elements and
        // invalidate the old one.
        if (known == styles.end()) known = styles.insert(styles.end(), *style);
        ++known->count;
    }
    std::stable_sort(styles.begin(), styles.end(),
                     [](const HeadingStyle& a, const HeadingStyle& b) {
                         // Numbered styles come first, the most frequent leading. Two unnumbered
                         // ones compare as equal, so the stable sort keeps them in the order the
                         // book has them: 序 1, 第N章 40, 番外 5, 第N卷 60 becomes 第N卷, 第N章, 序, 番外.
                         if (a.numbered != b.numbered) return a.numbered;
                         return a.numbered && a.count > b.count;
                     });
    return styles;
}

}  // namespace quillan
