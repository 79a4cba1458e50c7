/*
 * Opens the pieces of a split one after another and tells the observer of each. A name from the
 * namer is reserved as a file, whose identity is checked against those of the earlier pieces
 * before the stream gets it. What is kept of a piece is found by its place in the order of
 * keeping, from 0. Closed reports the piece OpenNext opened last, so it is called once after each
 * success.
 */
#include "PieceSeries.h"

#include <algorithm>

#include "WideText.h"

namespace quillan {

namespace {

std::uint32_t HashOfFile(const FileIdentity& identity) {
    std::uint64_t hash = identity.index * 0x9E3779B97F4A7C15u ^ identity.volume;
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9u;
    // The upper half, since the multiplication carries the lower bits up into it.
    return static_cast<std::uint32_t>(hash >> 32);
}

}  // namespace

bool PieceFiles::Open(TextWriteStream& stream, const std::wstring& name) {
    std::optional<ReservedFile> reserved = ReservedFile::Reserve(m_system, name);
    if (!reserved) return NotCreated(name);
    const FileIdentity& identity = reserved->Identity();
    const std::uint32_t hash = HashOfFile(identity);
    const auto hashOf = [this](std::uint32_t piece) { return HashOf(piece); };
    // Different names can lead to one file, as where case is ignored, so identity decides, not the
    // name.
    const std::optional<std::uint32_t> earlier = m_pieces.Find(
        hash, hashOf, [&](std::uint32_t piece) { return IdentityOf(piece) == identity; });
    if (earlier) {
        Tell(m_observer, events::PieceIsEarlierPiece{name, NameOf(*earlier)});
        return false;
    }
    // Taken before Keep lengthens the list, or it would be one too high.
    const auto piece = static_cast<std::uint32_t>(m_fileIndices.size());
    Keep(identity, name);
    m_pieces.Add(piece, hash, hashOf);
    return stream.Open(std::move(*reserved)) || NotCreated(name);
}

void PieceFiles::Keep(const FileIdentity& identity, const std::wstring& name) {
    const auto piece = static_cast<std::uint32_t>(m_fileIndices.size());
    if (piece == 0) m_nVolume = identity.volume;
    // Only pieces off the first one's volume cost an entry here.
    if (identity.volume != m_nVolume) m_otherVolumes.emplace(piece, identity.volume);
    m_fileIndices.push_back(identity.index);
    const bool afterOutput = name.starts_with(m_strOutput);
    // Piece numbers only grow, so this list stays sorted for the binary search in NameOf.
    if (!afterOutput) m_wholeNames.push_back(piece);
    // With the output text "out/", "out/Story001.txt" is kept as "Story001.txt".
    m_names.Add(Utf8FromWide(std::wstring_view(name).substr(afterOutput ? m_strOutput.size() : 0)));
}

FileIdentity PieceFiles::IdentityOf(std::uint32_t piece) const {
    const auto other = m_otherVolumes.find(piece);
    return {other == m_otherVolumes.end() ? m_nVolume : other->second, m_fileIndices[piece]};
}

std::uint32_t PieceFiles::HashOf(std::uint32_t piece) const {
    return HashOfFile(IdentityOf(piece));
}

std::wstring PieceFiles::NameOf(std::uint32_t piece) const {
    const std::wstring name = WideFromUtf8(m_names.At(piece));
    const bool whole = std::binary_search(m_wholeNames.begin(), m_wholeNames.end(), piece);
    return whole ? name : m_strOutput + name;
}

bool PieceFiles::NotCreated(const std::wstring& name) {
    Tell(m_observer,
         events::OpenFailed{events::OpenFailed::File::Piece, name, m_system.LastOpenFailure()});
    return false;
}

bool PieceSeries::OpenNext(TextWriteStream& piece, const std::optional<PieceLabel>& label) {
    const std::wstring name = m_namer.NameOf(m_nOpened, label);
    // A failure leaves the count as it was.
    if (!m_files.Open(piece, name)) return false;
    m_progress.PieceCreated();
    if (m_observer) {
        m_observer->OnEvent(events::PieceBegun{
            m_nOpened, name, label ? std::optional(label->heading) : std::nullopt});
        m_strOpenName = name;
    }
    ++m_nOpened;
    return true;
}

void PieceSeries::Closed(std::uint64_t bytes) {
    // OpenNext has already counted this piece, hence the 1 taken off.
    Tell(m_observer, events::PieceWritten{m_nOpened - 1, std::move(m_strOpenName), bytes});
}

}  // namespace quillan
