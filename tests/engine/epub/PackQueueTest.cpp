// The queue that deflates a book's pages on worker threads: every entry
// handed back in order, as zlib alone deflates it, whatever the threads and
// the sizes; a book of one batch on the caller's thread; a failure of the
// receiver or a drop leaving nothing behind to hand on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PackQueue.h"

namespace quillan {
namespace {

using Bytes = std::string;

// The entry deflated on its own by zlib, with the books' settings.
Bytes DeflatedAlone(const Bytes& bytes) {
    // Zeroed, so the allocator fields are null and zlib uses its own allocation.
    z_stream stream{};
    // Level 6 and memory level 9 both shape the output, so they have to match what the queue uses
    // or the bytes differ. The negative window size asks for raw deflate without the zlib header,
    // as zip entries need.
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest possible result, so a single call with Z_FINISH reaches the
    // end.
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    // The cast is for zlib's non-const input pointer; deflate does not write through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes Inflated(const Bytes& packed, std::size_t size) {
    z_stream stream{};
    EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
    // One byte more than expected: an empty page still has room for inflate to finish in, and a
    // result too long by one shows in the size instead of being cut off.
    Bytes out(size + 1, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

std::uint32_t Crc(const Bytes& bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

struct Received {
    PackedFacts facts;
    Bytes bytes;
};

// Keeps copies of what the queue hands on, in the order it arrives, and can be told to fail at a
// chosen entry.
class Receiver final : public PackedSink {
public:
    void Packed(const PackedFacts& facts, std::string_view bytes) override {
        // Throws before the entry is recorded, so `entries` holds exactly failAt items afterwards:
        // with 5, five are kept and the sixth call throws.
        if (failAt && entries.size() == *failAt) throw std::runtime_error("disk full");
        entries.push_back({facts, Bytes(bytes)});
    }
    std::vector<Received> entries;
    std::optional<std::size_t> failAt;
};

// Noise grows by single bytes to exactly `size`. Text grows by pieces of a line and may pass
// `size` by less than one line.
Bytes Page(std::mt19937& random, std::size_t size, bool noise) {
    static const Bytes kLine = "<p>天色暗了下来，雨落在老城的石板路上。</p>\n";
    Bytes page;
    page.reserve(size);
    while (page.size() < size) {
        if (noise) {
            page += static_cast<char>(random());
        } else {
            // The piece is at least one byte long, so the loop always advances. It may split a
            // character, which does not matter to deflate.
            page += kLine.substr(0, 1 + random() % kLine.size());
        }
    }
    return page;
}

// Pages around the batch's size and the largest a page may be, noise that
// deflate cannot shorten, many small ones, and empty ones.
std::vector<Bytes> Pages() {
    std::mt19937 random(35);
    // The order counts: pages[3], the one of 64 KiB, is used alone in a test below.
    std::vector<Bytes> pages = {"", "x"};
    for (const std::size_t size : {(64u << 10) - 1, 64u << 10, (64u << 10) + 1, 260u << 10}) {
        pages.push_back(Page(random, size, false));
    }
    pages.push_back(Page(random, 200 << 10, true));
    for (int small = 0; small < 300; ++small) {
        pages.push_back(Page(random, random() % 3000, small % 7 == 0));
    }
    // An empty page between small and large ones, besides the one at the very start.
    pages.emplace_back();
    for (int large = 0; large < 12; ++large) pages.push_back(Page(random, 100000, false));
    return pages;
}

void ExpectAsAlone(const std::vector<Bytes>& pages, const std::vector<Received>& got) {
    // Ends this helper when the counts differ, as the loop would otherwise index past the end of
    // `got`.
    ASSERT_EQ(got.size(), pages.size());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(got[index].facts.size, pages[index].size());
        EXPECT_EQ(got[index].facts.crc, Crc(pages[index]));
        EXPECT_EQ(got[index].facts.packed, got[index].bytes.size());
        EXPECT_TRUE(got[index].bytes == DeflatedAlone(pages[index]));
        // Also unpacks the entry, so the check does not rest on a comparison of two compressed
        // results alone.
        EXPECT_TRUE(Inflated(got[index].bytes, pages[index].size()) == pages[index]);
    }
}

TEST(PackQueue, EveryEntryComesBackInOrderAsZlibDeflatesItAlone) {
    const std::vector<Bytes> pages = Pages();
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(threads);
        // One queue serves both books, so anything the first leaves behind would show in the
        // second.
        PackQueue queue(threads);
        // Two books one after the other, through the same workers.
        for (int book = 0; book < 2; ++book) {
            Receiver receiver;
            for (const Bytes& page : pages) queue.Add(page, receiver);
            queue.Finish(receiver);
            ExpectAsAlone(pages, receiver.entries);
        }
        if (threads == 1) {
            // With one thread the caller does the deflating and no worker is started. With more,
            // the number started may stay below the number asked for.
            EXPECT_EQ(queue.Workers(), 0u);
        } else {
            EXPECT_GE(queue.Workers(), 1u);
            EXPECT_LE(queue.Workers(), threads);
        }
    }
}

TEST(PackQueue, ABookOfOneBatchStaysOnTheCallersThread) {
    std::mt19937 random(1);
    std::vector<Bytes> small;
    // A line is 62 bytes, so a page has at most 3061 and the twenty together at most 61220, which
    // is below the 65536 of a batch.
    for (int page = 0; page < 20; ++page) small.push_back(Page(random, 3000, false));
    PackQueue queue(4);
    Receiver receiver;
    for (const Bytes& page : small) queue.Add(page, receiver);
    queue.Finish(receiver);
    EXPECT_EQ(queue.Workers(), 0u);
    ExpectAsAlone(small, receiver.entries);
    // A book larger than a batch starts them.
    const std::vector<Bytes> pages = Pages();
    Receiver more;
    for (const Bytes& page : pages) queue.Add(page, more);
    queue.Finish(more);
    EXPECT_GE(queue.Workers(), 1u);
    EXPECT_LE(queue.Workers(), 4u);
    ExpectAsAlone(pages, more.entries);
}

TEST(PackQueue, AReceiverThatFailsEndsTheBookAndTheNextOneIsWhole) {
    const std::vector<Bytes> pages = Pages();
    for (const unsigned threads : {1u, 3u}) {
        // The first entry, one early on, and the last, which fails when everything before it has
        // been handed on.
        for (const std::size_t failAt : {std::size_t{0}, std::size_t{5}, pages.size() - 1}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, failing at " << failAt);
            PackQueue queue(threads);
            Receiver failing;
            failing.failAt = failAt;
            // The exception may come out of Add or of Finish, depending on when the entry is
            // ready, so both stand inside.
            EXPECT_THROW(
                {
                    for (const Bytes& page : pages) queue.Add(page, failing);
                    queue.Finish(failing);
                },
                std::runtime_error);
            // Nothing is handed on after the receiver has thrown.
            EXPECT_EQ(failing.entries.size(), failAt);
            // Clears what the failed book left in the queue, so the same queue can take the next
            // one.
            queue.Drop();
            Receiver next;
            for (const Bytes& page : pages) queue.Add(page, next);
            queue.Finish(next);
            ExpectAsAlone(pages, next.entries);
        }
    }
}

TEST(PackQueue, DroppedEntriesAreNeverHandedOn) {
    const std::vector<Bytes> pages = Pages();
    PackQueue queue(3);
    // Declared after the queue and so destroyed before it: the queue must not call a receiver
    // while it is being destroyed.
    Receiver dropped;
    for (const Bytes& page : pages) queue.Add(page, dropped);
    // A page smaller than a batch waits for more, however fast the workers:
    // at least it is still held when the book is dropped.
    queue.Add("y", dropped);
    // How many were handed on by now depends on the workers' speed, so the count is noted and
    // compared again later, not fixed in advance.
    const std::size_t before = dropped.entries.size();
    EXPECT_LT(before, pages.size() + 1);
    queue.Drop();
    Receiver next;
    queue.Add(pages[3], next);
    queue.Finish(next);
    // The old receiver gains nothing from the next book, and the new one gets its single page and
    // none of the dropped ones.
    EXPECT_EQ(dropped.entries.size(), before);
    ExpectAsAlone({pages[3]}, next.entries);
    // Destroyed with entries given and not finished: the workers end.
    for (const Bytes& page : pages) queue.Add(page, dropped);
}

TEST(PackQueue, TheThreadsAskedForAreTheEnvironmentsWhenItNamesANumber) {
    // Sets or, for null, removes the variable and then asks for the count, so every call shows the
    // effect of its own value.
    const auto threadsWith = [](const char* value) {
#ifdef _WIN32
        _putenv_s("QUILLAN_DEFLATE_THREADS", value ? value : "");
#else
        if (value) {
            setenv("QUILLAN_DEFLATE_THREADS", value, 1);
        } else {
            unsetenv("QUILLAN_DEFLATE_THREADS");
        }
#endif
        return DeflateThreads();
    };
    const unsigned cores = threadsWith(nullptr);
    EXPECT_GE(cores, 1u);
    EXPECT_LE(cores, kMostDeflateThreads);
    EXPECT_EQ(threadsWith("3"), 3u);
    EXPECT_EQ(threadsWith("1"), 1u);
    // A valid number is taken as it is, even on a machine with fewer cores.
    EXPECT_EQ(threadsWith("12"), 12u);
    // Zero, a negative number, a word, a digit with a letter after it, an empty value and a number
    // too large each fall back to the default, not to the nearest valid count.
    for (const char* wrong : {"0", "-2", "three", "3x", "", "1000"}) {
        EXPECT_EQ(threadsWith(wrong), cores) << wrong;
    }
    // Removes the last value tried, so that it does not reach later tests.
    threadsWith(nullptr);
}

}  // namespace
}  // namespace quillan
