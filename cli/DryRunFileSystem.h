// A file layer for --dry-run: the source is read from the system's, and the
// pieces go nowhere: each is counted instead, so that the listing shows
// exactly the names and sizes that the same command would write. A piece
// that the system would refuse, as far as can be told without writing
// (its folder missing or read-only, its name too long), is refused here.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "FileSystem.h"
#include "IndexTable.h"
#include "TextList.h"

namespace quillan::cli {

class DryRunFileSystem final : public FileSystem {
public:
    struct Piece {
        std::wstring name;
        std::uint64_t size = 0;
    };

    explicit DryRunFileSystem(FileSystem& system) : m_system(system) {}

    // The pieces that would have been written, in order.
    std::size_t PieceCount() const { return m_sizes.size(); }
    Piece PieceAt(std::size_t index) const;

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
    std::uint64_t& SizeOf(NativeFile file) {
        return m_sizes[static_cast<std::size_t>(kNoFile - 1 - file)];
    }
    NativeFile Add(const std::wstring& name, std::uint32_t hash);
    // The first piece given `name`, of the hash `hash`, if any.
    std::optional<std::uint32_t> FirstPieceNamed(const std::wstring& name,
                                                 std::uint32_t hash) const;
    // Whether the system would refuse to create `path`; the reason is then
    // the last open failure.
    bool Refuses(const std::wstring& path);

    FileSystem& m_system;
    // Each piece's name, in UTF-8, with its size and the hash of its name: a
    // split may make hundreds of thousands.
    TextList m_names;
    std::deque<std::uint64_t> m_sizes;
    std::deque<std::uint32_t> m_nameHashes;
    // The first piece given each name, found by the name's hash, the names
    // compared only where hashes are the same: a name given twice leads to
    // the same file, as it would on disk.
    IndexTable m_firstPieceNamed;
    bool m_refusedHere = false;  // the last open failure is this layer's own
};

}  // namespace quillan::cli
