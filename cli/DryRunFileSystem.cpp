/*
 * Rehearses a split: pieces opened for writing or reserved become entries in m_pieces with a name
 * and a running size, while reads of real files pass through to m_system. Made-up handles tell the
 * two apart, so calls on an open file test IsPiece first. Closing a piece keeps its entry;
 * Unreserve drops it.
 */
#include "DryRunFileSystem.h"

#include "OutputFolder.h"

namespace quillan::cli {

std::optional<std::wstring> DryRunFileSystem::AbsolutePath(const std::wstring& path) {
    return m_system.AbsolutePath(path);
}

bool DryRunFileSystem::AcceptsPath(const std::wstring& path) {
    m_refusedHere = false;
    return m_system.AcceptsPath(path);
}

// m_refusedHere picks whose reason to report, so AcceptsPath and opens for reading clear it before
// delegating.
OpenFailure DryRunFileSystem::LastOpenFailure() const {
    return m_refusedHere ? m_lastOpenFailure : m_system.LastOpenFailure();
}

bool DryRunFileSystem::Refuses(const std::wstring& path) {
    const std::optional<OpenFailure> why = WhyPieceCannotBeMade(path);
    m_refusedHere = why.has_value();
    if (why) m_lastOpenFailure = *why;
    return m_refusedHere;
}

NativeFile DryRunFileSystem::Add(const std::wstring& name) {
    m_pieces.push_back({name, 0});
    // Counted after the push: the first piece gets kNoFile - 1, the second kNoFile - 2.
    return kNoFile - static_cast<NativeFile>(m_pieces.size());
}

NativeFile DryRunFileSystem::Open(const std::wstring& path, OpenFor purpose) {
    if (purpose == OpenFor::Reading) {
        m_refusedHere = false;
        return m_system.Open(path, purpose);
    }
    if (Refuses(path)) return kNoFile;
    return Add(path);
}

NativeFile DryRunFileSystem::Reserve(const std::wstring& path, bool& created,
                                     FileIdentity& identity) {
    if (Refuses(path)) return kNoFile;
    // A repeated path keeps its earlier index: reserve A, B, A and the third piece shares identity
    // {0, 0} with the first. This must precede Add, while the size is still the new piece's index.
    const auto first = m_firstPieceNamed.try_emplace(path, m_pieces.size()).first;
    created = true;
    identity = {0, first->second};
    return Add(path);
}

std::int32_t DryRunFileSystem::Empty(NativeFile file) {
    if (IsPiece(file)) PieceOf(file).size = 0;
    return 0;
}

void DryRunFileSystem::Unreserve(NativeFile file, const std::wstring& path, bool created) {
    if (!IsPiece(file)) return m_system.Unreserve(file, path, created);
    const auto first = m_firstPieceNamed.find(path);
    // Forget the name only if the last piece introduced it; after A, B, A, dropping the third
    // keeps A at 0. The pop ignores the handle, so only the newest piece may be unreserved.
    if (first != m_firstPieceNamed.end() && first->second == m_pieces.size() - 1) {
        m_firstPieceNamed.erase(first);
    }
    m_pieces.pop_back();
}

Transfer DryRunFileSystem::Read(NativeFile file, void* buffer, std::uint32_t count) {
    if (IsPiece(file)) return {0, 0};
    return m_system.Read(file, buffer, count);
}

Transfer DryRunFileSystem::Write(NativeFile file, const void* buffer, std::uint32_t count) {
    if (!IsPiece(file)) return m_system.Write(file, buffer, count);
    PieceOf(file).size += count;
    return {count, 0};
}

Position DryRunFileSystem::Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) {
    if (!IsPiece(file)) return m_system.Seek(file, distance, origin);
    // The position is the size so far, whatever the distance and origin; the cast keeps its low 32
    // bits.
    return {static_cast<std::uint32_t>(PieceOf(file).size), 0};
}

std::int32_t DryRunFileSystem::Close(NativeFile file) {
    if (IsPiece(file)) return 0;
    return m_system.Close(file);
}

}  // namespace quillan::cli
