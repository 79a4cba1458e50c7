// The words that headings are read by, shared by the reading of sequences,
// of headings that run on and of styles: separators, numerals, units,
// keywords, and the 第N章 at a heading's start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

namespace quillan::heading_words {

constexpr std::string_view kSeparators[] = {" ", "\t", "\u3000", "、", "．", ".", "：", ":"};
// Sentence punctuation: a title holds none of it.
constexpr std::string_view kSentencePunctuation[] = {"。", "，", "！", "？", "；", "…"};
// Where the title of a heading that runs on ends: sentence punctuation, or
// the colon before a poem (诗曰：).
constexpr std::string_view kRunOnEnds[] = {"。", "，", "！", "？", "；", "…",
                                           "：", ":",  "!",  "?",  ";",  ","};
constexpr std::string_view kChineseNumerals[] = {
    "〇", "○",  "零", "一", "二", "两", "兩", "三", "四", "五", "六", "七",
    "八", "九", "十", "百", "千", "万", "萬", "壹", "贰", "貳", "叁", "參",
    "肆", "伍", "陆", "陸", "柒", "捌", "玖", "拾", "佰", "仟"};
constexpr std::string_view kFullWidthDigits[] = {"０", "１", "２", "３", "４",
                                                 "５", "６", "７", "８", "９"};
constexpr std::string_view kChapterUnits[] = {"章", "回", "节", "節", "话", "話", "篇"};
constexpr std::string_view kOpeningMarks[] = {"【", "「", "『", "〖", "[", "#"};
// The keywords of the built-in rules, longer ones before those they begin.
constexpr std::string_view kKeywords[] = {
    "序章",     "序言",     "自序", "新序", "代序",   "后序",   "後序", "楔子",
    "引子",     "引言",     "前言", "释名", "釋名",   "正文",   "尾声", "尾聲",
    "后记",     "後記",     "终章", "終章", "大结局", "大結局", "番外", "完本感言",
    "上架感言", "卷末感言", "附录", "附錄", "结束语", "結束語", "跋",   "序"};

// The words that begin a chapter's first verse, which a classic may write on
// the line of its heading (第五十八回潘金莲打狗伤人孟玉楼周贫磨镜诗曰：…).
constexpr std::string_view kVerseStarts[] = {"诗曰", "詩曰",     "词曰",     "詞曰", "诗云",
                                             "詩云", "有诗为证", "有詩為證", "赞曰", "讚曰"};

// Whether `text` begins with `word`, compared byte by byte in line: the
// words are a few bytes, and a call to memcmp for each word tried cost more
// than the comparison itself on the many lines of prose that begin with 第.
constexpr bool BeginsWith(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if (text[at] != word[at]) return false;
    }
    return true;
}

template <std::size_t N>
std::optional<std::string_view> StartOf(std::string_view text,
                                        const std::string_view (&choices)[N]) {
    for (const std::string_view choice : choices) {
        if (BeginsWith(text, choice)) return choice;
    }
    return std::nullopt;
}

// The longest run of `text`'s start made of `choices`, and ASCII digits
// too when `asciiDigits`.
template <std::size_t N>
std::string_view RunOf(std::string_view text, const std::string_view (&choices)[N],
                       bool asciiDigits) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (asciiDigits && text[at] >= '0' && text[at] <= '9') {
            ++at;
        } else if (const auto found = StartOf(text.substr(at), choices)) {
            at += found->size();
        } else {
            break;
        }
    }
    return text.substr(0, at);
}

inline bool StartsWithAnyCase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (std::size_t at = 0; at < word.size(); ++at) {
        if ((text[at] | 0x20) != word[at]) return false;
    }
    return true;
}

template <std::size_t N>
bool Holds(std::string_view text, const std::string_view (&choices)[N]) {
    return std::any_of(std::begin(choices), std::end(choices), [&](std::string_view choice) {
        return text.find(choice) != std::string_view::npos;
    });
}

// 第 N 章 at the start of a heading's text (after an opening bracket): its
// number and unit.
struct BuiltInRead {
    std::uint64_t number = 0;
    std::string_view unit;
    std::string_view rest;
};

// The text after the white space and opening marks it begins with.
std::string_view AfterOpening(std::string_view text);
// 第 N 章 (or 第 N 卷 and the like, with `volumes`) at the start of `text`.
std::optional<BuiltInRead> ReadBuiltInNumber(std::string_view text, bool volumes);
// The code point that valid UTF-8 `text` begins with, and its bytes.
std::pair<char32_t, std::size_t> FirstCodePoint(std::string_view text);

}  // namespace quillan::heading_words
