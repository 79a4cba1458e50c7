// Texts kept one after another in little room: a split may make hundreds of
// thousands of pieces, whose names and headings differ from the one before
// in a few characters (a number), so each is kept as what lies between the
// start and the end it shares with the text before it, and every few a
// whole one to start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TextList {
public:
    void Add(std::string_view text);
    // The `index`-th text added (of those not removed).
    std::string At(std::size_t index) const;
    std::size_t Size() const { return m_nTexts; }
    // Removes the text added last.
    void RemoveLast();

private:
    // A whole text begins every this many, so that one is read from at most
    // this many.
    static constexpr std::size_t kWholeEvery = 16;

    // Reads the text whose entry begins at `at` on from `previous`, and
    // returns where the next entry begins.
    std::size_t ReadEntry(std::size_t at, std::string& previous) const;
    std::size_t ReadNumber(std::size_t& at) const;
    void PutNumber(std::size_t number);

    // Entries of the counts of bytes shared with the start and with the end
    // of the text before, a count of bytes between, and those bytes: the
    // counts seven bits to a byte.
    std::deque<char> m_bytes;
    std::vector<std::size_t> m_wholeAt;  // where every kWholeEvery-th entry begins
    std::string m_last;                  // the text added last
    std::size_t m_nTexts = 0;
};

}  // namespace quillan
