// Carries out one split command: opens the source, plans, and writes the
// numbered pieces through the text streams.
#pragma once

#include <cstdint>
#include <string>

#include "SplitPlan.h"
#include "UserNotice.h"

namespace quillan {

// Every piece is copied through one buffer of this size, whatever the piece
// size, so memory stays bounded.
inline constexpr std::uint32_t kCopyBufferSize = 256 * 1024;

// Hears about a split while it runs; the default does nothing.
class SplitObserver {
public:
    virtual ~SplitObserver() = default;
    virtual void PieceCreated(const std::wstring& /*name*/) {}
    // After each block taken from the source.
    virtual void SourceProgress(std::uint64_t /*rawBytesRead*/, std::uint64_t /*fileLength*/,
                                std::uint32_t /*piecesCreated*/) {}
};

// Returns the notice that ends the command. A failed read, write or close
// raises FileError; a failed allocation raises std::bad_alloc. Either way the
// source is closed and earlier pieces stay complete.
UserNotice RunSplit(SplitPlan& plan, const SplitRequest& request,
                    SplitObserver* observer = nullptr);

}  // namespace quillan
