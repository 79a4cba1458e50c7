// The one line a download site puts between a heading and the same heading
// written again with its title (第五章, 最快更新…www.xxx.com, 第五章 风起):
// told by the domain it names, so that a line of prose never passes for one.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillan {

// The longest line, in characters, taken for a site's ad: a longer one is
// a paragraph, whatever it names.
inline constexpr std::size_t kLongestSiteAd = 60;

// Whether `utf8`, one line, is short and names a site's domain (a host of
// two labels or more ending in a known top-level domain, in ASCII or
// full-width letters, 。 standing for a dot as some sites write it).
bool IsSiteAd(std::string_view utf8);

}  // namespace quillan
