#include "EpubArchive.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FileError.h"
#include "SplitRun.h"
#include "TemporaryFile.h"
#include "WideText.h"
#include "ZipWriter.h"

namespace quillan {

namespace {

// The C library's code of the last failed call: the system's own on POSIX,
// the runtime's on Windows.
std::error_code LastCError() {
#ifdef _WIN32
    return std::error_code(errno, std::generic_category());
#else
    return std::error_code(errno, std::system_category());
#endif
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Asks whether to stop before each read of an entry's bytes, so that a
// large entry ends within a block of its reading.
void StopIfAsked(const std::function<bool()>& stop) {
    if (stop && stop()) throw SplitStopped{};
}

// An entry's bytes held in memory.
class TextSource final : public ZipEntrySource {
public:
    TextSource(std::string_view text, const std::function<bool()>& stop)
        : m_text(text), m_stop(stop) {}

    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        StopIfAsked(m_stop);
        const std::string_view part = m_text.substr(m_at, capacity);
        part.copy(reinterpret_cast<char*>(buffer), part.size());
        m_at += part.size();
        return part.size();
    }
    void Rewind() override { m_at = 0; }

private:
    std::string_view m_text;
    const std::function<bool()>& m_stop;
    std::size_t m_at = 0;
};

}  // namespace

// Parts of files read one after the other through one open file, kept open
// from one part to the next while they are parts of the same file: the
// pages of a book, all parts of its spill, open it once, and one after the
// other they are read without a seek.
class EpubArchive::FileParts final : public ZipEntrySource {
public:
    explicit FileParts(const std::function<bool()>& stop) : m_stop(stop) {}

    // The part read next: `length` bytes of `path` from `offset` on.
    void Select(const std::wstring& path, std::uint64_t offset, std::uint64_t length) {
        if (m_path != path) {
            m_file.reset();
            m_path = path;
        }
        m_offset = offset;
        m_length = length;
        m_read = 0;
    }

    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        StopIfAsked(m_stop);
        if (!m_file) Open();
        if (m_at != m_offset + m_read) SeekTo(m_offset + m_read);
        const std::uint64_t left = m_length - m_read;
        const std::size_t wanted = left < capacity ? static_cast<std::size_t>(left) : capacity;
        const std::size_t read = std::fread(buffer, 1, wanted, m_file.get());
        if (read < wanted && std::ferror(m_file.get())) Fail();
        m_read += read;
        m_at += read;
        return read;
    }
    void Rewind() override { m_read = 0; }

private:
    void Open() {
#ifdef _WIN32
        m_file.reset(_wfopen(m_path.c_str(), L"rb"));
#else
        m_file.reset(std::fopen(Utf8FromWide(m_path).c_str(), "rb"));
#endif
        if (!m_file) Fail();
        // Reads of many small pages are served from one buffer.
        std::setvbuf(m_file.get(), nullptr, _IOFBF, kBufferBytes);
        m_at = 0;
    }
    void SeekTo(std::uint64_t at) {
#ifdef _WIN32
        const bool moved = _fseeki64(m_file.get(), static_cast<long long>(at), SEEK_SET) == 0;
#else
        const bool moved = fseeko(m_file.get(), static_cast<off_t>(at), SEEK_SET) == 0;
#endif
        if (!moved) Fail();
        m_at = at;
    }
    [[noreturn]] void Fail() const {
        throw FileError(FileErrorCause::Unspecified, LastCError(), m_path);
    }

    static constexpr std::size_t kBufferBytes = 64 << 10;
    const std::function<bool()>& m_stop;
    std::wstring m_path;
    OpenFile m_file;
    std::uint64_t m_at = 0;  // where the file is read next
    std::uint64_t m_offset = 0;
    std::uint64_t m_length = 0;  // kToFileEnd: to the file's end
    std::uint64_t m_read = 0;    // of the part
};

struct EpubArchive::Streamed {
    Streamed(const std::wstring& path, std::function<bool()> stopAsked)
        : writer(path), stop(std::move(stopAsked)), parts(stop) {}

    ZipWriter writer;
    const std::function<bool()> stop;
    FileParts parts;
};

std::size_t EpubArchive::KeptName(std::string_view name) {
    const std::size_t at = m_names.size();
    m_names += name;
    m_names += '\0';
    return at;
}

EpubArchive::EpubArchive() = default;

EpubArchive::EpubArchive(const std::wstring& path, std::function<bool()> stop)
    : m_writer(std::make_unique<Streamed>(path, std::move(stop))), m_strPath(path) {}

EpubArchive::~EpubArchive() {
    Discard();
}

EpubArchive::EpubArchive(EpubArchive&&) noexcept = default;

void EpubArchive::Discard() noexcept {
    if (!m_writer) return;
    m_writer->writer.Abandon();
    m_writer.reset();
    std::error_code ignored;
    std::filesystem::remove(NativePath(m_strPath), ignored);
}

void EpubArchive::Close() {
    if (!m_writer) return;
    try {
        m_writer->writer.Finish();
    } catch (...) {
        Discard();
        throw;
    }
    m_writer.reset();
}

void EpubArchive::WriteEntry(ZipWriter& writer, const Entry& entry, std::string_view name,
                             const std::string* text, const std::wstring* path, FileParts& parts,
                             const std::function<bool()>& stop) {
    if (text) {
        TextSource source(*text, stop);
        writer.Add(name, entry.compress ? ZipMethod::Deflated : ZipMethod::Stored, source);
        return;
    }
    parts.Select(*path, entry.offset, entry.packed ? entry.facts.packed : entry.length);
    if (entry.packed) {
        writer.AddPacked(name, entry.facts, parts);
    } else {
        writer.Add(name, entry.compress ? ZipMethod::Deflated : ZipMethod::Stored, parts);
    }
}

void EpubArchive::WriteNow(const Entry& entry, std::string_view name, const std::string* text,
                           const std::wstring* path) {
    try {
        WriteEntry(m_writer->writer, entry, name, text, path, m_writer->parts, m_writer->stop);
    } catch (...) {
        Discard();
        throw;
    }
}

void EpubArchive::AddText(std::string_view name, std::string bytes, bool compress) {
    if (m_writer)
        return WriteNow({0, nullptr, nullptr, 0, 0, compress, false, {}}, name, &bytes, nullptr);
    m_texts.push_back(std::move(bytes));
    m_entries.push_back({KeptName(name), &m_texts.back(), nullptr, 0, 0, compress, false, {}});
}

void EpubArchive::AddFilePart(std::string_view name, std::wstring path, std::uint64_t offset,
                              std::uint64_t length, bool compress) {
    if (m_writer) {
        return WriteNow({0, nullptr, nullptr, offset, length, compress, false, {}}, name, nullptr,
                        &path);
    }
    // The pages of a book are parts of one file.
    if (m_paths.empty() || m_paths.back() != path) m_paths.push_back(std::move(path));
    m_entries.push_back(
        {KeptName(name), nullptr, &m_paths.back(), offset, length, compress, false, {}});
}

PackedFacts EpubArchive::ReadPackedFacts(const std::wstring& path, std::uint64_t offset) {
    std::uint8_t bytes[kPackedFactsBytes];
    // An archive gathered until Write reads them through a file of its own.
    const std::function<bool()> never;
    FileParts own(never);
    try {
        FileParts& parts = m_writer ? m_writer->parts : own;
        parts.Select(path, offset, kPackedFactsBytes);
        std::size_t read = 0;
        for (std::size_t got = 1; got > 0 && read < sizeof bytes; read += got) {
            got = parts.Read(bytes + read, sizeof bytes - read);
        }
        if (read < sizeof bytes) {
            throw FileError(FileErrorCause::Unspecified, std::make_error_code(std::errc::io_error),
                            path);
        }
    } catch (...) {
        Discard();
        throw;
    }
    return PackedFactsFrom(bytes);
}

void EpubArchive::AddPackedPart(std::string_view name, std::wstring path, std::uint64_t offset,
                                const PackedFacts& facts) {
    const Entry entry{0, nullptr, nullptr, offset, facts.packed, true, true, facts};
    if (m_writer) return WriteNow(entry, name, nullptr, &path);
    if (m_paths.empty() || m_paths.back() != path) m_paths.push_back(std::move(path));
    m_entries.push_back(entry);
    m_entries.back().nameAt = KeptName(name);
    m_entries.back().path = &m_paths.back();
}

void EpubArchive::WriteEntries(ZipWriter& writer, const std::function<bool()>& stop) const {
    FileParts parts(stop);
    for (const Entry& entry : m_entries) {
        WriteEntry(writer, entry, std::string_view(m_names.c_str() + entry.nameAt), entry.text,
                   entry.path, parts, stop);
    }
}

void EpubArchive::Write(const std::wstring& path, const std::function<bool()>& stop) const {
    ZipWriter writer(path);  // a file that cannot be opened is left as it was
    try {
        WriteEntries(writer, stop);
        writer.Finish();
    } catch (...) {
        writer.Abandon();
        std::error_code ignored;
        std::filesystem::remove(NativePath(path), ignored);
        throw;
    }
}

}  // namespace quillan
