// Times the readers' window's survey of a book (quillan_model's SurveyBook:
// its chapters, then its characters and lines) and the progress it reports:
// prints the wall time of the survey, the chapters and characters found, the
// progress reports, and the largest gap between two of them (from the start
// to the first, between each two, and from the last to the end), in ms, and
// when the first half of the progress, the chapters', was last reported.
//
//   quillan_survey BOOK [ENCODING]
//
// ENCODING is a name quillan's --encoding takes; without it the survey
// detects the encoding, as the window does.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>

#include "BookSurvey.h"
#include "TextEncoding.h"
#include "WideText.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s BOOK [ENCODING]\n", argv[0]);
        return 2;
    }
    quillan::model::BookSource source;
    source.path = std::filesystem::path(argv[1]).wstring();
    if (argc > 2) {
        source.encoding = quillan::EncodingNamed(quillan::WideFromUtf8(argv[2]));
        if (!source.encoding) {
            std::fprintf(stderr, "%s: no such encoding\n", argv[2]);
            return 2;
        }
    }
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    Clock::duration largestGap{};
    unsigned long reports = 0;
    Clock::time_point halfway = start;  // the last report of the first half, the chapters'
    const quillan::model::WorkWatch watch{[&](std::uint64_t done, std::uint64_t total) {
                                              const Clock::time_point now = Clock::now();
                                              if (2 * done <= total) halfway = now;
                                              largestGap = std::max(largestGap, now - last);
                                              last = now;
                                              ++reports;
                                          },
                                          {}};
    const auto surveyed = quillan::model::SurveyBook(source, watch);
    const Clock::time_point end = Clock::now();
    largestGap = std::max(largestGap, end - last);
    const auto* survey = std::get_if<quillan::model::BookSurvey>(&surveyed);
    if (!survey) {
        std::fprintf(stderr, "%s: not surveyed\n", argv[1]);
        return 1;
    }
    std::printf(
        "survey %.3f ms (chapters found by %.3f ms), %zu chapters, %llu characters, "
        "%llu lines, %lu reports, largest gap %.3f ms\n",
        Milliseconds(end - start), Milliseconds(halfway - start), survey->chapters.size(),
        static_cast<unsigned long long>(survey->counts.characters),
        static_cast<unsigned long long>(survey->counts.lines), reports, Milliseconds(largestGap));
    return 0;
}
