#include "EpubArchive.h"

#include <zip.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "FileError.h"
#include "SplitRun.h"
#include "WideText.h"

namespace quillan {

namespace {

// libzip writes an entry's time as the local time of a time_t: the start
// of 1980 in this system's own zone is 1980-01-01 00:00 in any zone.
std::time_t EntryTime() {
    std::tm start{};
    start.tm_year = 80;
    start.tm_mday = 1;
    start.tm_isdst = -1;
    return std::mktime(&start);
}

// A regular file, readable by all and written by its owner, as Unix has it.
constexpr zip_uint32_t kEntryAttributes = 0100644u << 16;
constexpr int kDeflateLevel = 6;  // as gzip's default: libzip's own is 9

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using OpenArchive = std::unique_ptr<zip_t, ArchiveCloser>;

[[noreturn]] void Fail(const std::wstring& path, const zip_error_t* error) {
    if (zip_error_code_zip(error) == ZIP_ER_CANCELLED) throw SplitStopped{};
    const int system = zip_error_code_system(error);
    const bool errnoCode = zip_error_system_type(error) == ZIP_ET_SYS;
    const FileErrorCause cause =
        errnoCode && system == ENOSPC ? FileErrorCause::DiskFull : FileErrorCause::Unspecified;
    throw FileError(cause, errnoCode ? system : 0, path);
}

OpenArchive Create(const std::wstring& path) {
    zip_error_t error;
    zip_error_init(&error);
#ifdef _WIN32
    zip_source_t* file = zip_source_win32w_create(path.c_str(), 0, -1, &error);
    zip_t* archive = file ? zip_open_from_source(file, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (file && !archive) zip_source_free(file);
#else
    int code = 0;
    zip_t* archive = zip_open(Utf8FromWide(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) zip_error_init_with_code(&error, code);
#endif
    if (!archive) Fail(path, &error);
    zip_error_fini(&error);
    return OpenArchive(archive);
}

zip_int64_t Length(std::uint64_t length) {
    return length == kToFileEnd ? -1 : static_cast<zip_int64_t>(length);
}

zip_source_t* FileSource(const std::wstring& path, std::uint64_t offset, std::uint64_t length,
                         zip_error_t* error) {
#ifdef _WIN32
    return zip_source_win32w_create(path.c_str(), offset, Length(length), error);
#else
    return zip_source_file_create(Utf8FromWide(path).c_str(), offset, Length(length), error);
#endif
}

int Cancelled(zip_t*, void* stop) {
    return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0;
}

}  // namespace

// A part of a file of known length that libzip reads as an entry, and
// frees with it: the file is opened only while the entry is written, so
// that a book of many pages holds no more than this for each, and every
// read asks whether to stop, which libzip itself asks only between entries
// and as a compressed entry's output grows, rarely for text that
// compresses well.
class EpubArchive::PartReader {
public:
    PartReader(const Entry& entry, StopAsked& stop) : m_entry(entry), m_stop(stop) {
        zip_error_init(&m_error);
    }
    ~PartReader() {
        Release();
        zip_error_fini(&m_error);
    }
    PartReader(const PartReader&) = delete;
    PartReader& operator=(const PartReader&) = delete;

    static zip_int64_t Call(void* state, void* data, zip_uint64_t length,
                            zip_source_cmd_t command) {
        return static_cast<PartReader*>(state)->Do(data, length, command);
    }

private:
    zip_int64_t Do(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                m_file = FileSource(*m_entry.path, m_entry.offset, m_entry.length, &m_error);
                if (!m_file) return -1;
                if (zip_source_open(m_file) < 0) return FileFailed();
                return 0;
            case ZIP_SOURCE_READ: {
                if (m_stop.asked && m_stop.asked()) {
                    m_stop.stopped = true;
                    zip_error_set(&m_error, ZIP_ER_CANCELLED, 0);
                    return -1;
                }
                const zip_int64_t read = zip_source_read(m_file, data, length);
                return read < 0 ? FileFailed() : read;
            }
            case ZIP_SOURCE_CLOSE:
                Release();
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->valid = ZIP_STAT_SIZE;
                stat->size = m_entry.length;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&m_error, data, length);
            case ZIP_SOURCE_FREE:
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
    zip_int64_t FileFailed() {
        zip_error_set(&m_error, zip_error_code_zip(zip_source_error(m_file)),
                      zip_error_code_system(zip_source_error(m_file)));
        Release();
        return -1;
    }
    void Release() {
        if (!m_file) return;
        zip_source_close(m_file);
        zip_source_free(m_file);
        m_file = nullptr;
    }

    const Entry& m_entry;
    StopAsked& m_stop;
    zip_error_t m_error;
    zip_source_t* m_file = nullptr;  // while open
};

std::size_t EpubArchive::KeptName(std::string_view name) {
    const std::size_t at = m_names.size();
    m_names += name;
    m_names += '\0';
    return at;
}

void EpubArchive::AddText(std::string_view name, std::string bytes, bool compress) {
    m_texts.push_back(std::move(bytes));
    m_entries.push_back({KeptName(name), &m_texts.back(), nullptr, 0, 0, compress});
}

void EpubArchive::AddFilePart(std::string_view name, std::wstring path, std::uint64_t offset,
                              std::uint64_t length, bool compress) {
    // The pages of a book are parts of one file.
    if (m_paths.empty() || m_paths.back() != path) m_paths.push_back(std::move(path));
    m_entries.push_back({KeptName(name), nullptr, &m_paths.back(), offset, length, compress});
}

zip_source_t* EpubArchive::SourceOf(zip_t* zip, const Entry& entry, StopAsked& stop) {
    if (entry.text) return zip_source_buffer(zip, entry.text->data(), entry.text->size(), 0);
    if (entry.length == kToFileEnd) {
        zip_error_t* error = zip_get_error(zip);
        return FileSource(*entry.path, entry.offset, entry.length, error);
    }
    auto reader = std::make_unique<PartReader>(entry, stop);
    zip_source_t* source = zip_source_function(zip, PartReader::Call, reader.get());
    if (source) static_cast<void>(reader.release());  // libzip's now
    return source;
}

void EpubArchive::Write(const std::wstring& path, const std::function<bool()>& stop) const {
    OpenArchive archive = Create(path);
    zip_t* const zip = archive.get();
    const std::time_t time = EntryTime();
    StopAsked stopAsked{stop};
    for (const Entry& entry : m_entries) {
        zip_source_t* source = SourceOf(zip, entry, stopAsked);
        if (!source) Fail(path, zip_get_error(zip));
        const zip_int64_t index =
            zip_file_add(zip, m_names.c_str() + entry.nameAt, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            Fail(path, zip_get_error(zip));
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(zip, at, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     entry.compress ? kDeflateLevel : 0) != 0 ||
            zip_file_set_mtime(zip, at, time, 0) != 0 ||
            zip_file_set_external_attributes(zip, at, 0, ZIP_OPSYS_UNIX, kEntryAttributes) != 0) {
            Fail(path, zip_get_error(zip));
        }
    }
    if (stop) {
        zip_register_cancel_callback_with_state(zip, Cancelled, nullptr,
                                                const_cast<std::function<bool()>*>(&stop));
    }
    if (zip_close(zip) != 0) {
        if (stopAsked.stopped) throw SplitStopped{};
        Fail(path, zip_get_error(zip));
    }
    static_cast<void>(archive.release());  // closed: nothing is left to discard
}

}  // namespace quillan
