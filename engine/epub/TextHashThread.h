// The hash of a book's text taken on a thread of its own. The hash goes one
// byte at a time and each byte waits for the one before it, so that on a
// book of many short chapters it held the writing thread, which also
// converts the text and makes the pages, for about a fifth of its time.
// The text is gathered into chunks and the worker hashes one while the next
// fills: the same bytes in the same order, so the same identifier.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "BookTextHash.h"

namespace quillan {

inline constexpr std::size_t kHashChunkBytes = 256 * 1024;

class TextHashThread {
public:
    // With `threaded` false, or until a first chunk fills, the text is
    // hashed on the caller's thread: a small book starts no thread.
    explicit TextHashThread(bool threaded, std::size_t chunkBytes = kHashChunkBytes)
        : m_bThreaded(threaded), m_nChunk(chunkBytes == 0 ? 1 : chunkBytes) {}
    // Stops the worker, whatever it was given.
    ~TextHashThread();
    TextHashThread(const TextHashThread&) = delete;
    TextHashThread& operator=(const TextHashThread&) = delete;

    void Add(std::string_view text);
    // The identifier of all the text added so far; waits for the worker.
    std::string Urn();

private:
    // Gives the full chunk to the worker once it is done with the last one.
    void Hand();
    void WaitIdle(std::unique_lock<std::mutex>& lock);
    void Work();

    const bool m_bThreaded;
    const std::size_t m_nChunk;
    BookTextHash m_hash;    // the worker's while m_bBusy, else the caller's
    std::string m_filling;  // the caller's
    std::string m_handed;   // the worker's while m_bBusy
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bBusy = false;
    bool m_bStopping = false;
    std::thread m_worker;  // joined by the destructor
};

}  // namespace quillan
