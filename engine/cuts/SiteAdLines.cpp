#include "SiteAdLines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace quillan {

namespace {

// Top-level domains that download sites use.
constexpr std::array<std::string_view, 22> kTopLevelDomains = {
    "com", "net", "org", "cn",  "cc",  "info", "me", "la", "tw", "hk",   "co",
    "io",  "xyz", "top", "vip", "biz", "us",   "tv", "so", "in", "wang", "club"};

bool IsHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// The line as a host is read in it: ASCII and full-width ASCII folded to
// lower-case ASCII, 。 a dot, every other character a space; nothing when
// the line is too long to be an ad.
std::optional<std::string> Folded(std::string_view utf8) {
    std::string folded;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < utf8.size(); ++characters) {
        if (characters >= kLongestSiteAd) return std::nullopt;
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(at, length);
        at += length;
        char c = ' ';
        if (length == 1) {
            c = character[0];
        } else if (character == "\xE3\x80\x82") {
            c = '.';
        } else if (character.size() == 3 && character.starts_with("\xEF\xBC") &&
                   static_cast<unsigned char>(character[2]) >= 0x81) {
            c = static_cast<char>(static_cast<unsigned char>(character[2]) - 0x80 + 0x20);
        } else if (character.size() == 3 && character.starts_with("\xEF\xBD") &&
                   static_cast<unsigned char>(character[2]) <= 0x9E) {
            c = static_cast<char>(static_cast<unsigned char>(character[2]) - 0x80 + 0x60);
        }
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        folded += c;
    }
    return folded;
}

// Whether the word of host characters and dots that ends at `end` is a
// host: two labels or more, the last a known top-level domain.
bool EndsAHost(std::string_view folded, std::size_t begin, std::size_t end) {
    const std::string_view word = folded.substr(begin, end - begin);
    const std::size_t dot = word.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || word[dot - 1] == '.') return false;
    return std::find(kTopLevelDomains.begin(), kTopLevelDomains.end(), word.substr(dot + 1)) !=
           kTopLevelDomains.end();
}

}  // namespace

bool IsSiteAd(std::string_view utf8) {
    const std::optional<std::string> folded = Folded(utf8);
    if (!folded) return false;
    const std::string_view text(*folded);
    for (std::size_t at = 0; at < text.size();) {
        if (!IsHostCharacter(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && (IsHostCharacter(text[end]) || text[end] == '.')) ++end;
        // A dot that ends a sentence is no part of the host.
        std::size_t host = end;
        while (host > at && text[host - 1] == '.') --host;
        if (EndsAHost(text, at, host)) return true;
        at = end;
    }
    return false;
}

}  // namespace quillan
