// Writes a deterministic GBK-style e-book for the benchmark: lines of random
// double-byte characters (lead 0xB0-0xF7, trail 0xA1-0xFE), each line 20 to
// 140 bytes long including its CR LF. The same size and seed always give the
// same bytes, so figures from different machines compare the same input.
// With --lf every line ends in a lone LF instead (19 to 139 bytes); its lines
// hold the same characters as those of the CR LF book of the same seed.
//
//   quillan_bookgen [--lf] OUTPUT [BYTES [SEED]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>

namespace {

constexpr std::uint64_t kDefaultSize = std::uint64_t{1} << 30;
constexpr std::uint64_t kDefaultSeed = 20260101;
constexpr std::size_t kBlockSize = 1 << 20;
constexpr std::uint32_t kShortestLine = 20;  // bytes, CR LF included
constexpr std::uint32_t kLongestLine = 140;

// SplitMix64: small, fast and fully determined by its seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    // Uniform enough for test data: the modulo bias is far below notice.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }

private:
    std::uint64_t m_state;
};

// Fills `line` with one line of `length` bytes, `lineEnd` included (the
// length is at least the line end's).
void MakeLine(Random& random, std::uint8_t* line, std::uint32_t length, std::string_view lineEnd) {
    const auto endLength = static_cast<std::uint32_t>(lineEnd.size());
    for (std::uint32_t at = 0; at + endLength < length; at += 2) {
        line[at] = static_cast<std::uint8_t>(0xB0 + random.Below(0xF7 - 0xB0 + 1));
        line[at + 1] = static_cast<std::uint8_t>(0xA1 + random.Below(0xFE - 0xA1 + 1));
    }
    std::memcpy(line + length - endLength, lineEnd.data(), endLength);
}

// Lines hold whole characters, so their lengths are even.
std::uint32_t NextLineLength(Random& random) {
    constexpr std::uint32_t kChoices = (kLongestLine - kShortestLine) / 2 + 1;
    return kShortestLine + 2 * random.Below(kChoices);
}

bool WriteBook(std::ofstream& file, std::uint64_t size, std::uint64_t seed,
               std::string_view lineEnd) {
    Random random(seed);
    const auto block = std::make_unique<std::uint8_t[]>(kBlockSize + kLongestLine);
    std::size_t filled = 0;
    for (std::uint64_t written = 0; written < size;) {
        // The length drawn counts a CR LF; a line ending in a lone LF is a byte
        // shorter and holds the same characters.
        std::uint32_t length =
            NextLineLength(random) - 2 + static_cast<std::uint32_t>(lineEnd.size());
        // The last line is cut short so that the book has exactly `size` bytes.
        if (size - written < length) length = static_cast<std::uint32_t>(size - written);
        if (length >= lineEnd.size()) {
            MakeLine(random, block.get() + filled, length, lineEnd);
        } else {
            block[filled] = '\n';
        }
        filled += length;
        written += length;
        if (filled >= kBlockSize || written == size) {
            if (!file.write(reinterpret_cast<const char*>(block.get()),
                            static_cast<std::streamsize>(filled))) {
                return false;
            }
            filled = 0;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* program = argv[0];
    const bool lfOnly = argc > 1 && std::string_view(argv[1]) == "--lf";
    if (lfOnly) {
        --argc;
        ++argv;
    }
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s [--lf] OUTPUT [BYTES [SEED]]\n", program);
        return 2;
    }
    const std::uint64_t size = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : kDefaultSize;
    const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : kDefaultSeed;
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    const bool written = file && WriteBook(file, size, seed, lfOnly ? "\n" : "\r\n");
    file.close();
    if (!written || !file) {
        std::fprintf(stderr, "%s: cannot write the book\n", argv[1]);
        return 1;
    }
    return 0;
}
