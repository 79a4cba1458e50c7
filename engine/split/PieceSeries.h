// Opens the numbered pieces of one split, one after another: the one place
// a piece's file is opened. Each is named by its index, or by its label's
// title (PieceNamer.h), and opened only on a file that no earlier piece of
// the split was written to.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "FileSystem.h"
#include "IndexTable.h"
#include "PieceLabels.h"
#include "PieceName.h"
#include "PieceNamer.h"
#include "SplitJob.h"
#include "TextList.h"
#include "TextStream.h"

namespace quillan {

// Opens the pieces of one split, each only on a file that no earlier piece
// of the split was written to: with a link between two piece names, the
// later piece would otherwise wipe out the earlier one.
class PieceFiles {
public:
    // `output` begins the pieces' names: it is kept once, not with each.
    PieceFiles(SplitObserver* observer, const std::wstring& output)
        : m_system(ActiveFileSystem()), m_observer(observer), m_strOutput(output) {}

    // False when the piece cannot be had; the file is then left as it was.
    bool Open(TextWriteStream& stream, const std::wstring& name);

private:
    bool NotCreated(const std::wstring& name);
    // The file the `piece`-th piece went to, its hash, and its name.
    FileIdentity IdentityOf(std::uint32_t piece) const;
    std::uint32_t HashOf(std::uint32_t piece) const;
    std::wstring NameOf(std::uint32_t piece) const;
    void Keep(const FileIdentity& identity, const std::wstring& name);

    FileSystem& m_system;
    SplitObserver* const m_observer;
    const std::wstring& m_strOutput;
    // The file each piece went to, with its name: a split may make hundreds
    // of thousands of pieces, all of them in one folder, so the volume is
    // kept once (and apart for a piece on another), and the names in UTF-8
    // after the output, which every name but a rare one begins with.
    std::deque<std::uint64_t> m_fileIndices;
    std::uint64_t m_nVolume = 0;  // of the first piece
    std::unordered_map<std::uint32_t, std::uint64_t> m_otherVolumes;
    TextList m_names;
    std::vector<std::uint32_t> m_wholeNames;  // pieces whose names do not begin with the output
    IndexTable m_pieces;                      // by their files
};

class PieceSeries {
public:
    explicit PieceSeries(const PieceJob& job)
        : m_namer(job, kTxtExtension),
          m_progress(job.progress),
          m_observer(job.observer),
          m_files(job.observer, job.request.m_strOutputDir) {}

    // Opens the next piece, named by its label's title if it has one, else
    // by its index; false when it cannot be created.
    bool OpenNext(TextWriteStream& piece, const std::optional<PieceLabel>& label);
    std::uint32_t Opened() const { return m_nOpened; }
    // The piece opened last is complete, `bytes` long, and closed.
    void Closed(std::uint64_t bytes);

private:
    PieceNamer m_namer;
    Progress& m_progress;
    SplitObserver* const m_observer;
    PieceFiles m_files;
    std::uint32_t m_nOpened = 0;
    std::wstring m_strOpenName;  // for the observer, which hears of it when it is closed
};

}  // namespace quillan
