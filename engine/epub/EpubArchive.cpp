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

zip_source_t* FilePartSource(zip_t* archive, const std::wstring& path, std::uint64_t offset,
                             std::uint64_t length) {
#ifdef _WIN32
    return zip_source_win32w(archive, path.c_str(), offset, Length(length));
#else
    return zip_source_file(archive, Utf8FromWide(path).c_str(), offset, Length(length));
#endif
}

int Cancelled(zip_t*, void* stop) {
    return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0;
}

}  // namespace

void EpubArchive::AddText(std::string name, std::string bytes, bool compress) {
    m_texts.push_back(std::move(bytes));
    m_entries.push_back({std::move(name), &m_texts.back(), {}, 0, 0, compress});
}

void EpubArchive::AddFilePart(std::string name, std::wstring path, std::uint64_t offset,
                              std::uint64_t length, bool compress) {
    m_entries.push_back({std::move(name), nullptr, std::move(path), offset, length, compress});
}

void EpubArchive::Write(const std::wstring& path, const std::function<bool()>& stop) const {
    OpenArchive archive = Create(path);
    zip_t* const zip = archive.get();
    const std::time_t time = EntryTime();
    for (const Entry& entry : m_entries) {
        zip_source_t* source =
            entry.text ? zip_source_buffer(zip, entry.text->data(), entry.text->size(), 0)
                       : FilePartSource(zip, entry.path, entry.offset, entry.length);
        if (!source) Fail(path, zip_get_error(zip));
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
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
    if (zip_close(zip) != 0) Fail(path, zip_get_error(zip));
    archive.release();  // closed: nothing is left to discard
}

}  // namespace quillan
