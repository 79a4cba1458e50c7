// Stands in for the platform's file layer and fails chosen calls: the Nth
// read, write, seek or close from the moment it is armed, the read or write
// that goes past a number of bytes, or every close of the files opened for
// one purpose. Each kind of call is armed on its own. It also counts the
// calls that write.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "FileSystem.h"

namespace quillan::testing {

class FaultyFileSystem final : public FileSystem {
public:
    enum class Call { Read, Write, Seek, Close };

    // Fails the `nth` (1-based) call of `kind` from now on with `error`.
    void FailOn(Call kind, int nth, std::int32_t error = 5) { Arm(kind) = {nth, {}, 0, error}; }
    // Fails the first read or write of `kind` that would take the bytes
    // moved by that kind of call past `total`. A write moves the bytes up to
    // `total` before it fails, as a write to a full disk does.
    void FailBeyond(Call kind, std::uint64_t total, std::int32_t error = 5) {
        Arm(kind) = {0, total, 0, error};
    }
    // The failing read throws std::bad_alloc, as an allocation beneath it would.
    void RunOutOfMemoryOnFailingRead() { m_outOfMemory = true; }
    // Every close of a file opened for `purpose` fails with `error`.
    void FailClosing(OpenFor purpose, std::int32_t error = 5) {
        m_failingClose = purpose;
        m_closeError = error;
    }

    // Every file that a call asks to create new (OpenFor::Creating) is
    // refused with `error`.
    void FailCreating(std::int32_t error) { m_creatingError = error; }

    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        return m_real.AbsolutePath(path);
    }
    NativeFile Open(const std::wstring& path, OpenFor purpose) override {
        if (purpose == OpenFor::Creating && m_creatingError != 0) {
            m_lastOpenFailure = OpenFailure(SystemError(m_creatingError));
            m_refusedHere = true;
            return kNoFile;
        }
        m_refusedHere = false;
        const NativeFile file = m_real.Open(path, purpose);
        if (file != kNoFile && m_countedPath && path == *m_countedPath) {
            const std::lock_guard lock(m_failingMutex);
            m_countedFiles.insert(file);
        }
        // A file that is created is one opened for writing.
        const OpenFor kind = purpose == OpenFor::Reading ? OpenFor::Reading : OpenFor::Writing;
        if (file != kNoFile && kind == m_failingClose) MarkFailing(file);
        return file;
    }
    bool AcceptsPath(const std::wstring& path) override {
        m_refusedHere = false;
        return m_real.AcceptsPath(path);
    }
    OpenFailure LastOpenFailure() const override {
        return m_refusedHere ? m_lastOpenFailure : m_real.LastOpenFailure();
    }
    NativeFile Reserve(const std::wstring& path, bool& created, FileIdentity& identity) override {
        m_refusedHere = false;
        const NativeFile file = m_real.Reserve(path, created, identity);
        if (file != kNoFile && m_failingClose == OpenFor::Writing) MarkFailing(file);
        return file;
    }
    std::int32_t Empty(NativeFile file) override { return m_real.Empty(file); }
    void Unreserve(NativeFile file, const std::wstring& path, bool created) override {
        UnmarkFailing(file);
        m_real.Unreserve(file, path, created);
    }
    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override {
        if (Trips(Call::Read, count)) {
            if (m_outOfMemory) throw std::bad_alloc();
            return {0, Error(Call::Read)};
        }
        const Transfer got = m_real.Read(file, buffer, count);
        m_nBytesRead += got.count;
        if (m_countedPath) {
            const std::lock_guard lock(m_failingMutex);
            if (m_countedFiles.contains(file)) m_nCountedBytesRead += got.count;
        }
        return got;
    }
    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override {
        ++m_nWriteCalls;
        if (const std::optional<std::uint32_t> fits = Trips(Call::Write, count)) {
            const Transfer put = *fits > 0 ? m_real.Write(file, buffer, *fits) : Transfer{};
            return {put.count, Error(Call::Write)};
        }
        return m_real.Write(file, buffer, count);
    }
    // One call, as the platform makes it; its parts fail as two writes would.
    Transfer WriteGathered(NativeFile file, const void* first, std::uint32_t firstCount,
                           const void* second, std::uint32_t secondCount) override {
        const std::uint32_t calls = m_nWriteCalls;
        const Transfer put =
            FileSystem::WriteGathered(file, first, firstCount, second, secondCount);
        m_nWriteCalls = calls + 1;
        return put;
    }
    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override {
        if (Trips(Call::Seek, 0)) return {0, Error(Call::Seek)};
        return m_real.Seek(file, distance, origin);
    }
    std::int32_t Close(NativeFile file) override {
        if (m_countedPath) {
            const std::lock_guard lock(m_failingMutex);
            m_countedFiles.erase(file);
        }
        const std::int32_t result = m_real.Close(file);  // the handle is released either way
        if (UnmarkFailing(file)) return m_closeError;
        return Trips(Call::Close, 0) ? Error(Call::Close) : result;
    }

    // The calls that handed bytes to files so far, a gathered write once.
    std::uint32_t WriteCalls() const { return m_nWriteCalls; }
    // Bytes read from every file, sources and pieces alike.
    std::uint64_t BytesRead() const { return m_nBytesRead; }
    // Counts apart the bytes read from the file at `path`, however often it
    // is opened: a source, among the files a split reads back (an EPUB
    // book's pages).
    void CountReadsOf(const std::wstring& path) { m_countedPath = path; }
    std::uint64_t BytesReadOfCounted() const { return m_nCountedBytesRead; }

private:
    struct Fault {
        int remaining = 0;                   // calls until the Nth
        std::optional<std::uint64_t> limit;  // bytes the calls may move
        std::uint64_t moved = 0;
        std::int32_t error = 0;
    };

    Fault& Arm(Call kind) { return m_faults[static_cast<std::size_t>(kind)]; }
    std::int32_t Error(Call kind) { return Arm(kind).error; }

    // The files whose close fails are kept under a lock, for a split whose
    // calls come from more than one thread.
    void MarkFailing(NativeFile file) {
        const std::lock_guard lock(m_failingMutex);
        m_failingFiles.insert(file);
    }
    bool UnmarkFailing(NativeFile file) {
        const std::lock_guard lock(m_failingMutex);
        return m_failingFiles.erase(file) > 0;
    }

    // Reads happen on the split's reading thread, everything else counted on
    // the caller's: each kind's state is touched by one thread only.
    // For a call of `kind` moving `count` bytes: nothing when it goes
    // through, or how many of its bytes may move before it fails.
    std::optional<std::uint32_t> Trips(Call kind, std::uint32_t count) {
        Fault& fault = Arm(kind);
        if (fault.remaining > 0 && --fault.remaining == 0) return 0;
        if (!fault.limit) return std::nullopt;
        const std::uint64_t before = fault.moved;
        fault.moved += count;
        if (fault.moved <= *fault.limit) return std::nullopt;
        const auto fits = static_cast<std::uint32_t>(*fault.limit - before);
        fault.limit.reset();
        return fits;
    }

    FileSystem& m_real = PlatformFileSystem();
    std::uint32_t m_nWriteCalls = 0;
    std::uint64_t m_nBytesRead = 0;
    std::optional<std::wstring> m_countedPath;
    std::set<NativeFile> m_countedFiles;  // open, of m_countedPath; under m_failingMutex
    std::uint64_t m_nCountedBytesRead = 0;
    std::array<Fault, 4> m_faults{};
    bool m_outOfMemory = false;
    std::int32_t m_creatingError = 0;
    bool m_refusedHere = false;  // the last open failed here, not in m_real
    std::optional<OpenFor> m_failingClose;
    std::int32_t m_closeError = 0;
    std::mutex m_failingMutex;
    std::set<NativeFile> m_failingFiles;
};

}  // namespace quillan::testing
