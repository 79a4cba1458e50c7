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

#include "ByteOrderMark.h"
#include "EncodingDetection.h"
#include "FileError.h"
#include "WideText.h"

namespace quillan::model {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
// A stretch counted on a thread of its own is at least this long: counting
// it takes a millisecond or two, against some tens of microseconds to start
// a thread and open the file again.
constexpr std::uint64_t kChunkBytes = 2 << 20;
constexpr std::uint32_t kMostChunks = 8;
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

    // Counts the stretch, adding the bytes read to `done`, calling
    // `progressed` and asking `stop` after each block.
    template <class Progressed>
    void Count(std::FILE* file, const std::wstring& path, std::atomic<std::uint64_t>& done,
               const std::atomic<bool>& stop, Progressed progressed);
    StretchCounts Take() { return std::move(m_counts); }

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

template <class Progressed>
void StretchCounter::Count(std::FILE* file, const std::wstring& path,
                           std::atomic<std::uint64_t>& done, const std::atomic<bool>& stop,
                           Progressed progressed) {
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
        if (read == 0 || stop.load(std::memory_order_relaxed)) break;
        progressed();
    }
}

}  // namespace

struct ChunkCount::Stretch {
    Stretch(TextEncoding encoding, std::uint64_t from, std::uint64_t until,
            std::uint32_t markLength, bool first, OpenFile opened)
        : counter(encoding, from, until, markLength, first), file(std::move(opened)) {}

    StretchCounter counter;
    OpenFile file;
    std::exception_ptr failure;
};

ChunkCount::ChunkCount() = default;

ChunkCount::~ChunkCount() {
    m_stop = true;
    for (std::thread& thread : m_threads) thread.join();
}

bool ChunkCount::Start(const std::wstring& path, TextEncoding encoding,
                       std::optional<std::uint32_t> chunkCount, bool allOnThreads) {
    if (IsUtf16(encoding)) return false;
    OpenFile first = OpenShared(path);
    if (!first) return false;
    std::uint8_t start[kLongestMark] = {};
    const std::size_t got = std::fread(start, 1, sizeof start, first.get());
    const ByteOrderMark mark = DetectByteOrderMark({start, got});
    if (IsUtf16(mark) || std::fseek(first.get(), 0, SEEK_END) != 0) return false;
#ifdef _WIN32
    const long long end = _ftelli64(first.get());
#else
    const off_t end = ftello(first.get());
#endif
    if (end < 0) return false;
    const auto length = static_cast<std::uint64_t>(end);
    // The mark counts for nothing only where it is the encoding's own.
    const std::uint32_t markLength =
        EncodingOfMark(mark) == encoding ? static_cast<std::uint32_t>(MarkBytes(mark).size()) : 0;
    const std::uint32_t chunks =
        std::max<std::uint32_t>(1, chunkCount.value_or(CountingChunks(length)));
    m_strPath = path;
    m_nLength = length;
    for (std::uint32_t index = 0; index < chunks; ++index) {
        OpenFile file = index == 0 ? std::move(first) : OpenShared(path);
        if (!file) {
            m_stretches.clear();
            return false;
        }
        m_stretches.push_back(std::make_unique<Stretch>(encoding, length * index / chunks,
                                                        length * (index + 1) / chunks, markLength,
                                                        index == 0, std::move(file)));
    }
    m_bFirstHere = !allOnThreads;
    m_nRunning = m_bFirstHere ? chunks - 1 : chunks;
    for (std::size_t index = m_bFirstHere ? 1 : 0; index < m_stretches.size(); ++index) {
        m_threads.emplace_back([this, &stretch = *m_stretches[index]] { Run(stretch); });
    }
    return true;
}

void ChunkCount::Run(Stretch& stretch) {
    try {
        stretch.counter.Count(stretch.file.get(), m_strPath, m_nDone, m_stop, [this] {
            const std::lock_guard<std::mutex> hold(m_lock);
            ++m_nBlocks;
            m_finished.notify_one();
        });
    } catch (...) {
        stretch.failure = std::current_exception();
        m_stop = true;
    }
    const std::lock_guard<std::mutex> hold(m_lock);
    --m_nRunning;
    m_finished.notify_one();
}

std::uint64_t ChunkCount::Done() const {
    return std::min(m_nDone.load(std::memory_order_relaxed), m_nLength);
}

std::variant<TextCounts, CountEnd> ChunkCount::Finish(const WorkWatch& watch) {
    bool stopped = watch.Stops();
    if (stopped) m_stop = true;
    if (m_bFirstHere && !stopped) {
        Stretch& first = *m_stretches.front();
        try {
            first.counter.Count(first.file.get(), m_strPath, m_nDone, m_stop, [&] {
                watch.Tell(Done(), m_nLength);
                if (watch.Stops()) {
                    stopped = true;
                    m_stop = true;
                }
            });
        } catch (...) {
            first.failure = std::current_exception();
            m_stop = true;
        }
    }
    // Told after each block that a stretch counts, as a count by the
    // character is, and at least every kReportEvery.
    std::uint64_t told = 0;  // of m_nBlocks
    for (std::unique_lock<std::mutex> hold(m_lock); m_nRunning > 0;) {
        m_finished.wait_for(hold, kReportEvery,
                            [&] { return m_nRunning == 0 || m_nBlocks != told; });
        if (m_nRunning == 0) break;
        told = m_nBlocks;
        hold.unlock();
        watch.Tell(Done(), m_nLength);
        if (!stopped && watch.Stops()) {
            stopped = true;
            m_stop = true;
        }
        hold.lock();
    }
    for (const std::unique_ptr<Stretch>& stretch : m_stretches) {
        if (stretch->failure) std::rethrow_exception(stretch->failure);
    }
    if (stopped || m_stop) return CountEnd::Stopped;
    watch.Tell(m_nLength, m_nLength);
    TextCounts counts;
    bool lineOpen = false;  // at the end of the last stretch that held text
    for (const std::unique_ptr<Stretch>& stretch : m_stretches) {
        StretchCounts part = stretch->counter.Take();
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
    counts.fileLength = m_nLength;
    return counts;
}

std::uint32_t CountingChunks(std::uint64_t length) {
    const std::uint64_t processors = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(
        length / kChunkBytes, 1, std::min<std::uint64_t>(processors, kMostChunks)));
}

}  // namespace quillan::model
