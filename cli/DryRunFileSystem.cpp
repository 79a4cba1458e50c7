/*
 * Sorts calls by handle or purpose: reads of the source go on to m_system, while pieces exist only
 * as entries in parallel lists of names, sizes and hashes. Add appends to all three lists and
 * Unreserve takes the last entry off each, so one index means the same piece everywhere, and
 * handles are computed from it. m_refusedHere tells LastOpenFailure which layer failed last.
 */
#include "DryRunFileSystem.h"

#include <functional>

#include "OutputFolder.h"
#include "WideText.h"

namespace quillan::cli {

std::optional<std::wstring> DryRunFileSystem::AbsolutePath(const std::wstring& path) {
    return m_system.AbsolutePath(path);
}

bool DryRunFileSystem::AcceptsPath(const std::wstring& path) {
    // Cleared so that an earlier refusal by this layer does not hide a failure the system reports
    // next.
    m_refusedHere = false;
    return m_system.AcceptsPath(path);
}

OpenFailure DryRunFileSystem::LastOpenFailure() const {
    return m_refusedHere ? m_lastOpenFailure : m_system.LastOpenFailure();
}

bool DryRunFileSystem::Refuses(const std::wstring& path) {
    const std::optional<OpenFailure> why = WhyPieceCannotBeMade(path);
    m_refusedHere = why.has_value();
    if (why) m_lastOpenFailure = *why;
    return m_refusedHere;
}

namespace {

std::uint32_t HashOfName(const std::wstring& name) {
    const std::uint64_t hash = std::hash<std::wstring>{}(name);
    // Folds the upper half into the lower so that both halves of a 64-bit hash count; a 32-bit
    // hash comes out unchanged.
    return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

}  // namespace

DryRunFileSystem::Piece DryRunFileSystem::PieceAt(std::size_t index) const {
    return {WideFromUtf8(m_names.At(index)), m_sizes[index]};
}

NativeFile DryRunFileSystem::Add(const std::wstring& name, std::uint32_t hash) {
    m_names.Add(Utf8FromWide(name));
    m_sizes.push_back(0);
    m_nameHashes.push_back(hash);
    // The size is read after the push: the first piece gets kNoFile - 1 and the third kNoFile - 3,
    // which SizeOf turns back into index 2.
    return kNoFile - static_cast<NativeFile>(m_sizes.size());
}

std::optional<std::uint32_t> DryRunFileSystem::FirstPieceNamed(const std::wstring& name,
                                                               std::uint32_t hash) const {
    return m_firstPieceNamed.Find(
        hash, [this](std::uint32_t piece) { return m_nameHashes[piece]; },
        [&](std::uint32_t piece) { return WideFromUtf8(m_names.At(piece)) == name; });
}

NativeFile DryRunFileSystem::Open(const std::wstring& path, OpenFor purpose) {
    if (purpose == OpenFor::Reading) {
        m_refusedHere = false;
        return m_system.Open(path, purpose);
    }
    if (Refuses(path)) return kNoFile;
    return Add(path, HashOfName(path));
}

NativeFile DryRunFileSystem::Reserve(const std::wstring& path, bool& created,
                                     FileIdentity& identity) {
    if (Refuses(path)) return kNoFile;
    const std::uint32_t hash = HashOfName(path);
    const auto piece = static_cast<std::uint32_t>(m_sizes.size());
    // Looked up before Add, so that only earlier pieces are found. Reserving a, b and then a again
    // gives identities ending in 0, 1 and 0, and the third piece is not indexed.
    const std::optional<std::uint32_t> first = FirstPieceNamed(path, hash);
    const NativeFile file = Add(path, hash);
    if (!first) {
        m_firstPieceNamed.Add(piece, hash,
                              [this](std::uint32_t each) { return m_nameHashes[each]; });
    }
    created = true;
    identity = {0, first.value_or(piece)};
    return file;
}

std::int32_t DryRunFileSystem::Empty(NativeFile file) {
    if (IsPiece(file)) SizeOf(file) = 0;
    return 0;
}

void DryRunFileSystem::Unreserve(NativeFile file, const std::wstring& path, bool created) {
    if (!IsPiece(file)) return m_system.Unreserve(file, path, created);
    // The newest piece is removed whatever piece handle is given, so reservations have to be
    // undone in reverse order.
    const auto last = static_cast<std::uint32_t>(m_sizes.size() - 1);
    const std::uint32_t hash = m_nameHashes.back();
    // Done before the lists shrink, since the lookup reads them. A piece that repeats an earlier
    // name has no index entry to remove.
    if (FirstPieceNamed(path, hash) == last) {
        m_firstPieceNamed.Remove(last, hash,
                                 [this](std::uint32_t piece) { return m_nameHashes[piece]; });
    }
    m_names.RemoveLast();
    m_sizes.pop_back();
    m_nameHashes.pop_back();
}

Transfer DryRunFileSystem::Read(NativeFile file, void* buffer, std::uint32_t count) {
    if (IsPiece(file)) return {0, 0};
    return m_system.Read(file, buffer, count);
}

Transfer DryRunFileSystem::Write(NativeFile file, const void* buffer, std::uint32_t count) {
    if (!IsPiece(file)) return m_system.Write(file, buffer, count);
    SizeOf(file) += count;
    return {count, 0};
}

Position DryRunFileSystem::Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) {
    if (!IsPiece(file)) return m_system.Seek(file, distance, origin);
    // Distance and origin have no effect: writes only append, so the position is the size so far.
    return {static_cast<std::uint32_t>(SizeOf(file)), 0};
}

std::int32_t DryRunFileSystem::Close(NativeFile file) {
    if (IsPiece(file)) return 0;
    return m_system.Close(file);
}

}  // namespace quillan::cli
