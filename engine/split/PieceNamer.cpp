#include "PieceNamer.h"

namespace quillan {

PieceNamer::PieceNamer(const PieceJob& job, std::wstring_view extension)
    : m_strOutput(job.request.m_strOutputDir),
      m_strStem(SourceStem(job.request.m_strSourcePath)),
      m_extension(extension),
      m_observer(job.observer) {}

std::wstring PieceNamer::NameOf(std::uint32_t index, const std::optional<PieceLabel>& label) {
    const auto number = static_cast<std::int32_t>(index);
    if (label && label->title) return TitledName(number, *label->title);
    return PieceName(m_strOutput, m_strStem, number, L"", m_extension);
}

// A name that fits the file system rather than one refused for its length:
// the title is what the name can spare, then the stem.
std::wstring PieceNamer::TitledName(std::int32_t index, const NameTitle& title) {
    if (auto name =
            FittedPieceName(m_strOutput, m_strStem, index, title, m_nameLimit, m_extension)) {
        return *std::move(name);
    }
    std::wstring name = PieceName(m_strOutput, L"", index, L"", m_extension);
    if (m_observer && !m_saidNamedByIndex) {
        m_saidNamedByIndex = true;
        m_observer->OnEvent(events::NamedByNumber{name.substr(FolderOf(name).size())});
    }
    return name;
}

}  // namespace quillan
