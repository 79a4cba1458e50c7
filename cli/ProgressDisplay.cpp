/*
 * Redraws one status line in place from byte counts. SourceProgress asks IsTimeToDraw first, then
 * has ProgressLine make the text and Draw write it after a carriage return. Draw and Erase share
 * m_shownLength, the width that the next write must cover.
 */
#include "ProgressDisplay.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "Translation.h"

namespace quillan::cli {

std::wstring ProgressLine(std::uint64_t rawBytesRead, std::uint64_t fileLength,
                          std::uint32_t piecesCreated, std::chrono::nanoseconds elapsed) {
    // An empty source counts as fully read, so nothing is divided by zero.
    const std::uint64_t percent =
        fileLength == 0 ? 100 : std::min<std::uint64_t>(100, rawBytesRead * 100 / fileLength);
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double megabytesPerSecond =
        seconds > 0 ? static_cast<double>(rawBytesRead) / 1e6 / seconds : 0.0;
    wchar_t figures[64];
    std::swprintf(figures, std::size(figures), L"%3u%%  %7.1f MB/s  ",
                  static_cast<unsigned>(percent), megabytesPerSecond);
    return figures + Format(TranslatePlural("{1} piece", "{1} pieces", piecesCreated),
                            {std::to_wstring(piecesCreated)});
}

ProgressDisplay::ProgressDisplay(TextSink& terminal, const Clock& clock)
    : m_terminal(terminal), m_clock(clock), m_start(clock.Now()) {}

void ProgressDisplay::SourceProgress(std::uint64_t rawBytesRead, std::uint64_t fileLength,
                                     std::uint32_t piecesCreated) {
    const auto now = m_clock.Now();
    if (!IsTimeToDraw(now)) return;
    m_lastDrawn = now;
    m_drawnOnce = true;
    Draw(ProgressLine(rawBytesRead, fileLength, piecesCreated, now - m_start));
}

bool ProgressDisplay::IsTimeToDraw(std::chrono::steady_clock::time_point now) const {
    if (now - m_start < kProgressDelay) return false;
    // m_lastDrawn holds no real time before the first draw, so m_drawnOnce lets that one through.
    return !m_drawnOnce || now - m_lastDrawn >= kRedrawInterval;
}

void ProgressDisplay::Draw(const std::wstring& line) {
    // Spaces cover what is left of a longer line drawn before.
    const std::size_t cover = m_shownLength > line.size() ? m_shownLength - line.size() : 0;
    m_terminal.Write(L"\r" + line + std::wstring(cover, L' '));
    // The blanks count too: after 30 characters, a line of 28 gets 2 spaces and the length stays
    // 30.
    m_shownLength = line.size() + cover;
}

// m_lastDrawn is left alone, so a redraw after this still keeps to kRedrawInterval.
void ProgressDisplay::Erase() {
    if (m_shownLength == 0) return;
    m_terminal.Write(L"\r" + std::wstring(m_shownLength, L' ') + L"\r");
    m_shownLength = 0;
}

}  // namespace quillan::cli
