// Opens the numbered pieces of one split, one after another: the one place
// a piece's file is opened. Each is named by its index, or by its label's
// title, and opened only on a file that no earlier piece of the split was
// written to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "FileSystem.h"
#include "PieceLabels.h"
#include "PieceName.h"
#include "SplitJob.h"
#include "TextStream.h"

namespace quillan {

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& identity) const {
        return std::hash<std::uint64_t>{}(identity.index * 31 + identity.volume);
    }
};

// Opens the pieces of one split, each only on a file that no earlier piece
// of the split was written to: with a link between two piece names, the
// later piece would otherwise wipe out the earlier one.
class PieceFiles {
public:
    explicit PieceFiles(SplitObserver* observer)
        : m_system(ActiveFileSystem()), m_observer(observer) {}

    // False when the piece cannot be had; the file is then left as it was.
    bool Open(TextWriteStream& stream, const std::wstring& name);

private:
    bool NotCreated(const std::wstring& name);

    FileSystem& m_system;
    SplitObserver* const m_observer;
    std::unordered_map<FileIdentity, std::wstring, FileIdentityHash> m_written;
};

class PieceSeries {
public:
    explicit PieceSeries(const PieceJob& job)
        : m_strOutput(job.request.m_strOutputDir),
          m_strStem(SourceStem(job.request.m_strSourcePath)),
          m_progress(job.progress),
          m_observer(job.observer),
          m_files(job.observer) {}

    // Opens the next piece, named by its label's title if it has one, else
    // by its index; false when it cannot be created.
    bool OpenNext(TextWriteStream& piece, const std::optional<PieceLabel>& label);
    std::uint32_t Opened() const { return m_nOpened; }

private:
    std::wstring TitledName(std::int32_t index, const NameTitle& title);

    const std::wstring& m_strOutput;
    const std::wstring m_strStem;
    Progress& m_progress;
    SplitObserver* const m_observer;
    PieceFiles m_files;
    std::uint32_t m_nOpened = 0;
    const NameLimit m_nameLimit = SystemNameLimit();
    bool m_saidNamedByIndex = false;
};

}  // namespace quillan
