/*
 * Finds a book's title and author in the lines of its front matter or in its file name by trying a
 * series of written forms. PairedNames, which reads a title and author given together, serves both
 * sources. NamesInFrontMatter tries it on each line until a title is found, then the 《》 and label
 * forms, and the other front matter functions build on its result. The file name functions work on
 * the stem and add the hyphen form. The first form that fits decides, so the order of the attempts
 * is part of the behaviour. Nothing is kept between calls, and the helpers pass views into the
 * caller's text until BookNames copies them.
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

// Inclusive: 20 characters pass, 21 do not. It limits a lone title line and both halves of a title
// and author pair.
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
    // 《 must be the very first bytes, so callers trim or cut the text beforehand. The first 》 ends
    // the name and whatever follows it is ignored. A missing 》 or a blank name gives nullopt, so a
    // returned name is not empty.
    constexpr std::string_view kOpen = "《";
    constexpr std::string_view kClose = "》";
    if (!text.starts_with(kOpen)) return std::nullopt;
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
    // The label must open the line, but white space may stand between it and the colon. For
    // example, "书名 : 《甲乙》全本" gives 甲乙 and drops the rest, while "书名：甲乙 全本" gives 甲乙 全本. A label
    // with nothing after its colon gives nullopt, so callers need not test for an empty value.
    for (const std::string_view label : labels) {
        if (!line.starts_with(label)) continue;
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
    // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
    // 0x07 for four. For 《 (E3 80 8A) c goes 0x3, 0xC0, 0x300A. The character must already be
    // known to be valid, since the bytes are not checked here.
    char32_t c = bytes[0] & (0x7F >> character.length);
    for (std::uint32_t at = 1; at < character.length; ++at) c = c << 6 | (bytes[at] & 0x3F);
    return c;
}

bool IsWordCharacter(char32_t c) {
    // Both ends of a range count. 0xD7 and 0xF7 are × and ÷, signs in the midst of the Latin
    // letters. CJK marks such as 《 (0x300A) lie below 0x3040, and the full-width forms are taken
    // in three pieces to leave out their punctuation.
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
        // Invalid bytes are stepped over, not treated as the end of the line. The loop relies on a
        // length of at least 1 for them too, or it would not finish.
        at += character.length;
    }
    return false;
}

std::size_t Characters(std::string_view text) {
    std::size_t count = 0;
    // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so 《甲》 is 9 bytes but 3
    // characters.
    for (const char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// Whether `line` may be the book's title: short, no sentence, no label
// (作者：…), no ornament and not only an ad.
bool IsShortTitleLine(std::string_view line) {
    if (line.empty() || Characters(line) > kLongestShortLine) return false;
    for (const std::string_view mark : kSentencePunctuation) {
        if (Holds(line, mark)) return false;
    }
    // Any colon rules the line out, which keeps 作者：… from being taken as the title when no title
    // was named.
    for (const std::string_view colon : kColons) {
        if (Holds(line, colon)) return false;
    }
    for (const std::string_view part : kFrontMatterParts) {
        // Compares the whole line, so 简介 alone is refused while a longer title that contains the
        // word is not.
        if (line == part) return false;
    }
    return HoldsAWord(line) && !TitleForFileName(line).empty();
}

// Tags in 【】 after a title that tell of the text, not of who wrote it.
constexpr std::string_view kTextTags[] = {"完结", "完結", "完本", "全本", "全集", "精校", "校对",
                                          "校對", "连载", "連載", "出版", "实体", "實體", "番外"};

std::string_view Trimmed(std::string_view text) {
    return WithoutWhiteSpaceAround(text);
}

// The name a title part gives: in 《》 if it has them.
std::string_view TitlePart(std::string_view part) {
    part = Trimmed(part);
    // Trimming has to come first, because BracketedName looks for 《 at the very start.
    return BracketedName(part).value_or(part);
}

// A title and an author, each short and no sentence: what a line of both
// names holds.
std::optional<BookNames> NamesIfShort(std::string_view title, std::string_view author) {
    // Both halves must pass, and one that is empty or reads like a sentence rejects the pair.
    // Unlike IsShortTitleLine, this lets a colon through.
    const auto fits = [](std::string_view part) {
        if (part.empty() || Characters(part) > kLongestShortLine) return false;
        return std::ranges::none_of(kSentencePunctuation,
                                    [part](std::string_view mark) { return Holds(part, mark); });
    };
    if (!fits(title) || !fits(author)) return std::nullopt;
    return BookNames{std::string(title), std::string(author)};
}

// 书名◎作者.
std::optional<BookNames> NamesAroundMark(std::string_view line) {
    constexpr std::string_view kMark = "◎";
    const std::size_t at = line.find(kMark);
    // A mark at the start leaves no title before it. With several marks the first one splits the
    // line.
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    return NamesIfShort(TitlePart(line.substr(0, at)), Trimmed(line.substr(at + kMark.size())));
}

// [书名 / 作者 著], in square or lenticular brackets.
std::optional<BookNames> NamesInBrackets(std::string_view line) {
    constexpr std::pair<std::string_view, std::string_view> kBrackets[] = {
        {"[", "]"}, {"【", "】"}, {"［", "］"}};
    for (const auto& [open, close] : kBrackets) {
        // Opening and closing bracket must be of the same pair. As both are present and differ,
        // the subtraction below cannot wrap around.
        if (!line.starts_with(open) || !line.ends_with(close)) continue;
        const std::string_view inside =
            line.substr(open.size(), line.size() - open.size() - close.size());
        for (const std::string_view slash : {"/", "／"}) {
            const std::size_t at = inside.find(slash);
            if (at == std::string_view::npos) continue;
            std::string_view author = Trimmed(inside.substr(at + slash.size()));
            constexpr std::string_view kWrote = "著";
            // For "[甲乙 / 丙丁 著]" the author is first 丙丁 著, then 丙丁 once the ending and the space
            // before it are cut. An author of 著 alone becomes empty and NamesIfShort refuses it.
            if (author.ends_with(kWrote)) {
                author = Trimmed(author.substr(0, author.size() - kWrote.size()));
            }
            return NamesIfShort(TitlePart(inside.substr(0, at)), author);
        }
    }
    return std::nullopt;
}

// 书名【作者】, but for a tag of the text (【完结】).
std::optional<BookNames> NamesBeforeBracket(std::string_view line) {
    constexpr std::string_view kOpen = "【";
    constexpr std::string_view kClose = "】";
    const std::size_t open = line.find(kOpen);
    if (open == std::string_view::npos || open == 0 || !line.ends_with(kClose)) {
        return std::nullopt;
    }
    // For 甲乙【丙丁】 open is 6 and the line has 18 bytes, so the inside is 18 - 6 - 3 - 3 = 6 bytes,
    // 丙丁.
    const std::string_view inside = Trimmed(
        line.substr(open + kOpen.size(), line.size() - open - kOpen.size() - kClose.size()));
    // A tag counts anywhere inside the brackets, so 【已完结】 is refused as well as 【完结】.
    if (std::ranges::any_of(kTextTags,
                            [inside](std::string_view tag) { return Holds(inside, tag); })) {
        return std::nullopt;
    }
    return NamesIfShort(TitlePart(line.substr(0, open)), inside);
}

// A title and an author that one line gives together.
std::optional<BookNames> PairedNames(std::string_view line) {
    // Brackets around the whole line go first. Otherwise a ◎ inside them would split the line and
    // leave a bracket on each name. A form whose names are too long gives nullopt, and the next
    // one is tried.
    if (auto names = NamesInBrackets(line)) return names;
    if (auto names = NamesAroundMark(line)) return names;
    return NamesBeforeBracket(line);
}

// 《书名》 and, after it on the same line, 作者：….
std::optional<BookNames> BracketedNames(std::string_view line) {
    const auto name = BracketedName(line);
    if (!name) return std::nullopt;
    constexpr std::string_view kClose = "》";
    // This finds the same 》 that ended the name. The author label must come right after it, apart
    // from white space. Without one the author is an empty string, which NamesInFrontMatter takes
    // as no author.
    const std::string_view rest = Trimmed(line.substr(line.find(kClose) + kClose.size()));
    const auto author = LabelledValue(rest, kAuthorLabels);
    return BookNames{std::string(*name), author ? std::string(*author) : std::string()};
}

bool HoldsNonAscii(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// 作者-书名: one hyphen between two names of Chinese (or other) letters, so
// that a name such as book-big5 is no author's.
std::optional<BookNames> HyphenedNames(std::string_view stem) {
    for (const std::string_view hyphen : {"-", "－"}) {
        const std::size_t at = stem.find(hyphen);
        // Two or more hyphens of one kind do not tell where the author ends, so that kind is
        // skipped and the other is tried.
        if (at == std::string_view::npos || stem.find(hyphen, at + 1) != std::string_view::npos) {
            continue;
        }
        const std::string_view author = Trimmed(stem.substr(0, at));
        const std::string_view title = Trimmed(stem.substr(at + hyphen.size()));
        if (!HoldsNonAscii(author) || !HoldsNonAscii(title)) return std::nullopt;
        // The author stands before the hyphen, so the halves change places here: 丙丁-甲乙 gives title
        // 甲乙 and author 丙丁.
        return NamesIfShort(title, author);
    }
    return std::nullopt;
}

}  // namespace

// Goes through the lines once. The first title and the first author found are kept, and each line
// index is set only together with its name.
FrontMatterNames NamesInFrontMatter(const std::vector<std::string>& lines) {
    FrontMatterNames names;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = lines[index];
        if (!names.title) {
            // The paired forms must come before BracketedNames: 《甲乙》【丙丁】 gives both names here,
            // but would give just the title there. 《甲乙》【完结】 is refused here for its tag and still
            // gets its title from BracketedNames.
            std::optional<BookNames> found = PairedNames(line);
            if (!found) found = BracketedNames(line);
            if (!found) {
                if (const auto title = LabelledName(line))
                    found = BookNames{std::string(*title), {}};
            }
            if (found) {
                names.title = std::move(found->title);
                names.titleLine = index;
                // An author labelled on an earlier line stays, even if the title line names one
                // too.
                if (!found->author.empty() && !names.author) {
                    names.author = std::move(found->author);
                    names.authorLine = index;
                }
                continue;
            }
        }
        if (names.author) continue;
        if (const auto author = LabelledValue(line, kAuthorLabels)) {
            names.author = std::string(*author);
            names.authorLine = index;
        }
    }
    return names;
}

// Falls back from a named title to the first short line that could be one, then to 前言, so the
// result is not empty.
std::string FrontMatterTitle(const std::vector<std::string>& lines) {
    if (auto named = FrontMatterNamedTitle(lines)) return std::move(*named);
    for (const std::string& line : lines) {
        if (IsShortTitleLine(line)) return line;
    }
    return "前言";
}

// Each call reads all the lines again. NamesInFrontMatter gives both names and their line indexes
// in one pass.
std::optional<std::string> FrontMatterNamedTitle(const std::vector<std::string>& lines) {
    return NamesInFrontMatter(lines).title;
}

std::optional<std::string> FrontMatterAuthor(const std::vector<std::string>& lines) {
    return NamesInFrontMatter(lines).author;
}

std::string TitleOfFileName(std::string_view stem) {
    const std::size_t open = stem.find("《");
    if (open != std::string_view::npos) {
        // Cutting the stem at 《 lets a name in the middle of it be read. An unclosed or blank 《
        // falls through to the other forms.
        if (const auto name = BracketedName(stem.substr(open))) return std::string(*name);
    }
    if (const auto names = PairedNames(Trimmed(stem))) return names->title;
    if (const auto names = HyphenedNames(stem)) return names->title;
    return std::string(WithoutWhiteSpaceAround(stem));
}

std::optional<std::string> AuthorOfFileName(std::string_view stem) {
    // Follows the order of TitleOfFileName, so that title and author come from the same reading of
    // the stem. With a 《 in the stem only a labelled author counts.
    if (stem.find("《") == std::string_view::npos) {
        if (const auto names = PairedNames(Trimmed(stem))) return names->author;
        if (const auto names = HyphenedNames(stem)) return names->author;
    }
    for (const std::string_view label : kAuthorLabels) {
        for (const std::string_view colon : kColons) {
            // The label may stand anywhere in the stem, but its colon must follow at once. 作者 is
            // tried with both colons before 著者, wherever they stand.
            const std::string marker = std::string(label) + std::string(colon);
            const std::size_t at = stem.find(marker);
            if (at == std::string_view::npos) continue;
            std::string_view rest = WithoutLeadingWhiteSpace(stem.substr(at + marker.size()));
            std::size_t end = rest.size();
            for (const std::string_view stop :
                 {" ", "\u3000", "(", ")", "（", "）", "[", "]", "【", "】", "《", "_"}) {
                // find gives npos, the largest value, for a stop that is absent, so min leaves end
                // alone. In 《甲乙》作者：丙丁（全本） the rest is 丙丁（全本）, （ is at byte 6, and 丙丁 remains.
                end = std::min(end, rest.find(stop));
            }
            rest = rest.substr(0, end);
            if (!rest.empty()) return std::string(rest);
        }
    }
    return std::nullopt;
}

}  // namespace quillan
