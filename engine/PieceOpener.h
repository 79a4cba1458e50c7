// Opens the pieces of a split ahead of their turn, on a thread of its own.
// Making a file costs the system about as much as filling half a megabyte of
// it, so for small pieces the split would spend much of its time creating
// files; here that overlaps the writing.
//
// What the split leaves on disk does not change: a piece that exists is
// only locked ahead of its turn and emptied when the turn comes, a piece
// that cannot be had is reported when its turn comes, and every piece
// opened ahead whose turn never comes is given back as it was found (a file
// made ahead is removed again).
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "TextStream.h"

namespace quillan {

class PieceOpener {
public:
    using NameOf = std::function<std::wstring(std::uint32_t index)>;

    // Starts opening the pieces 0 to count - 1, named by `nameOf`, through
    // the active file layer.
    PieceOpener(NameOf nameOf, std::uint32_t count);
    // Stops the opening, waits for it, and gives back the pieces not taken.
    ~PieceOpener();
    PieceOpener(const PieceOpener&) = delete;
    PieceOpener& operator=(const PieceOpener&) = delete;

    // Opens `stream` on the next piece, in the order of the indexes; false
    // when that piece cannot be had. Raises what opening it raised.
    bool OpenNext(TextWriteStream& stream);

private:
    static constexpr std::size_t kAhead = 16;
    struct Opened {
        std::optional<ReservedFile> file;  // nothing: the piece cannot be had
        std::exception_ptr failure;
    };

    void OpenPieces();
    Opened OpenPiece(std::uint32_t index);
    Opened TakeOpened();

    FileSystem& m_system;
    const NameOf m_nameOf;
    const std::uint32_t m_nCount;
    std::uint32_t m_nTaken = 0;  // on the split's thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Pieces opened and not yet taken: a ring of kAhead places, from m_nTakeAt.
    std::array<Opened, kAhead> m_opened;
    std::size_t m_nTakeAt = 0;
    std::size_t m_nReady = 0;
    bool m_stop = false;
    bool m_ended = false;  // the opener has opened all it will
    bool m_openerWaiting = false;
    bool m_splitWaiting = false;
    std::thread m_opener;  // last: started once everything else is set
};

}  // namespace quillan
