#include "TextStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "LineEnds.h"
#include "WideText.h"

namespace quillan {

namespace {

// Translated bytes gather here before each write call, so that large writes
// reach the file in large blocks.
constexpr std::uint32_t kTranslationBlock = 256 * 1024;

void WriteToStandardError(const std::wstring& message) {
    const std::string bytes = Utf8FromWide(message) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

DestructorFailureReporter g_reporter = WriteToStandardError;

std::uint32_t LargestWholeBlocks(std::uint32_t count) {
    return count - count % kStreamBufferSize;
}

// 0 when a write moved all `wanted` bytes; the system's error code, or -1
// for a short write that gave none.
std::int32_t ErrorOf(const Transfer& put, std::uint32_t wanted) {
    if (put.error != 0) return put.error;
    return put.count == wanted ? 0 : -1;
}

}  // namespace

void SetDestructorFailureReporter(DestructorFailureReporter reporter) {
    g_reporter = reporter ? reporter : WriteToStandardError;
}

// ---- TextStream ----

bool TextStream::OpenFile(const std::wstring& path, OpenFor purpose) {
    FileSystem& system = ActiveFileSystem();
    if (!system.AcceptsPath(path)) return false;
    const NativeFile file = system.Open(path, purpose);
    if (file == kNoFile) return false;
    Attach(system, file, path);
    // Made at once, while the current directory is the one the path was
    // opened from.
    Path();
    return true;
}

void TextStream::Attach(FileSystem& system, NativeFile file, std::wstring path) {
    m_system = &system;
    m_file = file;
    m_strGivenPath = std::move(path);
    m_strPath.clear();
}

const std::wstring& TextStream::Path() const {
    if (m_strPath.empty() && m_system != nullptr && !m_strGivenPath.empty()) {
        m_strPath = m_system->AbsolutePath(m_strGivenPath).value_or(m_strGivenPath);
    }
    return m_strPath;
}

std::int32_t TextStream::ReleaseFile() {
    m_buffer.reset();
    const std::int32_t error = m_system->Close(m_file);
    m_file = kNoFile;
    return error;
}

bool TextStream::HaveBuffer(std::uint32_t size) {
    if (!m_buffer) m_buffer.reset(new (std::nothrow) std::uint8_t[size]);
    return m_buffer != nullptr;
}

void TextStream::Raise(FileErrorCause cause, std::int32_t osError, bool sourceTooLarge) const {
    throw FileError(cause, osError, Path(), sourceTooLarge);
}

template <class Stream>
void TextStream::CloseQuietly(Stream& stream, const char* file, int line) {
    if (!stream.IsOpen()) return;
    try {
        stream.Close();
    } catch (const FileError& error) {
        g_reporter(L"Exception thrown in destructor (" + WideFromUtf8(file) + L":" +
                   std::to_wstring(line) + L")\n" + error.GetText());
    }
}

// ---- TextReadStream ----

TextReadStream::~TextReadStream() {
    CloseQuietly(*this, __FILE__, __LINE__);
}

bool TextReadStream::Open(const std::wstring& path) {
    if (!OpenFile(path, OpenFor::Reading)) return false;
    m_nBufferStart = m_nBufferEnd = 0;
    m_ended = m_raw = false;
    m_nConsumed = 0;
    m_transformed.reset();
    return true;
}

std::uint64_t TextReadStream::GetLength() {
    // The file layer reports positions as unsigned 32-bit values; the stream
    // takes them as the signed 32-bit positions of the platform it follows,
    // so a length of 2^31 or more cannot be reported, and the plan's
    // arithmetic relies on that limit.
    const Position start = m_system->Seek(m_file, 0, SeekOrigin::Current);
    if (start.error != 0 || start.value > INT32_MAX)
        Raise(FileErrorCause::InvalidHandle, start.error, start.error == 0);
    const Position end = m_system->Seek(m_file, 0, SeekOrigin::End);
    if (end.error != 0) Raise(FileErrorCause::SeekFailed, end.error, end.beyondReport);
    if (end.value > INT32_MAX) Raise(FileErrorCause::InvalidHandle, 0, true);
    const Position back =
        m_system->Seek(m_file, static_cast<std::int32_t>(start.value), SeekOrigin::Begin);
    if (back.error != 0) Raise(FileErrorCause::SeekFailed, back.error);
    return end.value;
}

std::uint32_t TextReadStream::PeekStart(void* buffer, std::uint32_t n) {
    const std::uint32_t got = ReadFromFile(buffer, n);
    Rewind();
    return got;
}

std::uint32_t TextReadStream::PeekAt(std::uint64_t offset, void* buffer, std::uint32_t n) {
    const Position at =
        m_system->Seek(m_file, static_cast<std::int32_t>(offset), SeekOrigin::Begin);
    if (at.error != 0) Raise(FileErrorCause::SeekFailed, at.error);
    const std::uint32_t got = ReadFromFile(buffer, n);
    Rewind();
    return got;
}

void TextReadStream::Rewind() {
    const Position back = m_system->Seek(m_file, 0, SeekOrigin::Begin);
    if (back.error != 0) Raise(FileErrorCause::Unspecified, back.error);
    m_nBufferStart = m_nBufferEnd = 0;
    m_ended = false;
    m_nConsumed = 0;
    if (m_transformed) m_transformed->Restart();
    if (m_stage) m_stage->Restart();
}

void TextReadStream::ReadThrough(std::unique_ptr<SourceTransform> transform) {
    m_transformed = std::make_unique<TransformedReads>(std::move(transform));
    // What the transform makes is text of its own, with its own line ends.
    m_raw = false;
}

std::uint32_t TextReadStream::ReadFromFile(void* buffer, std::uint32_t count) {
    if (!m_transformed) return ReadRawBytes(buffer, count);
    return m_transformed->Read(
        static_cast<std::uint8_t*>(buffer), count,
        [this](std::uint8_t* raw, std::uint32_t wanted) { return ReadRawBytes(raw, wanted); });
}

std::uint32_t TextReadStream::ReadRawBytes(void* buffer, std::uint32_t count) {
    const Transfer got = m_system->Read(m_file, buffer, count);
    if (got.error != 0) Raise(FileErrorCause::Unspecified, got.error);
    m_nConsumed += got.count;
    return got.count;
}

bool TextReadStream::NextByteIsLineFeed() {
    std::uint8_t next = 0;
    if (m_transformed) {
        const auto readRaw = [this](std::uint8_t* raw, std::uint32_t wanted) {
            return ReadRawBytes(raw, wanted);
        };
        if (!m_transformed->Peek(next, readRaw) || next != kLineFeed) return false;
        m_transformed->Read(&next, 1, readRaw);
        return true;
    }
    const Transfer got = m_system->Read(m_file, &next, 1);
    // A CR whose next byte cannot be read stays a CR.
    if (got.error != 0 || got.count == 0) return false;
    if (next == kLineFeed) {
        ++m_nConsumed;
        return true;
    }
    const Position back = m_system->Seek(m_file, -1, SeekOrigin::Current);
    if (back.error != 0) Raise(FileErrorCause::Unspecified, back.error);
    return false;
}

std::uint32_t TextReadStream::ReadUntilEndOfText(std::uint8_t* target, std::uint32_t capacity) {
    std::uint32_t count = ReadFromFile(target, capacity);
    if (count == 0) m_ended = true;
    if (m_raw || count == 0) return count;
    if (const void* stop = std::memchr(target, kEndOfText, count)) {
        count = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(stop) - target);
        m_ended = true;
    }
    return count;
}

std::uint32_t TextReadStream::FillTranslated(std::uint8_t* target, std::uint32_t capacity) {
    std::uint32_t count = ReadUntilEndOfText(target, capacity);
    if (m_raw || count == 0) return count;
    const bool endsInCarriageReturn = target[count - 1] == kCarriageReturn;
    count = FoldLineEnds(target, count);
    if (endsInCarriageReturn && !m_ended && NextByteIsLineFeed()) target[count - 1] = kLineFeed;
    return count;
}

std::uint32_t TextReadStream::DeliverBuffered(std::uint8_t* target, std::uint32_t wanted) {
    const std::uint32_t count = std::min(wanted, m_nBufferEnd - m_nBufferStart);
    std::memcpy(target, m_buffer.get() + m_nBufferStart, count);
    m_nBufferStart += count;
    return count;
}

std::uint32_t TextReadStream::Read(void* buffer, std::uint32_t n) {
    auto* target = static_cast<std::uint8_t*>(buffer);
    std::uint32_t delivered = 0;
    if (n == 0) return 0;
    if (m_buffer) delivered = DeliverBuffered(target, n);
    while (delivered < n && !m_ended) {
        const std::uint32_t wanted = n - delivered;
        if (wanted >= kStreamBufferSize || !HaveBuffer()) {
            // Whole blocks go straight into the caller's buffer.
            const std::uint32_t block =
                wanted >= kStreamBufferSize ? LargestWholeBlocks(wanted) : wanted;
            delivered += FillTranslated(target + delivered, block);
        } else {
            m_nBufferStart = 0;
            m_nBufferEnd = FillTranslated(m_buffer.get(), kStreamBufferSize);
            delivered += DeliverBuffered(target + delivered, wanted);
        }
    }
    return delivered;
}

std::uint32_t TextReadStream::ReadStored(void* buffer, std::uint32_t capacity) {
    auto* target = static_cast<std::uint8_t*>(buffer);
    if (m_ended || capacity < 2) return 0;
    // One place is kept for the LF of a CR LF pair that the block would cut.
    std::uint32_t count = ReadUntilEndOfText(target, m_raw ? capacity : capacity - 1);
    if (m_raw || count == 0 || m_ended) return count;
    if (target[count - 1] == kCarriageReturn && NextByteIsLineFeed()) target[count++] = kLineFeed;
    return count;
}

void TextReadStream::Close() {
    const std::int32_t error = ReleaseFile();
    if (error != 0) Raise(FileErrorCause::DiskFull, error);
}

// ---- ReservedFile ----

std::optional<ReservedFile> ReservedFile::Reserve(FileSystem& system, const std::wstring& path) {
    if (!system.AcceptsPath(path)) return std::nullopt;
    bool created = false;
    FileIdentity identity;
    const NativeFile file = system.Reserve(path, created, identity);
    if (file == kNoFile) return std::nullopt;
    return ReservedFile(system, file, path, created, identity);
}

ReservedFile::ReservedFile(FileSystem& system, NativeFile file, std::wstring path, bool created,
                           FileIdentity identity)
    : m_system(&system),
      m_file(file),
      m_strPath(std::move(path)),
      m_created(created),
      m_identity(identity) {}

ReservedFile::ReservedFile(ReservedFile&& other) noexcept
    : m_system(other.m_system),
      m_file(std::exchange(other.m_file, kNoFile)),
      m_strPath(std::move(other.m_strPath)),
      m_created(other.m_created),
      m_identity(other.m_identity) {}

ReservedFile& ReservedFile::operator=(ReservedFile&& other) noexcept {
    if (this == &other) return *this;
    GiveBack();
    m_system = other.m_system;
    m_file = std::exchange(other.m_file, kNoFile);
    m_strPath = std::move(other.m_strPath);
    m_created = other.m_created;
    m_identity = other.m_identity;
    return *this;
}

ReservedFile::~ReservedFile() {
    GiveBack();
}

void ReservedFile::GiveBack() {
    if (m_file != kNoFile)
        m_system->Unreserve(std::exchange(m_file, kNoFile), m_strPath, m_created);
}

// ---- TextWriteStream ----

TextWriteStream::~TextWriteStream() {
    CloseQuietly(*this, __FILE__, __LINE__);
}

bool TextWriteStream::Open(const std::wstring& path) {
    if (!OpenFile(path, OpenFor::Writing)) return false;
    StartEmpty();
    return true;
}

bool TextWriteStream::OpenNew(const std::wstring& path) {
    if (!OpenFile(path, OpenFor::Creating)) return false;
    StartEmpty();
    return true;
}

bool TextWriteStream::Open(ReservedFile reserved) {
    if (!reserved.m_created && reserved.m_system->Empty(reserved.m_file) != 0) return false;
    Attach(*reserved.m_system, std::exchange(reserved.m_file, kNoFile),
           std::move(reserved.m_strPath));
    StartEmpty();
    return true;
}

void TextWriteStream::StartEmpty() {
    m_nBuffered = m_nBufferBytes = 0;
    m_nHandedOver = 0;
    m_raw = false;
}

std::int32_t TextWriteStream::WriteToFile(const std::uint8_t* bytes, std::uint32_t count) {
    return Counted(m_system->Write(m_file, bytes, count), count);
}

std::int32_t TextWriteStream::Counted(const Transfer& put, std::uint32_t wanted) {
    m_nHandedOver += put.count;
    return ErrorOf(put, wanted);
}

void TextWriteStream::RaiseWriteFailure(std::int32_t error) {
    Raise(FileErrorCause::Unspecified, error < 0 ? 0 : error);
}

std::int32_t TextWriteStream::HandOverTranslated(const std::uint8_t* bytes, std::uint32_t count) {
    if (!m_translated) {
        m_translated = std::make_unique_for_overwrite<std::uint8_t[]>(kTranslationBlock);
    }
    std::uint8_t* const out = m_translated.get();
    const std::uint8_t* const end = bytes + count;
    while (bytes < end) {
        const std::uint32_t filled = ExpandLineFeeds(out, kTranslationBlock, bytes, end);
        if (const std::int32_t error = WriteToFile(out, filled)) return error;
    }
    return 0;
}

// ---- text on its way to the file ----

void TextWriteStream::AppendToBuffer(TextStretch& run, std::uint32_t text) {
    const std::uint32_t bytes = run.BytesOfFirst(text);
    std::uint8_t* const to = m_buffer.get() + m_nBufferBytes;
    if (run.crLf || m_raw) {
        std::memcpy(to, run.bytes, bytes);
        m_nBufferBytes += bytes;
    } else {
        // The room left holds twice the text that fits, and two to spare: the
        // whole of it is translated in this one call.
        const std::uint8_t* from = run.bytes;
        m_nBufferBytes +=
            ExpandLineFeeds(to, kBufferRoom - m_nBufferBytes, from, run.bytes + bytes);
    }
    m_nBuffered += text;
    run.Skip(bytes, text);
}

// Text needs its CRs put in on the way; stored bytes, and a raw stream's
// bytes, go as they are, in the same call as the full buffer before them.
void TextWriteStream::HandOverOrRaise(std::uint32_t full, TextStretch& run, std::uint32_t text) {
    const std::uint32_t bytes = run.BytesOfAllBut(run.text - text);
    std::int32_t error = 0;
    if (run.crLf || m_raw) {
        if (full + bytes > 0) {
            error = Counted(m_system->WriteGathered(m_file, m_buffer.get(), full, run.bytes, bytes),
                            full + bytes);
        }
    } else {
        if (full > 0) error = WriteToFile(m_buffer.get(), full);
        if (error == 0 && bytes > 0) error = HandOverTranslated(run.bytes, bytes);
    }
    if (error != 0) RaiseWriteFailure(error);
    run.Skip(bytes, text);
}

// Where Put would hand the full buffer and the run's whole blocks to the
// file and keep the rest, which Close would then hand over, the two go in
// one call, split where Put's part ends, so that a failure is reported as
// the one of the two calls that it falls in would report it.
void TextWriteStream::HandOverRestAndClose(std::uint32_t full, const TextStretch& run) {
    const std::uint32_t whole =
        run.text >= kStreamBufferSize ? run.BytesOfAllBut(run.text % kStreamBufferSize) : 0;
    const Transfer put =
        m_system->WriteGathered(m_file, m_buffer.get(), full, run.bytes, run.count);
    const std::int32_t error = Counted(put, full + run.count);
    if (error != 0 && put.count < full + whole) RaiseWriteFailure(error);
    CloseAfter(error);
}

// The one place of the write rules. Text fills the buffer up to 4096 bytes;
// a full buffer goes to the file before anything else does, then whole
// 4096-byte blocks go straight to the file, and a rest below 4096 waits in
// the buffer until the next call or Close.
void TextWriteStream::Put(TextStretch run, bool close) {
    while (run.text > 0) {
        const bool bufferHasRoom = m_nBuffered > 0 && m_nBuffered < kStreamBufferSize;
        if (bufferHasRoom) {
            AppendToBuffer(run, std::min(run.text, kStreamBufferSize - m_nBuffered));
            continue;
        }
        const std::uint32_t full = TakeFullBuffer();
        const bool haveBuffer = HaveBuffer(kBufferRoom);
        if (close && run.crLf && haveBuffer) return HandOverRestAndClose(full, run);
        if (run.text >= kStreamBufferSize || !haveBuffer) {
            HandOverOrRaise(
                full, run, run.text >= kStreamBufferSize ? LargestWholeBlocks(run.text) : run.text);
        } else {
            HandOverOrRaise(full, run, 0);
            AppendToBuffer(run, run.text);
        }
    }
    if (close) Close();
}

std::uint32_t TextWriteStream::TakeFullBuffer() {
    if (m_nBuffered != kStreamBufferSize) return 0;
    m_nBuffered = 0;
    return std::exchange(m_nBufferBytes, 0);
}

void TextWriteStream::Write(const void* buffer, std::uint32_t n) {
    Put(TextStretch::OfText(buffer, n), false);
}

// Counting in bytes of text, the same bytes reach the file at the same
// moments as with Write of the text; the stored bytes are already in the
// form that Write would give them, so they go to the buffer and the file as
// they are.
void TextWriteStream::WriteStored(const void* stored, std::uint32_t storedCount, std::uint32_t n) {
    if (m_raw) return Write(stored, storedCount);
    Put(TextStretch::OfStored(stored, storedCount, n), false);
}

void TextWriteStream::WriteStoredAndClose(const void* stored, std::uint32_t storedCount,
                                          std::uint32_t n) {
    if (m_raw) return Put(TextStretch::OfText(stored, storedCount), true);
    Put(TextStretch::OfStored(stored, storedCount, n), true);
}

void TextWriteStream::Close() {
    std::int32_t error = 0;
    if (m_nBuffered > 0) {
        error = WriteToFile(m_buffer.get(), m_nBufferBytes);
        m_nBuffered = m_nBufferBytes = 0;
    }
    CloseAfter(error);
}

void TextWriteStream::CloseAfter(std::int32_t error) {
    m_translated.reset();
    const std::int32_t closeError = ReleaseFile();
    if (error == 0) error = closeError;
    if (error != 0) Raise(FileErrorCause::DiskFull, error < 0 ? 0 : error);
}

}  // namespace quillan
