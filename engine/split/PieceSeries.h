// Opens the numbered pieces of one split, one after another: the one place
// a piece's file is opened. Each is named by its index, or by its label's
// title (PieceNamer.h), and opened only on a file that no earlier piece of
// the split was written to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "FileSystem.h"
#include "PieceLabels.h"
#include "PieceName.h"
#include "PieceNamer.h"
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
    // `output` begins the pieces' names: it is kept once, not with each.
    PieceFiles(SplitObserver* observer, const std::wstring& output)
        : m_system(ActiveFileSystem()), m_observer(observer), m_strOutput(output) {}

    // False when the piece cannot be had; the file is then left as it was.
    bool Open(TextWriteStream& stream, const std::wstring& name);

private:
    // Where a piece's name lies in m_names.
    struct NameSpan {
        std::uint64_t offset;
        std::uint32_t length;
        bool afterOutput;  // the name without the output's path before it
    };

    bool NotCreated(const std::wstring& name);
    std::wstring NameOf(const NameSpan& span) const;

    FileSystem& m_system;
    SplitObserver* const m_observer;
    const std::wstring& m_strOutput;
    // The file each piece went to, with its name: a split may make hundreds
    // of thousands of pieces, so the names are kept in UTF-8, one after
    // another.
    std::unordered_map<FileIdentity, NameSpan, FileIdentityHash> m_written;
    std::string m_names;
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
