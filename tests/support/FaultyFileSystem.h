// Stands in for the platform's file layer and fails a chosen call: the Nth
// read, write, seek or close from the moment it is armed.
#pragma once

#include <cstdint>
#include <optional>

#include "FileSystem.h"

namespace quillan::testing {

class FaultyFileSystem final : public FileSystem {
public:
    enum class Call { Read, Write, Seek, Close };

    // Fails the `nth` (1-based) call of `kind` from now on with `error`.
    void FailOn(Call kind, int nth, std::int32_t error = 5) {
        m_kind = kind;
        m_remaining = nth;
        m_error = error;
    }
    // Fails the first read or write of `kind` that would take the bytes
    // moved by that kind of call past `total`.
    void FailBeyond(Call kind, std::uint64_t total, std::int32_t error = 5) {
        m_kind = kind;
        m_remaining = 0;
        m_limit = total;
        m_error = error;
    }
    // Seeks to the end report this position instead of the real one.
    void ReportEndPosition(Position position) { m_endPosition = position, m_fakeEnd = true; }
    int Calls(Call kind) const { return m_calls[static_cast<int>(kind)]; }

    std::optional<std::wstring> AbsolutePath(const std::wstring& path) override {
        return m_real.AbsolutePath(path);
    }
    NativeFile Open(const std::wstring& path, OpenFor purpose) override {
        return m_real.Open(path, purpose);
    }
    Transfer Read(NativeFile file, void* buffer, std::uint32_t count) override {
        if (Trips(Call::Read) || Exceeds(Call::Read, count)) return {0, m_error};
        return m_real.Read(file, buffer, count);
    }
    Transfer Write(NativeFile file, const void* buffer, std::uint32_t count) override {
        if (Trips(Call::Write) || Exceeds(Call::Write, count)) return {0, m_error};
        return m_real.Write(file, buffer, count);
    }
    Position Seek(NativeFile file, std::int32_t distance, SeekOrigin origin) override {
        if (Trips(Call::Seek)) return {0, m_error};
        if (m_fakeEnd && origin == SeekOrigin::End) return m_endPosition;
        return m_real.Seek(file, distance, origin);
    }
    std::int32_t Close(NativeFile file) override {
        const std::int32_t result = m_real.Close(file);  // the handle is released either way
        return Trips(Call::Close) ? m_error : result;
    }

private:
    bool Exceeds(Call kind, std::uint32_t count) {
        if (kind != m_kind || !m_limit) return false;
        m_moved += count;
        if (m_moved <= *m_limit) return false;
        m_limit.reset();
        return true;
    }
    bool Trips(Call kind) {
        ++m_calls[static_cast<int>(kind)];
        return kind == m_kind && m_remaining > 0 && --m_remaining == 0;
    }

    FileSystem& m_real = PlatformFileSystem();
    Call m_kind = Call::Read;
    int m_remaining = 0;
    std::int32_t m_error = 0;
    int m_calls[4] = {};
    std::optional<std::uint64_t> m_limit;
    std::uint64_t m_moved = 0;
    bool m_fakeEnd = false;
    Position m_endPosition;
};

}  // namespace quillan::testing
