#include "PieceOpener.h"

#include <system_error>
#include <utility>

namespace quillan {

PieceOpener::PieceOpener(NameOf nameOf, std::uint32_t count)
    : m_system(ActiveFileSystem()), m_nameOf(std::move(nameOf)), m_nCount(count) {
    try {
        m_opener = std::thread(&PieceOpener::OpenPieces, this);
    } catch (const std::system_error&) {
        // No thread to be had: OpenNext opens each piece in its turn.
    }
}

PieceOpener::~PieceOpener() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();  // an opener waiting for room stops
    if (m_opener.joinable()) m_opener.join();
    for (Opened& opened : m_opened) opened.file.reset();
}

PieceOpener::Opened PieceOpener::OpenPiece(std::uint32_t index) {
    Opened opened;
    try {
        opened.file = ReservedFile::Reserve(m_system, m_nameOf(index));
    } catch (...) {
        opened.failure = std::current_exception();
    }
    return opened;
}

void PieceOpener::OpenPieces() {
    for (std::uint32_t index = 0; index < m_nCount; ++index) {
        {
            std::unique_lock lock(m_mutex);
            // With every place taken, the opener sleeps until half of them
            // are free, so that the two threads wake each other seldom.
            if (m_nReady == kAhead) {
                m_openerWaiting = true;
                m_changed.wait(lock, [this] { return m_stop || m_nReady <= kAhead / 2; });
                m_openerWaiting = false;
            }
            if (m_stop) break;
        }
        Opened opened = OpenPiece(index);
        const bool failed = !opened.file;
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            m_opened[(m_nTakeAt + m_nReady) % kAhead] = std::move(opened);
            ++m_nReady;
            wake = m_splitWaiting;
        }
        if (wake) m_changed.notify_all();
        // The split stops at a piece that cannot be had.
        if (failed) break;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_changed.notify_all();
}

PieceOpener::Opened PieceOpener::TakeOpened() {
    if (!m_opener.joinable()) return OpenPiece(m_nTaken);
    std::unique_lock lock(m_mutex);
    if (m_nReady == 0) {
        m_splitWaiting = true;
        m_changed.wait(lock, [this] { return m_nReady > 0 || m_ended; });
        m_splitWaiting = false;
    }
    // Past the last piece the opener opens, there is no piece to be had.
    if (m_nReady == 0) return {};
    Opened taken = std::move(m_opened[m_nTakeAt]);
    m_opened[m_nTakeAt] = {};
    m_nTakeAt = (m_nTakeAt + 1) % kAhead;
    --m_nReady;
    const bool wake = m_openerWaiting && m_nReady <= kAhead / 2;
    lock.unlock();
    if (wake) m_changed.notify_all();
    return taken;
}

bool PieceOpener::OpenNext(TextWriteStream& stream) {
    Opened opened = TakeOpened();
    ++m_nTaken;
    if (opened.failure) std::rethrow_exception(opened.failure);
    return opened.file && stream.Open(std::move(*opened.file));
}

}  // namespace quillan
