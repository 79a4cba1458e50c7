/*
 * Tests lines for links, domains and slogans, and single characters for their part in a line. The
 * line tests first fold the text, so that hosts and slogans are compared in one spelling.
 * IsOnlyALink and HoldsADomain both rest on HostAt: the first wants the host at the start with
 * nothing but a path after it, the second takes a host or a link's opening anywhere in the line.
 * Nothing is kept between calls.
 */
#include "JunkLines.h"

#include <algorithm>
#include <array>
#include <string>

namespace quillan {

namespace {

// Full-width ASCII (ｗｗｗ．ｘｘ．ｃｏｍ) as ASCII, and capitals in lower case.
char32_t Folded(char32_t point) {
    // Comes before the test for capitals, so that a full-width Ａ, U+FF21, becomes 0x41 and then
    // 0x61. One character gives one character, so positions in folded text match those in the
    // line.
    if (point >= 0xFF01 && point <= 0xFF5E) point = point - 0xFF01 + 0x21;
    if (point == 0x3002) point = '.';  // 。 written for the dot of a domain
    if (point >= 'A' && point <= 'Z') point = point - 'A' + 'a';
    return point;
}

bool IsHostCharacter(char32_t folded) {
    return (folded >= 'a' && folded <= 'z') || (folded >= '0' && folded <= '9') || folded == '-';
}

// Printable ASCII but the space; a Chinese character fails too.
bool IsLinkCharacter(char32_t folded) {
    return folded > 0x20 && folded < 0x7F;
}

// Top-level domains that download sites use.
constexpr std::array<std::u32string_view, 22> kTopLevelDomains = {
    U"com", U"net", U"org", U"cn",  U"cc",  U"info", U"me", U"la", U"tw", U"hk",   U"co",
    U"io",  U"xyz", U"top", U"vip", U"biz", U"us",   U"tv", U"so", U"in", U"wang", U"club"};

// The list is in lower case, so the label must be folded already.
bool IsTopLevelDomain(std::u32string_view label) {
    return std::find(kTopLevelDomains.begin(), kTopLevelDomains.end(), label) !=
           kTopLevelDomains.end();
}

std::u32string FoldedText(std::u32string_view line) {
    std::u32string folded(line);
    std::transform(folded.begin(), folded.end(), folded.begin(), Folded);
    return folded;
}

// The length of the host that begins at `at` in folded text, dots included,
// when it ends in a known top-level domain and holds a dot; else 0.
std::size_t HostAt(std::u32string_view folded, std::size_t at) {
    std::size_t end = at;
    std::size_t labels = 0;
    std::size_t lastLabel = at;
    while (end < folded.size()) {
        std::size_t label = end;
        while (label < folded.size() && IsHostCharacter(folded[label])) ++label;
        if (label == end) break;
        ++labels;
        lastLabel = end;
        end = label;
        // A dot belongs to the host only with a host character after it, so one that closes a
        // sentence stays out: "xx.com." gives 6.
        if (end + 1 >= folded.size() || folded[end] != '.' || !IsHostCharacter(folded[end + 1])) {
            break;
        }
        ++end;
    }
    if (labels < 2 || !IsTopLevelDomain(folded.substr(lastLabel, end - lastLabel))) return 0;
    // A host of letters and digits stands alone: not the tail of a longer word.
    if (end < folded.size() && IsHostCharacter(folded[end])) return 0;
    return end - at;
}

bool StartsWithLinkScheme(std::u32string_view folded) {
    return folded.starts_with(U"http://") || folded.starts_with(U"https://") ||
           folded.starts_with(U"www.");
}

constexpr std::array<std::pair<char32_t, char32_t>, 9> kBrackets = {{{'(', ')'},
                                                                     {'[', ']'},
                                                                     {'<', '>'},
                                                                     {U'（', U'）'},
                                                                     {U'【', U'】'},
                                                                     {U'《', U'》'},
                                                                     {U'〖', U'〗'},
                                                                     {U'「', U'」'},
                                                                     {U'『', U'』'}}};

std::u32string_view WithoutWhiteSpaceAround(std::u32string_view line) {
    while (!line.empty() && (IsWhiteSpace(line.front()) || IsZeroWidth(line.front()))) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (IsWhiteSpace(line.back()) || IsZeroWidth(line.back()))) {
        line.remove_suffix(1);
    }
    return line;
}

// Takes off one pair and the white space within it: 【 xx.com 】 gives xx.com. This happens before
// folding, so a full-width bracket matches only if the table has it.
std::u32string_view WithoutBrackets(std::u32string_view line) {
    if (line.size() < 2) return line;
    for (const auto& [open, close] : kBrackets) {
        if (line.front() == open && line.back() == close) {
            return WithoutWhiteSpaceAround(line.substr(1, line.size() - 2));
        }
    }
    return line;
}

// Slogans of download sites, in simplified and traditional characters.
constexpr std::array<std::u32string_view, 34> kSlogans = {
    U"最快更新", U"最新章节", U"最新章節", U"无弹窗",   U"無彈窗",   U"记住网址", U"記住網址",
    U"一秒记住", U"一秒記住", U"请收藏",   U"請收藏",   U"收藏本站", U"手机阅读", U"手機閱讀",
    U"手机用户", U"手機用戶", U"免费阅读", U"免費閱讀", U"全文阅读", U"全文閱讀", U"更多精彩",
    U"更多好书", U"更多好書", U"尽在",     U"盡在",     U"首发",     U"首發",     U"本站",
    U"网址",     U"網址",     U"小说网",   U"小說網",   U"txt下载",  U"txt下載"};

}  // namespace

// Line feed and carriage return are not counted, and zero-width characters have their own test, so
// trimming asks both.
bool IsWhiteSpace(char32_t point) {
    return point == ' ' || point == '\t' || point == 0xA0 || point == 0x3000 ||
           (point >= 0x2000 && point <= 0x200A) || point == 0x202F || point == 0x205F;
}

bool IsZeroWidth(char32_t point) {
    return (point >= 0x200B && point <= 0x200D) || point == 0x2060 || point == 0xFEFF;
}

// Closing quotes and brackets, colons and semicolons count as well. The long dash is also in
// BeginsDialogue's list, so it passes both tests.
bool EndsASentence(char32_t point) {
    constexpr std::u32string_view kEnds = U"。！？!?…”’」』）)】》.~～—:：;；";
    return kEnds.find(point) != std::u32string_view::npos;
}

bool BeginsDialogue(char32_t point) {
    constexpr std::u32string_view kOpens = U"“‘「『\"'—-";
    return kOpens.find(point) != std::u32string_view::npos;
}

bool IsOnlyALink(std::u32string_view line) {
    const std::u32string folded = FoldedText(WithoutBrackets(WithoutWhiteSpaceAround(line)));
    if (folded.empty()) return false;
    std::u32string_view rest = folded;
    if (rest.starts_with(U"http://") || rest.starts_with(U"https://")) {
        rest.remove_prefix(rest.find(U"//") + 2);
    }
    const std::size_t host = HostAt(rest, 0);
    if (host == 0) return false;
    // What follows the host is its path, without spaces or other words.
    return std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(host), rest.end(),
                       IsLinkCharacter) &&
           (host == rest.size() || rest[host] == '/' || rest[host] == ':');
}

bool HoldsADomain(std::u32string_view line) {
    const std::u32string folded = FoldedText(line);
    for (std::size_t at = 0; at < folded.size(); ++at) {
        if (at > 0 && IsHostCharacter(folded[at - 1])) continue;
        // The opening alone is enough here, with no host checked behind it, unlike in IsOnlyALink.
        if (StartsWithLinkScheme(std::u32string_view(folded).substr(at))) return true;
        if (HostAt(folded, at) != 0) return true;
    }
    return false;
}

bool HoldsASlogan(std::u32string_view line) {
    // Folding lets ＴＸＴ下载 match the listed txt下载; a slogan listed with capitals would never be
    // found.
    const std::u32string folded = FoldedText(line);
    return std::any_of(kSlogans.begin(), kSlogans.end(), [&](std::u32string_view slogan) {
        return folded.find(slogan) != std::u32string::npos;
    });
}

}  // namespace quillan
