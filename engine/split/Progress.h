// The split's progress, told to its observer, and the observer's requests
// to stop, over one or two passes over the source.
#pragma once

#include <cstdint>
#include <functional>

#include "Chapters.h"
#include "SourceBlock.h"
#include "SplitRun.h"

namespace quillan {

// Reports the split's progress to the observer and asks it whether to stop,
// after every block read.
class Progress {
public:
    Progress(SplitObserver* observer, std::uint64_t fileLength)
        : m_observer(observer), m_nFileLength(fileLength) {}

    // A split that reads its text before it writes takes `passes` passes
    // over the source in all.
    void PlanPasses(std::uint64_t passes) { m_nPasses = passes; }
    // A split that learns only as it reads that it must read the source
    // again takes one pass more than planned: a pass begun is counted, so
    // that what is told never passes the whole.
    void BeginNextPass() {
        ++m_nPassesBefore;
        if (m_nPasses <= m_nPassesBefore) m_nPasses = m_nPassesBefore + 1;
    }
    void PieceCreated() { ++m_nPieces; }
    // Called on the split's thread after every block read, before its
    // progress is told: for what the reading learnt meanwhile.
    void AfterEachBlock(std::function<void()> hook) { m_afterBlock = std::move(hook); }
    BlockListener Listener() {
        return [this](std::uint64_t rawBytesRead) { BlockRead(rawBytesRead); };
    }
    // For a heading search, which may take long over one block.
    StopCheck Stopper() {
        return [this] { StopIfAsked(); };
    }

private:
    void BlockRead(std::uint64_t rawBytesRead);
    void StopIfAsked();

    SplitObserver* const m_observer;
    const std::uint64_t m_nFileLength;
    std::uint64_t m_nPasses = 1;
    std::uint64_t m_nPassesBefore = 0;
    std::uint32_t m_nPieces = 0;
    std::function<void()> m_afterBlock;
};

}  // namespace quillan
