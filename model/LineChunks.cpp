#include "LineChunks.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "FileError.h"
#include "WideText.h"

namespace quillan::model {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr std::uint8_t kEndOfText = 0x1A;
// How often the calling thread, done with its own stretch, tells the
// progress of the others.
constexpr std::chrono::milliseconds kReportEvery{50};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Opened for reading alone, beside any other reader of the same file.
OpenFile OpenShared(const std::wstring& path) {
#ifdef _WIN32
    return OpenFile(_wfopen(path.c_str(), L"rb"));
#else
    return OpenFile(std::fopen(Utf8FromWide(path).c_str(), "rb"));
#endif
}

// The C library's code of the last failed call: the system's own on POSIX,
// the runtime's on Windows.
std::error_code LastCError() {
#ifdef _WIN32
    return std::error_code(errno, std::generic_category());
#else
    return std::error_code(errno, std::system_category());
#endif
}

[[noreturn]] void Fail(const std::wstring& path) {
    throw FileError(FileErrorCause::Unspecified, LastCError(), path);
}

bool SeekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether one of the eight bytes of `word` is 0.
constexpr bool HasZeroByte(std::uint64_t word) {
    return ((word - kEveryByte) & ~word & kHighBits) != 0;
}
constexpr bool HasByte(std::uint64_t word, std::uint8_t byte) {
    return HasZeroByte(word ^ (kEveryByte * byte));
}

// How many characters eight bytes from a character start make, when that
// can be told from the word alone: eight ASCII characters but line ends
// and the end of text, or (`pairs`) four GB18030 characters of two bytes
// whose second is 0x81 to 0xFE. Else 0.
template <bool pairs>
unsigned WholeWord(std::uint64_t word) {
    if ((word & kHighBits) == 0) {
        const bool plain = !HasByte(word, '\n') && !HasByte(word, '\r') && !HasByte(word, 0x1A);
        return plain ? 8 : 0;
    }
    if (!pairs || (word & kHighBits) != kHighBits) return 0;
    return HasByte(word, 0x80) || HasByte(word, 0xFF) ? 0 : 4;
}

// What one stretch of whole lines holds; its text offsets are from its start.
struct StretchCounts {
    std::uint64_t characters = 0;
    std::uint64_t lines = 0;
    std::uint64_t text = 0;
    bool lineOpen = false;
    bool ended = false;  // at an end-of-text byte: the stretches after it count for nothing
    std::vector<TextPlace> places;
};

// Counts the stretch from its first line start at or after `from` up to
// and with the first line feed at or after `until - 1` (or the file's end),
// one block at a time; `done` follows the bytes taken.
class StretchCounter {
public:
    // The first stretch begins at the text's start, with its mark; each
    // other one at a line start after it, which the file's start is not.
    StretchCounter(TextEncoding encoding, std::uint64_t from, std::uint64_t until,
                   std::uint32_t markLength, bool first)
        : m_encoding(encoding),
          m_from(first ? 0 : std::max<std::uint64_t>(from, 1)),
          m_until(until),
          m_first(first),
          m_skip(first ? markLength : 0) {}

    // Counts the stretch, adding the bytes read to `done`, asking `stop`
    // after each block; with a `watch`, telling it `done` of `total` then and
    // asking it too.
    void Count(std::FILE* file, const std::wstring& path, std::atomic<std::uint64_t>& done,
               const std::atomic<bool>& stop, const WorkWatch* watch, std::uint64_t total);
    StretchCounts Take() { return std::move(m_counts); }
    bool Stopped() const { return m_stopped; }

private:
    // Takes the characters of [bytes, bytes + count) that can be told from
    // them alone, or all with `last`; returns the bytes taken, and sets
    // m_finished at the stretch's end.
    // `pairs`: GB18030, whose two-byte characters are taken a word at a time.
    template <Character (*At)(const std::uint8_t*, std::size_t), bool pairs>
    std::size_t Take(const std::uint8_t* bytes, std::size_t count, bool last);
    std::size_t TakeAny(const std::uint8_t* bytes, std::size_t count, bool last);

    const TextEncoding m_encoding;
    const std::uint64_t m_from;
    const std::uint64_t m_until;
    const bool m_first;
    std::uint64_t m_start = 0;  // the first line start at or after m_from
    std::uint32_t m_skip;       // of the mark
    std::uint64_t m_stored = 0;
    std::uint64_t m_nextPlace = 0;
    bool m_finished = false;
    bool m_stopped = false;
    StretchCounts m_counts;
};

template <Character (*At)(const std::uint8_t*, std::size_t), bool pairs>
std::size_t StretchCounter::Take(const std::uint8_t* bytes, std::size_t count, bool last) {
    std::uint64_t characters = m_counts.characters;
    std::uint64_t lines = m_counts.lines;
    std::uint64_t text = m_counts.text;
    std::uint64_t stored = m_stored;
    bool lineOpen = m_counts.lineOpen;
    // Kept here: the bytes read may alias any member, which the loop would
    // then load again at every byte.
    std::uint32_t skip = m_skip;
    std::size_t at = 0;
    const std::size_t sure = count >= kLongestCharacter ? count - kLongestCharacter : 0;
    while (at < count && (last || at <= sure)) {
        if (skip == 0 && at + 8 <= count) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            if (const unsigned made = WholeWord<pairs>(word)) {
                characters += made;
                at += 8;
                stored += 8;
                text += 8;
                lineOpen = true;
                continue;
            }
        }
        const std::uint8_t byte = bytes[at];
        if (byte >= 0x80 || skip > 0) {
            const std::uint32_t length = At(bytes + at, count - at).length;
            at += length;
            stored += length;
            text += length;
            if (skip > 0) {
                skip -= std::min(skip, length);
                continue;
            }
            ++characters;
            lineOpen = true;
            continue;
        }
        if (byte == kEndOfText) {
            m_counts.ended = true;
            m_finished = true;
            break;
        }
        ++at;
        ++stored;
        if (byte == '\r' && at < count && bytes[at] == '\n') continue;  // read as its LF alone
        ++text;
        ++characters;
        lineOpen = byte != '\n';
        if (byte != '\n') continue;
        ++lines;
        const std::uint64_t lineStart = m_start + stored;
        if (lineStart >= m_nextPlace) {
            m_counts.places.push_back({text, lineStart});
            m_nextPlace = NextPlaceAfter(lineStart);
        }
        if (lineStart >= m_until) {
            m_finished = true;
            break;
        }
    }
    m_counts.characters = characters;
    m_counts.lines = lines;
    m_counts.text = text;
    m_counts.lineOpen = lineOpen;
    m_stored = stored;
    m_skip = skip;
    return at;
}

std::size_t StretchCounter::TakeAny(const std::uint8_t* bytes, std::size_t count, bool last) {
    switch (m_encoding) {
        case TextEncoding::Gb18030:
            return Take<Gb18030CharacterAt, true>(bytes, count, last);
        case TextEncoding::Big5:
            return Take<Big5CharacterAt, false>(bytes, count, last);
        default:
            return Take<Utf8CharacterAt, false>(bytes, count, last);
    }
}

// Reads from `from` up to the first line start at or after it.
std::uint64_t FirstLineStart(std::FILE* file, const std::wstring& path, std::uint64_t from,
                             std::uint8_t* buffer) {
    if (from == 0) return 0;
    std::uint64_t at = from - 1;
    if (!SeekTo(file, at)) Fail(path);
    for (;;) {
        const std::size_t read = std::fread(buffer, 1, kBlockSize, file);
        if (read == 0) {
            if (std::ferror(file)) Fail(path);
            return at;
        }
        const auto* lineFeed = static_cast<const std::uint8_t*>(std::memchr(buffer, '\n', read));
        if (lineFeed) return at + static_cast<std::uint64_t>(lineFeed - buffer) + 1;
        at += read;
    }
}

void StretchCounter::Count(std::FILE* file, const std::wstring& path,
                           std::atomic<std::uint64_t>& done, const std::atomic<bool>& stop,
                           const WorkWatch* watch, std::uint64_t total) {
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBlockSize + 8);
    m_start = FirstLineStart(file, path, m_from, buffer.get());
    if (m_first) m_counts.places.push_back({0, 0});
    m_nextPlace = m_first ? kTextPlaceSpacing : NextPlaceAfter(m_start);
    // A stretch without a line start of its own is the next one's.
    if (!m_first && m_start >= m_until) return;
    if (!SeekTo(file, m_start)) Fail(path);
    std::size_t kept = 0;  // bytes of a character that the block before cut
    while (!m_finished) {
        const std::size_t read = std::fread(buffer.get() + kept, 1, kBlockSize, file);
        if (read == 0 && std::ferror(file)) Fail(path);
        const std::size_t count = kept + read;
        const std::size_t taken = TakeAny(buffer.get(), count, read == 0);
        kept = count - taken;
        std::memmove(buffer.get(), buffer.get() + taken, kept);
        done.fetch_add(read, std::memory_order_relaxed);
        if (read == 0) break;
        if (watch) {
            watch->Tell(std::min(done.load(std::memory_order_relaxed), total), total);
            m_stopped = watch->Stops();
        }
        if (m_stopped || stop.load(std::memory_order_relaxed)) {
            m_stopped = true;
            return;
        }
    }
}

}  // namespace

std::variant<TextCounts, CountEnd> CountInChunks(const std::wstring& path, TextEncoding encoding,
                                                 std::uint64_t length, std::uint32_t markLength,
                                                 std::uint32_t chunks, const WorkWatch& watch) {
    chunks = std::max<std::uint32_t>(1, chunks);
    std::vector<OpenFile> files;
    for (std::uint32_t index = 0; index < chunks; ++index) {
        files.push_back(OpenShared(path));
        if (!files.back()) return CountEnd::NotOpened;
    }
    std::vector<StretchCounter> counters;
    for (std::uint32_t index = 0; index < chunks; ++index) {
        counters.emplace_back(encoding, length * index / chunks, length * (index + 1) / chunks,
                              markLength, index == 0);
    }
    std::atomic<std::uint64_t> done{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable finished;
    std::uint32_t running = chunks - 1;
    std::vector<std::exception_ptr> failures(chunks);
    std::vector<std::thread> threads;
    // Joined before the counters and files go, whatever happens here.
    struct Joiner {
        std::vector<std::thread>& threads;
        std::atomic<bool>& stop;
        ~Joiner() {
            stop = true;
            for (std::thread& thread : threads) thread.join();
        }
    } joiner{threads, stop};
    for (std::uint32_t index = 1; index < chunks; ++index) {
        threads.emplace_back([&, index] {
            try {
                counters[index].Count(files[index].get(), path, done, stop, nullptr, length);
            } catch (...) {
                failures[index] = std::current_exception();
            }
            const std::lock_guard<std::mutex> hold(lock);
            --running;
            finished.notify_one();
        });
    }
    try {
        counters[0].Count(files[0].get(), path, done, stop, &watch, length);
    } catch (...) {
        failures[0] = std::current_exception();
        stop = true;
    }
    bool stopped = counters[0].Stopped();
    if (stopped) stop = true;
    for (std::unique_lock<std::mutex> hold(lock); running > 0;) {
        if (finished.wait_for(hold, kReportEvery, [&] { return running == 0; })) break;
        hold.unlock();
        watch.Tell(std::min(done.load(std::memory_order_relaxed), length), length);
        if (!stopped && watch.Stops()) {
            stopped = true;
            stop = true;
        }
        hold.lock();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
    if (stopped) return CountEnd::Stopped;
    watch.Tell(length, length);
    TextCounts counts;
    bool lineOpen = false;  // at the end of the last stretch that held text
    for (StretchCounter& counter : counters) {
        StretchCounts part = counter.Take();
        for (const TextPlace& place : part.places) {
            counts.places.push_back({counts.textLength + place.text, place.stored});
        }
        counts.characters += part.characters;
        counts.lines += part.lines;
        counts.textLength += part.text;
        if (part.text > 0) lineOpen = part.lineOpen;
        if (part.ended) break;
    }
    if (lineOpen) ++counts.lines;
    return counts;
}

}  // namespace quillan::model
