// A one-line progress display for a split that takes a while: percent of the
// source read, throughput and pieces written, redrawn in place on a terminal
// and erased when the split ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "CommandLine.h"

namespace quillan::cli {

// Where the display takes the time from; tests put in their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point Now() const = 0;
};

class SteadyClock final : public Clock {
public:
    std::chrono::steady_clock::time_point Now() const override {
        return std::chrono::steady_clock::now();
    }
};

// A short split shows nothing; after this long the display appears.
inline constexpr std::chrono::milliseconds kProgressDelay{500};
// The shortest time between two redraws.
inline constexpr std::chrono::milliseconds kRedrawInterval{100};

class ProgressDisplay final {
public:
    // Draws on `terminal` with the time from `clock`, which must outlive it.
    // The time of construction counts as the start of the split.
    ProgressDisplay(TextSink& terminal, const Clock& clock);

    void SourceProgress(std::uint64_t rawBytesRead, std::uint64_t fileLength,
                        std::uint32_t piecesCreated);
    // Clears the display's line, if it shows, so that the cursor stands at the
    // start of an empty line: before the final notice, and before any other
    // line is printed on the same terminal. The next redraw brings it back.
    void Erase();

private:
    bool IsTimeToDraw(std::chrono::steady_clock::time_point now) const;
    void Draw(const std::wstring& line);

    TextSink& m_terminal;
    const Clock& m_clock;
    const std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastDrawn;
    bool m_drawnOnce = false;
    std::size_t m_shownLength = 0;  // characters on the line now, 0 when erased
};

// The display's line: "  42%   812.3 MB/s   17 pieces".
std::wstring ProgressLine(std::uint64_t rawBytesRead, std::uint64_t fileLength,
                          std::uint32_t piecesCreated, std::chrono::nanoseconds elapsed);

}  // namespace quillan::cli
