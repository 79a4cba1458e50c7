/*
 * Hashes text chunk by chunk, on a worker thread once a chunk is full. The caller fills one buffer
 * while the worker hashes the other, and m_bBusy says who may touch the handed buffer and the
 * hash: the worker while it is set, the caller otherwise.
 */
#include "TextHashThread.h"

#include <algorithm>
#include <system_error>

namespace quillan {

// A chunk being hashed is finished before the join; one not yet begun is dropped.
TextHashThread::~TextHashThread() {
    if (!m_worker.joinable()) return;
    {
        const std::scoped_lock lock(m_lock);
        m_bStopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void TextHashThread::Add(std::string_view text) {
    while (!text.empty()) {
        const std::size_t room = m_nChunk - m_filling.size();
        const std::size_t taken = std::min(room, text.size());
        m_filling.append(text.substr(0, taken));
        text.remove_prefix(taken);
        if (m_filling.size() == m_nChunk) Hand();
    }
}

std::string TextHashThread::Urn() {
    if (m_worker.joinable()) {
        std::unique_lock lock(m_lock);
        WaitIdle(lock);
    }
    // The rest, shorter than a chunk, goes in last, after the worker is done with the chunk before
    // it.
    m_hash.Add(m_filling);
    m_filling.clear();
    return m_hash.Urn();
}

void TextHashThread::Hand() {
    if (m_bThreaded && !m_worker.joinable()) {
        try {
            m_worker = std::thread([this] { Work(); });
        } catch (const std::system_error&) {
            // No thread to be had: the caller hashes, as for a small book.
        }
    }
    if (!m_worker.joinable()) {
        m_hash.Add(m_filling);
        m_filling.clear();
        return;
    }
    {
        std::unique_lock lock(m_lock);
        // One chunk at most is outstanding, which keeps the text in order.
        WaitIdle(lock);
        m_handed.swap(m_filling);
        m_bBusy = true;
    }
    m_changed.notify_all();
    m_filling.clear();
}

void TextHashThread::WaitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return !m_bBusy; });
}

void TextHashThread::Work() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_changed.wait(lock, [this] { return m_bBusy || m_bStopping; });
        if (m_bStopping) return;
        // Unlocked while hashing, so the destructor can set its flag meanwhile.
        lock.unlock();
        m_hash.Add(m_handed);
        lock.lock();
        m_bBusy = false;
        m_changed.notify_all();
    }
}

}  // namespace quillan
