// What the cleaning rules see in one line, read as code points: its white
// space, links and domains, and the slogans download sites put beside them.
// Conservative on purpose: a line goes only when all of it is junk, so that
// prose which mentions a slogan's words (他只用了一秒记住了那张脸) stays.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillan {

// Space, tab, no-break space, ideographic space, and the other spaces of
// Unicode's Zs class that books are indented with.
bool IsWhiteSpace(char32_t point);
// Characters that show nothing and only get in the way of searches and
// line-end rules: zero-width space, joiners, word joiner, byte-order mark.
bool IsZeroWidth(char32_t point);
// Punctuation that may end a sentence, or close a quotation after one.
bool EndsASentence(char32_t point);
// Opening quotation marks and dashes that begin a line of dialogue.
bool BeginsDialogue(char32_t point);

// The line, without white space around it, is one link or domain, alone or
// in brackets: http://…, www.…, biquge.com/123.
bool IsOnlyALink(std::u32string_view line);
// The line holds a domain (a host ending in a known top-level domain, in
// ASCII or full-width letters) or a link.
bool HoldsADomain(std::u32string_view line);
// The line holds one of the slogans of download sites: 最快更新, 无弹窗,
// 记住网址, 请收藏, 手机阅读, ...
bool HoldsASlogan(std::u32string_view line);

// The longest line, in characters, that the slogan rule takes.
inline constexpr std::size_t kLongestAdLine = 60;

}  // namespace quillan
