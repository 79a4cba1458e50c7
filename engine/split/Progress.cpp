/*
 * Reports each block read to the observer and throws SplitStopped when it asks to stop.
 */
#include "Progress.h"

namespace quillan {

void Progress::BlockRead(std::uint64_t rawBytesRead) {
    if (m_observer == nullptr) return;
    if (m_afterBlock) m_afterBlock();
    // In the second of two passes over 100 bytes, 30 read is told as 130 of 200.
    m_observer->OnEvent(events::SourceRead{m_nPassesBefore * m_nFileLength + rawBytesRead,
                                           m_nPasses * m_nFileLength, m_nPieces});
    StopIfAsked();
}

void Progress::StopIfAsked() {
    if (m_observer != nullptr && m_observer->StopRequested()) throw SplitStopped{};
}

}  // namespace quillan
