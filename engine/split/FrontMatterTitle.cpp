/*
 * Finds a book's title and author in the first lines of its front matter or in its file's name.
 * Lines are tried in order, by names in 《》 and by labels with a colon; only when no line names the
 * title does FrontMatterTitle fall back to the first line that passes IsShortTitleLine, then to a
 * fixed word. The helpers return views into the caller's text, and the public functions copy them
 * into strings. Lines are expected trimmed, since brackets and labels count only at their very
 * start.
 */
#include "FrontMatterTitle.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "PieceName.h"
#include "TextEncoding.h"
#include "Utf8Lines.h"

namespace quillan {

namespace {

constexpr std::size_t kLongestShortLine = 20;  // characters
constexpr std::string_view kBookNameLabels[] = {"书名", "書名"};
constexpr std::string_view kAuthorLabels[] = {"作者", "著者"};
constexpr std::string_view kColons[] = {"：", ":"};
constexpr std::string_view kSentencePunctuation[] = {"。", "，", "！", "？", "；",
                                                     "…",  ",",  "!",  "?",  ";"};
// Short lines of a front matter that name a part of it, not the book.
constexpr std::string_view kFrontMatterParts[] = {
    "目录", "目錄", "简介", "簡介", "文案", "内容简介", "內容簡介", "作品简介", "作品簡介"};

// The name between 《 and 》 at the start of `text`.
std::optional<std::string_view> BracketedName(std::string_view text) {
    constexpr std::string_view kOpen = "《";
    constexpr std::string_view kClose = "》";
    if (!text.starts_with(kOpen)) return std::nullopt;
    // The first closing bracket ends the name, and whatever follows it is ignored. An unclosed or
    // blank name counts as none.
    const std::size_t close = text.find(kClose, kOpen.size());
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name =
        WithoutWhiteSpaceAround(text.substr(kOpen.size(), close - kOpen.size()));
    return name.empty() ? std::nullopt : std::optional(name);
}

// What follows a label of `labels` and a colon on a line that begins so,
// without 《》 around it.
template <std::size_t N>
std::optional<std::string_view> LabelledValue(std::string_view line,
                                              const std::string_view (&labels)[N]) {
    for (const std::string_view label : labels) {
        if (!line.starts_with(label)) continue;
        // White space may stand between label and colon: 书名 ：《甲》 leaves ：《甲》, then 《甲》, and gives
        // 甲. A label with nothing after its colon gives no value, so the search goes on to later
        // lines.
        const std::string_view rest = WithoutWhiteSpaceAround(line.substr(label.size()));
        for (const std::string_view colon : kColons) {
            if (!rest.starts_with(colon)) continue;
            const std::string_view value = WithoutWhiteSpaceAround(rest.substr(colon.size()));
            if (const auto name = BracketedName(value)) return name;
            if (!value.empty()) return value;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> LabelledName(std::string_view line) {
    return LabelledValue(line, kBookNameLabels);
}

bool Holds(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

// The code point of the well-formed UTF-8 character at `bytes`.
char32_t CodePointOf(const std::uint8_t* bytes, Character character) {
    if (character.length == 1) return bytes[0];
    // The shift keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // 目 is E7 9B AE: 7, then 0x1DB, then 0x76EE.
    char32_t c = bytes[0] & (0x7F >> character.length);
    for (std::uint32_t at = 1; at < character.length; ++at) c = c << 6 | (bytes[at] & 0x3F);
    return c;
}

// The ranges leave out the multiplication and division signs, the CJK punctuation below 0x3040 and
// symbols such as ☆ (0x2606) and ※ (0x203B), so a line of these alone holds no word.
bool IsWordCharacter(char32_t c) {
    const auto in = [c](char32_t from, char32_t to) { return c >= from && c <= to; };
    return in(U'0', U'9') || in(U'A', U'Z') || in(U'a', U'z') ||
           (in(0xC0, 0x24F) && c != 0xD7 && c != 0xF7) ||  // Latin letters
           in(0x3040, 0xFEFF) ||                           // kana, ideographs, Hangul
           in(0xFF10, 0xFF19) || in(0xFF21, 0xFF3A) || in(0xFF41, 0xFF5A) || c >= 0x10000;
}

// Whether a character of `line` is a letter, a digit or an ideograph, not
// only ornament (----, ☆☆☆, ※※※).
bool HoldsAWord(std::string_view line) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    for (std::size_t at = 0; at < line.size();) {
        const Character character = Utf8CharacterAt(bytes + at, line.size() - at);
        if (character.valid && IsWordCharacter(CodePointOf(bytes + at, character))) return true;
        // Invalid bytes are stepped over as well; the loop relies on a length of at least 1 for
        // them too.
        at += character.length;
    }
    return false;
}

std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    // Counts the bytes that do not continue a character (10xxxxxx), so 前言, 6 bytes long, counts as
    // 2.
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// Whether `line` may be the book's title: short, no sentence, no label
// (作者：…), no ornament and not only an ad.
bool IsShortTitleLine(std::string_view line) {
    // Exactly 20 characters still pass.
    if (line.empty() || Characters(line) > kLongestShortLine) return false;
    for (const std::string_view mark : kSentencePunctuation) {
        if (Holds(line, mark)) return false;
    }
    for (const std::string_view colon : kColons) {
        if (Holds(line, colon)) return false;
    }
    // Only a line equal to one of these is refused; a longer line that contains one may still be a
    // title.
    for (const std::string_view part : kFrontMatterParts) {
        if (line == part) return false;
    }
    // The title must also leave something once made fit for a file name, as LabelOf names pieces
    // by that form.
    return HoldsAWord(line) && !TitleForFileName(line).empty();
}

}  // namespace

std::string FrontMatterTitle(const std::vector<std::string>& lines) {
    // A named title wins even over an earlier short line: with 甲 on the first line and 书名：乙 on the
    // third, the result is 乙.
    if (auto named = FrontMatterNamedTitle(lines)) return std::move(*named);
    for (const std::string& line : lines) {
        if (IsShortTitleLine(line)) return line;
    }
    return "前言";
}

std::optional<std::string> FrontMatterNamedTitle(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // Within one line the brackets go before the label; between lines the earlier one wins.
        if (const auto name = BracketedName(line)) return std::string(*name);
        if (const auto name = LabelledName(line)) return std::string(*name);
    }
    return std::nullopt;
}

std::optional<std::string> FrontMatterAuthor(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        if (const auto author = LabelledValue(line, kAuthorLabels)) return std::string(*author);
    }
    return std::nullopt;
}

std::string TitleOfFileName(std::string_view stem) {
    // Only the first opening bracket is tried. If it is unclosed or its name is blank, the whole
    // trimmed stem is the title.
    const std::size_t open = stem.find("《");
    if (open != std::string_view::npos) {
        if (const auto name = BracketedName(stem.substr(open))) return std::string(*name);
    }
    return std::string(WithoutWhiteSpaceAround(stem));
}

std::optional<std::string> AuthorOfFileName(std::string_view stem) {
    // Label and colon pairs are tried in the order of the arrays, not by their place in the name.
    // Unlike in a front matter line, the colon must follow the label directly.
    for (const std::string_view label : kAuthorLabels) {
        for (const std::string_view colon : kColons) {
            const std::string marker = std::string(label) + std::string(colon);
            const std::size_t at = stem.find(marker);
            if (at == std::string_view::npos) continue;
            std::string_view rest = WithoutLeadingWhiteSpace(stem.substr(at + marker.size()));
            std::size_t end = rest.size();
            for (const std::string_view stop :
                 {" ", "\u3000", "(", ")", "（", "）", "[", "]", "【", "】", "《", "_"}) {
                // A stop that is absent gives npos, the largest value, so min keeps the end found
                // so far. 《甲》作者：乙（完） leaves 乙（完）, cut at the bracket to 乙.
                end = std::min(end, rest.find(stop));
            }
            rest = rest.substr(0, end);
            // An author cut down to nothing does not end the search; the next label and colon are
            // tried.
            if (!rest.empty()) return std::string(rest);
        }
    }
    return std::nullopt;
}

}  // namespace quillan
