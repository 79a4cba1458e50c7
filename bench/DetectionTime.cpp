// Times encoding detection on a book: opens it once, detects its encoding
// RUNS times (each time reading its samples again, from the page cache) and
// prints the encoding found and the median, fastest and slowest time of one
// detection in microseconds.
//
//   quillan_detect BOOK [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SourceEncoding.h"
#include "TextStream.h"
#include "WideText.h"

namespace {

constexpr unsigned long kDefaultRuns = 200;

std::string NameOf(const std::optional<quillan::TextEncoding>& encoding) {
    return encoding ? quillan::Utf8FromWide(quillan::EncodingDisplayName(*encoding))
                    : std::string("none");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s BOOK [RUNS]\n", argv[0]);
        return 2;
    }
    const unsigned long runs = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : kDefaultRuns;
    quillan::TextReadStream source;
    if (runs == 0 || !source.Open(std::filesystem::path(argv[1]).wstring())) {
        std::fprintf(stderr, "%s: cannot open it, or RUNS is not a count\n", argv[1]);
        return 1;
    }
    // The split reads the mark once, before it asks for the encoding.
    std::uint8_t start[quillan::kLongestMark] = {};
    const std::uint32_t got = source.PeekStart(start, quillan::kLongestMark);
    const quillan::ByteOrderMark mark = quillan::DetectByteOrderMark({start, got});
    std::optional<quillan::TextEncoding> found;
    std::vector<double> micros;
    for (unsigned long run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        found = quillan::DetectEncoding(source, mark);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf("%s: %s, median %.1f us, fastest %.1f us, slowest %.1f us over %lu runs\n", argv[1],
                NameOf(found).c_str(), micros[micros.size() / 2], micros.front(), micros.back(),
                runs);
    return 0;
}
