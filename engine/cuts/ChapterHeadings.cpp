#include "ChapterHeadings.h"

#include <pcre2.h>

#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "HeadingWords.h"
#include "TextEncoding.h"
#include "Utf8Lines.h"

namespace quillan {

namespace {

// The pieces of the built-in rules. The rules say only what a heading looks
// like; its length and the value of its number are checked after a match.
// Numerals take the traditional forms and ○ (U+25CB), which traditional
// editions write for zero: 第一○回, 第貳章, 第一萬章.
constexpr std::string_view kNumeral =
    "(?:[0-9０-９]+|[〇○零一二两兩三四五六七八九十百千万萬壹贰貳叁參肆伍陆陸柒捌玖拾佰仟]+)";
// White space that may stand inside 第 N 章.
constexpr std::string_view kInnerSpace = "[ \\t\\x{3000}]*";
// What may follow a heading's number and unit, or its keyword, before a
// title: white space or a colon, comma or full stop of a list.
constexpr std::string_view kSeparator = "[ \\t\\x{3000}：:、．.]";
// A closing bracket, only where an opening one began the line.
constexpr std::string_view kClosing = "(?(open)[】」』〗\\]]|(*FAIL))";
// A title run straight on from the number holds no sentence punctuation:
// 第三节比赛结束的时候，… is prose.
constexpr std::string_view kPlainTitle = "[^。，！？；…]*";
constexpr std::string_view kShortPlainTitle = "[^。，！？；…]{0,15}";
constexpr std::string_view kRoman =
    "(?=[mdclxvi])m{0,4}(?:cm|cd|d?c{0,3})(?:xc|xl|l?x{0,3})(?:ix|iv|v?i{0,3})";

// A title run straight on from a clear chapter number may hold commas and
// the marks that end a title (第016章神魂融合技，幽冥白虎, 第052章战！); a
// sentence's full stop, a quotation or a comma last make it prose.
constexpr std::string_view kPunctuatedTitle = "[，,]?[^。；;…“”\"「」『』]{1,24}(?<![，,、])";

// The end of a line after a chapter's unit: nothing, a separator and
// anything, a title without sentence punctuation, or a short title with
// some, but after 节 (第三节比赛结束的时候，… is prose).
std::string ChapterTail() {
    return "(?:" + std::string(kSeparator) + ".*|" + std::string(kPlainTitle) + "|(?<![节節])" +
           std::string(kPunctuatedTitle) + ")$";
}

// The end of a line after a volume's unit or a keyword: nothing, a
// separator and anything, or the closing bracket and a title without
// sentence punctuation (【尾声】冤家下得忒薄幸，… is verse).
std::string KeywordTail() {
    return "(?:" + std::string(kSeparator) + ".*|" + std::string(kClosing) +
           std::string(kPlainTitle) + ")?$";
}

// The keywords of front and back matter and of the few chapters named so.
constexpr std::string_view kKeywordAlternatives =
    "序章|序言|自序|新序|代序|后序|後序|序|楔子|引子|引言|前言|释名|釋名|正文|尾声|"
    "尾聲|后记|後記|终章|終章|大结局|大結局|完本感言|上架感言|卷末感言|结束语|結束語|跋";

std::string BuiltInRules() {
    const std::string numeral(kNumeral);
    const std::string space(kInnerSpace);
    const std::string lead =
        R"(^[ \t\x{3000}\x{FEFF}]{0,4}(?:(?<open>[【「『〖\[])|#+[ \t\x{3000}]*)?)";
    // 第一回合, 第一回来, 第一节课 are not chapters.
    const std::string units = "(?:[章话話篇]|回(?![合来來事去])|节(?!课)|節(?!課))";
    const std::string chapter =
        "第" + space + "(?<chapter>" + numeral + ")" + space + units + ChapterTail();
    // 二十四章, 12回: a count and its unit alone; 三章节, 十回合 are not,
    // and a title run straight on is short, since prose begins so too
    // (一回头…).
    const std::string bare = "(?<bare>" + numeral +
                             ")(?:章(?![节節程])|回(?![合来來事去]))(?:" + std::string(kSeparator) +
                             ".*|" + std::string(kShortPlainTitle) + ")$";
    // 第一部分, 第一集合, 第一季度 are not volumes; 卷一 and 卷之一 are, written
    // without 第.
    const std::string volume = "(?:第" + space + "(?<volume>" + numeral + ")" + space +
                               "[卷集册冊]|卷之?" + space + "(?<volumeAfter>" + numeral + "))" +
                               KeywordTail();
    const std::string part =
        "第" + space + "(?<part>" + numeral + ")" + space + "(?:部|季(?!度))" + KeywordTail();
    // The book's name may stand around front or back matter: 《书名》后记.
    const std::string bookName = "《[^》]{1,20}》";
    const std::string keyword = "(?:" + bookName + "[ \\t\\x{3000}]*)?(?<keyword>" +
                                std::string(kKeywordAlternatives) +
                                "|(?:附录|附錄|番外篇?)(?:" + numeral + ")?)(?:[ \\t\\x{3000}]*" +
                                bookName + ")?" + KeywordTail();
    const std::string english = "(?i)(?:chapter|ch\\.)[ \t]*(?:(?<arabic>[0-9]+)|(?<roman>" +
                                std::string(kRoman) + "))(?:(?:[.\\-–—]|" +
                                std::string(kSeparator) + "|" + std::string(kClosing) + ").*)?$";
    // A keyword alone on its line may stand indented as far as a writer
    // centres it.
    const std::string centred = "|^[ \\t\\x{3000}]{5,}(?<centred>" +
                                std::string(kKeywordAlternatives) + "|番外)[ \\t\\x{3000}]*$";
    return lead + "(?:" + chapter + "|" + bare + "|" + volume + "|" + part + "|" + keyword + "|" +
           english + ")" + centred;
}

PCRE2_SPTR Bytes(std::string_view text) {
    // PCRE2 takes no null pointer, even for no text.
    return reinterpret_cast<PCRE2_SPTR>(text.empty() ? "" : text.data());
}

PatternError CompileError(int error, PCRE2_SIZE offset) {
    PCRE2_UCHAR message[256];
    PatternError compileError{error, {}, offset};
    if (pcre2_get_error_message(error, message, sizeof message) >= 0) {
        compileError.message = reinterpret_cast<const char*>(message);
    }
    return compileError;
}

// What pcre2_match's result says. 0 is a match whose groups did not fit the
// match data, which holds the whole match all the same. Running out of
// memory is no answer about the text, and is raised.
enum class MatchResult { Matched, NotMatched, LimitReached };
MatchResult ResultOf(int result) {
    if (result >= 0) return MatchResult::Matched;
    switch (result) {
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_JIT_STACKLIMIT:
            return MatchResult::LimitReached;
        case PCRE2_ERROR_NOMEMORY:
            throw std::bad_alloc();
        default:
            return MatchResult::NotMatched;
    }
}

// The pattern compiled in UTF mode, with JIT code where PCRE2 has JIT for
// the machine (pcre2_match interprets it where not), or the error.
std::variant<pcre2_code*, PatternError> Compile(std::string_view pattern,
                                                std::uint32_t options = PCRE2_UTF,
                                                std::uint32_t newline = PCRE2_NEWLINE_LF) {
    struct ContextFree {
        void operator()(pcre2_compile_context* context) const {
            pcre2_compile_context_free(context);
        }
    };
    const std::unique_ptr<pcre2_compile_context, ContextFree> context(
        pcre2_compile_context_create(nullptr));
    if (!context) throw std::bad_alloc();
    pcre2_set_newline(context.get(), newline);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code =
        pcre2_compile(Bytes(pattern), pattern.size(), options, &error, &offset, context.get());
    if (!code) return CompileError(error, offset);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return code;
}

// Whether a pattern finds in a run of lines, at the start of every line it
// matches alone, a match as well: true when nothing in it can see where the
// line ends and the next begins other than ^, $ and the characters
// themselves, which the run's LFs answer as a line's ends do. It judges by
// the pattern's text and errs towards no: a "(?" other than "(?:" or an
// "(?i" setting, "(*", \A \z \Z \G \K, and a possessive quantifier make
// it no, even where they are escaped or inside a class.
bool SameAcrossLines(std::string_view pattern) {
    static constexpr std::string_view kRefused[] = {"\\A", "\\z", "\\Z", "\\G", "\\K",
                                                    "(*",  "*+",  "++",  "?+",  "}+"};
    for (const std::string_view refused : kRefused) {
        if (pattern.find(refused) != std::string_view::npos) return false;
    }
    for (std::size_t at = pattern.find("(?"); at != std::string_view::npos;
         at = pattern.find("(?", at + 2)) {
        const std::string_view rest = pattern.substr(at + 2);
        if (!rest.starts_with(':') && !rest.starts_with("i)") && !rest.starts_with("i:")) {
            return false;
        }
    }
    return true;
}

// The limit counts from the first character after the indent, so that an
// indented heading is as long as the same heading flush left.
bool WithinHeadingLength(std::string_view line) {
    // Counted only as far as the limit: the lines asked are mostly prose
    // that begins like a heading and runs on far past it.
    std::size_t count = 0;
    for (const char byte : WithoutLeadingWhiteSpace(WithoutTrailingWhiteSpace(line))) {
        if (!IsContinuationByte(byte) && ++count > kLongestHeading) return false;
    }
    return true;
}

std::optional<HeadingMatch> Numbered(HeadingKind kind, std::optional<std::uint64_t> number,
                                     HeadingRank rank = HeadingRank::Chapter) {
    // A number that is no number (第十十章) makes no heading.
    if (!number) return std::nullopt;
    return HeadingMatch{kind, number, rank};
}

// Where a keyword stands: before what it opens, after what it closes, or as
// a chapter.
HeadingRank KeywordRank(std::string_view keyword) {
    static constexpr std::string_view kClosings[] = {"尾声",     "尾聲", "后记", "後記",   "番外",
                                                     "完本感言", "附录", "附錄", "结束语", "結束語",
                                                     "跋",       "后序", "後序"};
    static constexpr std::string_view kChapters[] = {"正文",   "终章",     "終章",    "大结局",
                                                     "大結局", "上架感言", "卷末感言"};
    for (const std::string_view closing : kClosings) {
        if (keyword.starts_with(closing)) return HeadingRank::Closing;
    }
    for (const std::string_view chapter : kChapters) {
        if (keyword.starts_with(chapter)) return HeadingRank::Chapter;
    }
    return HeadingRank::Opening;
}

// A Roman numeral's value; the pattern has made sure of its form.
std::uint64_t RomanValue(std::string_view roman) {
    const auto letterValue = [](char letter) -> std::uint64_t {
        switch (letter | 0x20) {
            case 'i':
                return 1;
            case 'v':
                return 5;
            case 'x':
                return 10;
            case 'l':
                return 50;
            case 'c':
                return 100;
            case 'd':
                return 500;
            default:
                return 1000;
        }
    };
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < roman.size(); ++at) {
        const std::uint64_t letter = letterValue(roman[at]);
        // A smaller letter before a larger one is taken away: IV, XC.
        if (at + 1 < roman.size() && letter < letterValue(roman[at + 1])) {
            value -= letter;
        } else {
            value += letter;
        }
    }
    return value;
}

// One character of a Chinese numeral: a digit, or a unit (十, 百, 千, 万).
struct NumeralSymbol {
    std::string_view text;
    std::uint64_t digit;
    std::uint64_t unit;  // 0 for a digit
};

constexpr NumeralSymbol kNumeralSymbols[] = {
    {"〇", 0, 0},    {"○", 0, 0},     {"零", 0, 0},     {"一", 1, 0},     {"二", 2, 0},
    {"两", 2, 0},    {"兩", 2, 0},    {"三", 3, 0},     {"四", 4, 0},     {"五", 5, 0},
    {"六", 6, 0},    {"七", 7, 0},    {"八", 8, 0},     {"九", 9, 0},     {"壹", 1, 0},
    {"贰", 2, 0},    {"貳", 2, 0},    {"叁", 3, 0},     {"參", 3, 0},     {"肆", 4, 0},
    {"伍", 5, 0},    {"陆", 6, 0},    {"陸", 6, 0},     {"柒", 7, 0},     {"捌", 8, 0},
    {"玖", 9, 0},    {"十", 0, 10},   {"拾", 0, 10},    {"百", 0, 100},   {"佰", 0, 100},
    {"千", 0, 1000}, {"仟", 0, 1000}, {"万", 0, 10000}, {"萬", 0, 10000},
};
constexpr std::uint64_t kTenThousand = 10000;

// The symbols of `utf8`, or nothing when a character is not one of them.
std::optional<std::vector<NumeralSymbol>> NumeralSymbols(std::string_view utf8) {
    std::vector<NumeralSymbol> symbols;
    while (!utf8.empty()) {
        const NumeralSymbol* found = nullptr;
        // Each symbol is one character, so at most one begins the text.
        for (const NumeralSymbol& symbol : kNumeralSymbols) {
            if (heading_words::BeginsWith(utf8, symbol.text)) {
                found = &symbol;
                break;
            }
        }
        if (!found) return std::nullopt;
        symbols.push_back(*found);
        utf8.remove_prefix(found->text.size());
    }
    return symbols;
}

// A digit appended to `value`, or nothing when the result needs more than
// 64 bits.
std::optional<std::uint64_t> AppendDigit(std::uint64_t value, std::uint64_t digit) {
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    return value * 10 + digit;
}

// Arabic digits, full-width ones (U+FF10-FF19), or a mix.
std::optional<std::uint64_t> DigitsValue(std::string_view utf8) {
    constexpr std::string_view kFullWidthLead = "\xEF\xBC";
    std::optional<std::uint64_t> value = 0;
    while (!utf8.empty() && value) {
        std::uint64_t digit = 0;
        if (utf8[0] >= '0' && utf8[0] <= '9') {
            digit = static_cast<std::uint64_t>(utf8[0] - '0');
            utf8.remove_prefix(1);
        } else if (utf8.size() >= 3 && utf8.starts_with(kFullWidthLead) &&
                   static_cast<unsigned char>(utf8[2]) >= 0x90 &&
                   static_cast<unsigned char>(utf8[2]) <= 0x99) {
            digit = static_cast<unsigned char>(utf8[2]) - 0x90u;
            utf8.remove_prefix(3);
        } else {
            return std::nullopt;
        }
        value = AppendDigit(*value, digit);
    }
    return value;
}

// 一〇五: digits alone, read one by one.
std::optional<std::uint64_t> DigitByDigitValue(const std::vector<NumeralSymbol>& symbols) {
    std::optional<std::uint64_t> value = 0;
    for (const NumeralSymbol& symbol : symbols) {
        if (value) value = AppendDigit(*value, symbol.digit);
    }
    return value;
}

// 两千零一十: units that fall within each part before and after 万, each
// with its digit before it (十 may stand alone for 一十), 零 for places
// left out. A digit last stands one place below the unit before it, as
// people say 一百五 for 150, unless a 零 came between them.
std::optional<std::uint64_t> UnitsValue(const std::vector<NumeralSymbol>& symbols) {
    std::uint64_t total = 0;     // the part before 万, multiplied
    std::uint64_t section = 0;   // the part being read
    std::uint64_t lastUnit = 0;  // the unit read last, 0 for none yet
    std::uint64_t digit = 0;     // waiting for its unit, 0 for none (零 is read apart)
    bool afterZero = false;
    bool previousWasUnit = false;
    const auto placeOfLastDigit = [&] { return afterZero || lastUnit == 0 ? 1 : lastUnit / 10; };
    for (const NumeralSymbol& symbol : symbols) {
        if (symbol.unit == 0 && symbol.digit == 0) {
            // 零 stands between a unit and a digit.
            if (!previousWasUnit) return std::nullopt;
            afterZero = true;
            previousWasUnit = false;
        } else if (symbol.unit == 0) {
            if (digit != 0) return std::nullopt;
            digit = symbol.digit;
            previousWasUnit = false;
        } else if (symbol.unit == kTenThousand) {
            if (total != 0 || (afterZero && digit == 0)) return std::nullopt;
            section += digit * placeOfLastDigit();
            if (section == 0) return std::nullopt;
            total = section * kTenThousand;
            section = 0;
            lastUnit = kTenThousand;
            digit = 0;
            afterZero = false;
            previousWasUnit = true;
        } else {
            const bool unitsFall = lastUnit == 0 || symbol.unit < lastUnit;
            if (!unitsFall || (digit == 0 && (symbol.unit != 10 || afterZero))) {
                return std::nullopt;
            }
            section += (digit != 0 ? digit : 1) * symbol.unit;
            lastUnit = symbol.unit;
            digit = 0;
            afterZero = false;
            previousWasUnit = true;
        }
    }
    if (afterZero && digit == 0) return std::nullopt;
    return total + section + digit * placeOfLastDigit();
}

}  // namespace

void HeadingPattern::CodeFree::operator()(pcre2_code* code) const {
    pcre2_code_free(code);
}

void HeadingPattern::MatchDataFree::operator()(pcre2_match_data* matchData) const {
    pcre2_match_data_free(matchData);
}

HeadingPattern::HeadingPattern(pcre2_code* code, bool builtIn)
    : m_code(code),
      m_matchData(pcre2_match_data_create_from_pattern(code, nullptr)),
      m_builtIn(builtIn) {
    if (!m_matchData) throw std::bad_alloc();
}

HeadingPattern HeadingPattern::BuiltIn() {
    auto compiled = Compile(BuiltInRules());
    if (const auto* error = std::get_if<PatternError>(&compiled)) {
        throw std::logic_error("the built-in heading rules do not compile: " + error->message);
    }
    return HeadingPattern(std::get<pcre2_code*>(compiled), true);
}

std::variant<HeadingPattern, PatternError> HeadingPattern::Custom(std::string_view utf8Pattern) {
    // Without PCRE2_UCP, \s and \w know ASCII only, and PCRE2 10.42's JIT
    // code fails \S on multibyte UTF-8 under PCRE2_MATCH_INVALID_UTF.
    auto compiled = Compile(utf8Pattern, PCRE2_UTF | PCRE2_UCP);
    if (auto* error = std::get_if<PatternError>(&compiled)) return std::move(*error);
    HeadingPattern pattern(std::get<pcre2_code*>(compiled), false);
    if (SameAcrossLines(utf8Pattern)) {
        // Bytes that are no UTF-8 match nothing, as in a line, rather than
        // the whole run being checked before every search.
        constexpr std::uint32_t kOptions =
            PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_MATCH_INVALID_UTF;
        auto lf = Compile(utf8Pattern, kOptions, PCRE2_NEWLINE_LF);
        auto crLf = Compile(utf8Pattern, kOptions, PCRE2_NEWLINE_CRLF);
        auto* const* lfCode = std::get_if<pcre2_code*>(&lf);
        auto* const* crLfCode = std::get_if<pcre2_code*>(&crLf);
        if (lfCode) pattern.m_acrossLines.reset(*lfCode);
        if (crLfCode) pattern.m_acrossCrLfLines.reset(*crLfCode);
        if (lfCode && crLfCode) {
            pattern.m_acrossLinesMatch.reset(pcre2_match_data_create(1, nullptr));
            if (!pattern.m_acrossLinesMatch) throw std::bad_alloc();
        } else {
            pattern.m_acrossLines.reset();
        }
    }
    return pattern;
}

LinesMatch HeadingPattern::FindAcrossLines(std::string_view lines, std::size_t from,
                                           LineEnd lineEnd) const {
    pcre2_code* const code =
        lineEnd == LineEnd::CrLf ? m_acrossCrLfLines.get() : m_acrossLines.get();
    const MatchResult result = ResultOf(
        pcre2_match(code, Bytes(lines), lines.size(), from, 0, m_acrossLinesMatch.get(), nullptr));
    if (result == MatchResult::LimitReached) return {std::nullopt, true};
    if (result == MatchResult::NotMatched) return {};
    return {pcre2_get_ovector_pointer(m_acrossLinesMatch.get())[0], false};
}

LineMatch HeadingPattern::MatchLine(std::string_view line, LineText text) const {
    if (!m_builtIn) {
        const Found found = Find(line, text);
        if (found != Found::Yes) return {std::nullopt, found == Found::LimitReached};
        return {HeadingMatch{HeadingKind::Chapter, std::nullopt}, false};
    }
    if (!WithinHeadingLength(line)) return {};
    return MatchBuiltIn(line, text);
}

bool HeadingPattern::RejectedOnlyForLength(std::string_view line, LineText text) const {
    return m_builtIn && !WithinHeadingLength(line) && MatchBuiltIn(line, text).heading.has_value();
}

LineMatch HeadingPattern::MatchBuiltIn(std::string_view line, LineText text) const {
    const Found found = Find(line, text);
    if (found != Found::Yes) return {std::nullopt, found == Found::LimitReached};
    for (const char* const group : {"chapter", "bare", "arabic"}) {
        if (const auto number = Group(line, group)) {
            return {Numbered(HeadingKind::Chapter, NumeralValue(*number))};
        }
    }
    if (const auto number = Group(line, "roman")) {
        return {HeadingMatch{HeadingKind::Chapter, RomanValue(*number)}};
    }
    for (const char* const group : {"volume", "volumeAfter", "part"}) {
        const auto number = Group(line, group);
        if (!number) continue;
        const HeadingRank rank = group[0] == 'p' ? HeadingRank::Part : HeadingRank::Volume;
        std::optional<HeadingMatch> match =
            Numbered(HeadingKind::Volume, NumeralValue(*number), rank);
        const std::size_t after =
            static_cast<std::size_t>(number->data() - line.data()) + number->size();
        if (match) match->holdsChapter = HoldsChapter(line.substr(after));
        return {match};
    }
    std::optional<std::string_view> keyword = Group(line, "keyword");
    if (!keyword) keyword = Group(line, "centred");
    if (IsBracketedAlone(line, keyword)) return {};
    return {HeadingMatch{HeadingKind::Keyword, std::nullopt,
                         keyword ? KeywordRank(*keyword) : HeadingRank::Chapter}};
}

bool HeadingPattern::HoldsChapter(std::string_view rest) const {
    const std::size_t at = rest.find("第");
    if (at == std::string_view::npos) return false;
    rest = rest.substr(at);
    return Find(rest) == Found::Yes && Group(rest, "chapter").has_value();
}

bool HeadingPattern::IsBracketedAlone(std::string_view line,
                                      std::optional<std::string_view> keyword) const {
    // 〖正文〗 marks where the text begins in a book's front matter; 正文 on a
    // line of its own without a bracket is still taken, as books write it.
    if (!keyword || *keyword != "正文" || !Group(line, "open")) return false;
    const std::size_t after =
        static_cast<std::size_t>(keyword->data() - line.data()) + keyword->size();
    return WithoutTrailingWhiteSpace(line.substr(after)).size() <= 3;  // a closing bracket
}

HeadingPattern::Found HeadingPattern::Find(std::string_view line, LineText text) const {
    // pcre2_match rather than pcre2_jit_match: it checks that the line is
    // UTF-8 (an error, so no match, when not) before it runs the JIT code,
    // which takes invalid UTF-8 for undefined behaviour; a line that a
    // conversion made is UTF-8 already.
    const std::uint32_t options = text == LineText::ValidUtf8 ? PCRE2_NO_UTF_CHECK : 0;
    switch (ResultOf(pcre2_match(m_code.get(), Bytes(line), line.size(), 0, options,
                                 m_matchData.get(), nullptr))) {
        case MatchResult::Matched:
            return Found::Yes;
        case MatchResult::LimitReached:
            return Found::LimitReached;
        case MatchResult::NotMatched:
            break;
    }
    return Found::No;
}

std::optional<std::string_view> HeadingPattern::Group(std::string_view line,
                                                      const char* name) const {
    const int number =
        pcre2_substring_number_from_name(m_code.get(), reinterpret_cast<PCRE2_SPTR>(name));
    if (number < 0) return std::nullopt;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(m_matchData.get());
    const PCRE2_SIZE start = offsets[2 * number];
    if (start == PCRE2_UNSET) return std::nullopt;
    return line.substr(start, offsets[2 * number + 1] - start);
}

std::optional<std::uint64_t> NumeralValue(std::string_view utf8) {
    if (utf8.empty()) return std::nullopt;
    if (const auto value = DigitsValue(utf8)) return value;
    const auto symbols = NumeralSymbols(utf8);
    if (!symbols) return std::nullopt;
    for (const NumeralSymbol& symbol : *symbols) {
        if (symbol.unit != 0) return UnitsValue(*symbols);
    }
    return DigitByDigitValue(*symbols);
}

}  // namespace quillan
