#include "PieceSeries.h"

#include "WideText.h"

namespace quillan {

bool PieceFiles::Open(TextWriteStream& stream, const std::wstring& name) {
    std::optional<ReservedFile> reserved = ReservedFile::Reserve(m_system, name);
    if (!reserved) return NotCreated(name);
    const auto [earlier, isNew] = m_written.try_emplace(reserved->Identity(), NameSpan{});
    if (!isNew) {
        Tell(m_observer, events::PieceIsEarlierPiece{name, NameOf(earlier->second)});
        return false;
    }
    const bool afterOutput = name.starts_with(m_strOutput);
    const std::string utf8 =
        Utf8FromWide(std::wstring_view(name).substr(afterOutput ? m_strOutput.size() : 0));
    earlier->second = {m_names.size(), static_cast<std::uint32_t>(utf8.size()), afterOutput};
    m_names += utf8;
    return stream.Open(std::move(*reserved)) || NotCreated(name);
}

std::wstring PieceFiles::NameOf(const NameSpan& span) const {
    const std::wstring name =
        WideFromUtf8(std::string_view(m_names).substr(span.offset, span.length));
    return span.afterOutput ? m_strOutput + name : name;
}

bool PieceFiles::NotCreated(const std::wstring& name) {
    Tell(m_observer,
         events::OpenFailed{events::OpenFailed::File::Piece, name, m_system.LastOpenFailure()});
    return false;
}

bool PieceSeries::OpenNext(TextWriteStream& piece, const std::optional<PieceLabel>& label) {
    const std::wstring name = m_namer.NameOf(m_nOpened, label);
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
    Tell(m_observer, events::PieceWritten{m_nOpened - 1, std::move(m_strOpenName), bytes});
}

}  // namespace quillan
