// Whether a Chinese text is written in simplified or traditional
// characters, told by the characters themselves: those that one script
// writes and the other never does (这/這, 说/說, 门/門, ...), counted over
// the text seen. The encoding says little: Big5 holds only traditional
// characters, but GB18030 and UTF-8 hold both.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillan {

enum class ChineseScript : std::uint8_t {
    Unknown,  // no telling character, or as many of each
    Simplified,
    Traditional,
};

class ChineseScriptTally {
public:
    // Counts the telling characters of `utf8`; bytes that are no UTF-8 are passed over.
    void Add(std::string_view utf8);
    // The script of most telling characters counted.
    ChineseScript Verdict() const;

    std::uint64_t Simplified() const { return m_nSimplified; }
    std::uint64_t Traditional() const { return m_nTraditional; }

private:
    std::uint64_t m_nSimplified = 0;
    std::uint64_t m_nTraditional = 0;
};

}  // namespace quillan
