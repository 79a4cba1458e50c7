// The cleaning rules applied to a book's lines one after another: each line
// goes, changes or stays, judged by itself and by the lines just before it
// (the heading above, the blank line before, the hard-wrapped line it
// continues). Lines are in the book's own encoding and stay in it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BookCharacters.h"
#include "ChapterHeadings.h"
#include "CleaningRequest.h"
#include "PlainStarts.h"
#include "TextConverter.h"
#include "TextEncoding.h"

namespace quillan {

// A line that went or changed, numbered from 1 as in the source; its text
// (UTF-8, as it was) only where lines are told.
struct CleanedLine {
    std::uint64_t line = 0;
    CleanRule rule = CleanRule::Urls;
    std::string text;
};

class LineCleaner {
public:
    // `wrapWidth`: the width in characters at which the book is hard-wrapped,
    // for unwrapping; 0: it is not.
    LineCleaner(const CleaningRequest& request, TextEncoding encoding, std::size_t wrapWidth);
    ~LineCleaner();
    LineCleaner(const LineCleaner&) = delete;
    LineCleaner& operator=(const LineCleaner&) = delete;

    // Cleans the next line, `length` bytes at `bytes` without its line feed
    // (`endsLine`: it had one), appending what stays of it to `out` and what
    // went or changed to `notes`.
    void Take(const std::uint8_t* bytes, std::uint32_t length, bool endsLine, std::string& out,
              std::vector<CleanedLine>& notes);
    // Passes on, in one piece, the whole lines at the start of `text` (of
    // `size` bytes, the first beginning a line) that no rule could take or
    // change: most of a book. The bytes they took, their line feeds too;
    // 0 where the first needs a closer look (or for UTF-16).
    std::size_t TakePlainLines(const std::uint8_t* text, std::size_t size, std::string& out);
    // The next line, too long to be cleaned, was passed on as it is; the
    // line end held back went out before it.
    void PassedOn(std::string& out);
    // The text has ended: the last line's end, held back while the next line
    // might have joined it, goes out.
    void Finish(std::string& out);
    // A line not ended within this many bytes (and a block of the source)
    // is passed on as it is, in parts.
    static constexpr std::uint32_t kLongestCleanedLine = 1024 * 1024;

private:
    struct Line;
    // Passes on a line that no rule could take or change, told by its bytes
    // and its first characters; false for one that needs a closer look.
    bool PassesAsItIs(const Line& line, std::string& out);
    // No rule looks at the lines above the next one.
    bool LooksAtLinesAlone() const;
    // No rule could take or change the line, told as PassesAsItIs tells it.
    bool IsPlain(const Line& line);
    bool StartsPlainly(const Line& line);
    bool EndsInWhiteSpace(const Line& line) const;
    void Decode(const std::uint8_t* line, std::uint32_t length);
    // Whether a pattern of --remove takes the line; one that PCRE2 gave up
    // on is noted, and the line stays.
    bool Removes(const Line& line, std::vector<CleanedLine>& notes);
    std::optional<CleanRule> RuleTaking(const Line& line);
    bool RepeatsHeadingAbove();
    bool IsHeading(const std::string& utf8) const;
    std::string Utf8Of(const std::uint8_t* bytes, std::size_t count);
    void Write(const Line& line, std::string& out, std::vector<CleanedLine>& notes);
    void Note(std::vector<CleanedLine>& notes, CleanRule rule, const Line& line);

    const CleaningRequest m_request;
    const TextEncoding m_encoding;
    const std::size_t m_nWrapWidth;
    std::unique_ptr<TextConverter> m_toUtf8;  // for GB18030 and Big5
    CodePoints m_codePoints;
    PlainStarts m_lineStarts;
    SearchedUtf8 m_utf8;
    ConvertedText m_scratch;
    HeadingPattern m_headings;
    const bool m_customHeadings;
    const std::string m_indent;    // two ideographic spaces, in the book's encoding
    const std::string m_lineFeed;  // in the book's encoding
    std::vector<std::unique_ptr<HeadingPattern>> m_removals;
    // The line being cleaned: its code points and where each begins.
    std::u32string m_points;
    std::vector<std::uint32_t> m_starts;
    std::uint64_t m_nLine = 0;
    bool m_previousBlank = false;
    // The line above that was not blank, without white space, and whether
    // it is a heading.
    std::u32string m_aboveCompact;
    std::u32string m_aboveTitle;  // its title, as shown, when it is a heading
    bool m_aboveHeading = false;
    bool m_previousWrapped = false;
    std::string m_pendingEnd;  // the line end of the last line kept
};

}  // namespace quillan
