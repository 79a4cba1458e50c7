#include "EpubNames.h"

#include "FileSystem.h"
#include "PieceName.h"

namespace quillan {

std::wstring EpubBookNames::NameOf(std::uint32_t index, const PieceLabel& label) {
    const SplitRequest& request = m_job.request;
    if (request.m_epub.wholeBook) {
        return request.m_strOutputDir + SourceStem(request.m_strSourcePath) +
               std::wstring(kEpubExtension);
    }
    return m_namer.NameOf(index, label);
}

bool EpubBookNames::Reserve(const std::wstring& name) {
    FileSystem& system = ActiveFileSystem();
    // Given back as it was found: the archive is written under a name of
    // its own, then renamed.
    if (ReservedFile::Reserve(system, name)) return true;
    Tell(m_job.observer,
         events::OpenFailed{events::OpenFailed::File::Piece, name, system.LastOpenFailure()});
    return false;
}

}  // namespace quillan
