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

// An entry's bytes in a part of a file, opened only while the entry is
// written, so that a book of many pages holds no file for each.
class FilePartSource final : public ZipEntrySource {
public:
    FilePartSource(const std::wstring& path, std::uint64_t offset, std::uint64_t length,
                   const std::function<bool()>& stop)
        : m_path(path), m_offset(offset), m_length(length), m_stop(stop) {}

    std::size_t Read(std::uint8_t* buffer, std::size_t capacity) override {
        StopIfAsked(m_stop);
        if (!m_file) Open();
        const std::uint64_t left = m_length - m_read;
        const std::size_t wanted = left < capacity ? static_cast<std::size_t>(left) : capacity;
        const std::size_t read = std::fread(buffer, 1, wanted, m_file.get());
        if (read < wanted && std::ferror(m_file.get())) Fail();
        m_read += read;
        return read;
    }
    void Rewind() override {
        m_file.reset();
        m_read = 0;
    }

private:
    void Open() {
#ifdef _WIN32
        m_file.reset(_wfopen(m_path.c_str(), L"rb"));
        if (m_file && _fseeki64(m_file.get(), static_cast<long long>(m_offset), SEEK_SET) != 0)
            Fail();
#else
        m_file.reset(std::fopen(Utf8FromWide(m_path).c_str(), "rb"));
        if (m_file && fseeko(m_file.get(), static_cast<off_t>(m_offset), SEEK_SET) != 0) Fail();
#endif
        if (!m_file) Fail();
    }
    [[noreturn]] void Fail() const {
        throw FileError(FileErrorCause::Unspecified, LastCError(), m_path);
    }

    const std::wstring& m_path;
    const std::uint64_t m_offset;
    const std::uint64_t m_length;  // kToFileEnd: to the file's end
    const std::function<bool()>& m_stop;
    OpenFile m_file;  // while read
    std::uint64_t m_read = 0;
};

}  // namespace

std::size_t EpubArchive::KeptName(std::string_view name) {
    const std::size_t at = m_names.size();
    m_names += name;
    m_names += '\0';
    return at;
}

EpubArchive::EpubArchive() = default;

EpubArchive::EpubArchive(const std::wstring& path, std::function<bool()> stop)
    : m_writer(std::make_unique<ZipWriter>(path)), m_strPath(path), m_stop(std::move(stop)) {}

EpubArchive::~EpubArchive() {
    Discard();
}

EpubArchive::EpubArchive(EpubArchive&&) noexcept = default;

void EpubArchive::Discard() noexcept {
    if (!m_writer) return;
    m_writer->Abandon();
    m_writer.reset();
    std::error_code ignored;
    std::filesystem::remove(NativePath(m_strPath), ignored);
}

void EpubArchive::Close() {
    if (!m_writer) return;
    try {
        m_writer->Finish();
    } catch (...) {
        Discard();
        throw;
    }
    m_writer.reset();
}

void EpubArchive::WriteNow(const Entry& entry, std::string_view name, const std::string* text,
                           const std::wstring* path) {
    const ZipMethod method = entry.compress ? ZipMethod::Deflated : ZipMethod::Stored;
    try {
        if (text) {
            TextSource source(*text, m_stop);
            m_writer->Add(name, method, source);
        } else {
            FilePartSource source(*path, entry.offset, entry.length, m_stop);
            m_writer->Add(name, method, source);
        }
    } catch (...) {
        Discard();
        throw;
    }
}

void EpubArchive::AddText(std::string_view name, std::string bytes, bool compress) {
    if (m_writer) return WriteNow({0, nullptr, nullptr, 0, 0, compress}, name, &bytes, nullptr);
    m_texts.push_back(std::move(bytes));
    m_entries.push_back({KeptName(name), &m_texts.back(), nullptr, 0, 0, compress});
}

void EpubArchive::AddFilePart(std::string_view name, std::wstring path, std::uint64_t offset,
                              std::uint64_t length, bool compress) {
    if (m_writer) {
        return WriteNow({0, nullptr, nullptr, offset, length, compress}, name, nullptr, &path);
    }
    // The pages of a book are parts of one file.
    if (m_paths.empty() || m_paths.back() != path) m_paths.push_back(std::move(path));
    m_entries.push_back({KeptName(name), nullptr, &m_paths.back(), offset, length, compress});
}

void EpubArchive::WriteEntries(ZipWriter& writer, const std::function<bool()>& stop) const {
    for (const Entry& entry : m_entries) {
        const std::string_view name(m_names.c_str() + entry.nameAt);
        const ZipMethod method = entry.compress ? ZipMethod::Deflated : ZipMethod::Stored;
        if (entry.text) {
            TextSource source(*entry.text, stop);
            writer.Add(name, method, source);
        } else {
            FilePartSource source(*entry.path, entry.offset, entry.length, stop);
            writer.Add(name, method, source);
        }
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
