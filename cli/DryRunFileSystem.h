// A file layer for --dry-run: the source is read from the system's, and the
// pieces go nowhere: each is counted instead, so that the listing shows
// exactly the names and sizes that the same command would write. A piece
// that the system would refuse, as far as can be told without writing
// (its folder missing or read-only, its name too long), is refused here.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem.h"

namespace quillan::cli {

class DryRunFileSystem final : public FileSystem {
public:
    struct Piece {
        std::wstring name;
        std::uint64_t size = 0;
    };

    explicit DryRunFileSystem(FileSystem& system) : m_system(system) {}

    // The pieces that would have been written, in order.
    const std::vector<Piece>& Pieces() const { return m_pieces; }

    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override;
    bool AcceptsPath(const std::wstring& path) override;
    OpenFailure LastOpenFailure() const override;
    NativeFile Open(const std::wstring& path, OpenFor purpose) override;
    NativeFile Reserve(const std::wstring& path, bool& created, FileIdentity& identity) override;
    std::int32_t Empty(NativeFile file) override;
    void Unreserve(NativeFile file, const std::wstring& path, bool created) override;
    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override;
    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override;
    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override;
    std::int32_t Close(NativeFile file) override;

private:
    // Pieces get handles of their own, below any the system gives.
    static bool IsPiece(NativeFile file) { return file < kNoFile; }
    Piece& PieceOf(NativeFile file) {
        return m_pieces[static_cast<std::size_t>(kNoFile - 1 - file)];
    }
    NativeFile Add(const std::wstring& name);
    // Whether the system would refuse to create `path`; the reason is then
    // the last open failure.
    bool Refuses(const std::wstring& path);

    FileSystem& m_system;
    std::vector<Piece> m_pieces;
    // Each name reserved, and the index of the first piece given it: a name
    // given twice leads to the same file, as it would on disk.
    std::unordered_map<std::wstring, std::size_t> m_firstPieceNamed;
    bool m_refusedHere = false;  // the last open failure is this layer's own
};

}  // namespace quillan::cli
