// The text of a source as the cleaning rules leave it: a stage of the
// source's stream (TextStage.h), so that every pass of a split, its cuts,
// sizes and headings, sees the cleaned text. It cleans whole lines, holding
// at most one line of the source (a longer one is passed on as it is) and
// the cleaned text of one block; for unwrapping it looks at the first MiB
// of the text to learn the width the book is wrapped at.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CleaningRequest.h"
#include "LineCleaner.h"
#include "TextStream.h"

namespace quillan {

class CleanedText final : public TextStage {
public:
    // `translated`: the source's CR LF pairs are folded (all but UTF-16).
    // `mark`: the byte-order mark that opens the text, which goes on as it is.
    CleanedText(CleaningRequest request, TextEncoding encoding, bool translated,
                std::string_view mark = {});
    ~CleanedText() override;
    CleanedText(const CleanedText&) = delete;
    CleanedText& operator=(const CleanedText&) = delete;

    std::uint32_t Read(TextReadStream& source, std::uint8_t* buffer,
                       std::uint32_t capacity) override;
    void Restart() override;

    // The lines that went or changed since this was last asked, each told
    // once however often the source is read; asked on any thread.
    std::vector<CleanedLine> TakeNotes();
    // How many lines each rule took or changed, so far.
    CleanedCounts Counts() const;

private:
    // Reads a stretch of the source and cleans the lines it ends; false once
    // the text had ended before.
    bool Fill(TextReadStream& source);
    // Reads a stretch of the source onto what is carried; false at its end.
    bool ReadOn(TextReadStream& source);
    // Cleans the whole lines carried; `ended`: the last one too.
    void CleanCarried(bool ended);
    // The line feed ending the line at `from` in what is carried, or npos.
    std::size_t LineFeedAfter(std::size_t from) const;
    void StartCleaning();
    void Tell(std::vector<CleanedLine>& fresh);

    const CleaningRequest m_request;
    const TextEncoding m_encoding;
    const bool m_translated;
    const std::string m_mark;
    std::unique_ptr<std::uint8_t[]> m_read;
    std::optional<LineCleaner> m_cleaner;
    std::string m_carried;  // text read and not yet cleaned: the start of a line
    std::string m_cleaned;
    std::size_t m_nGiven = 0;  // of m_cleaned
    bool m_sourceEnded = false;
    bool m_passingLine = false;  // a line too long to clean is on its way
    std::vector<CleanedLine> m_fresh;

    mutable std::mutex m_mutex;  // for what follows
    std::vector<CleanedLine> m_notes;
    CleanedCounts m_counts{};
    std::uint64_t m_nToldThrough = 0;  // the last line told, over every pass
};

// The width in characters that most lines of `text` have, where so many do
// that the text is hard-wrapped at it; 0 where it is not.
std::size_t WrapWidth(std::string_view text, TextEncoding encoding);

}  // namespace quillan
