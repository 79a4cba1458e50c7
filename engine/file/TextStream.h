// Buffered byte streams in text mode over one file each. Reading turns CR LF
// into LF and ends the text at the first 0x1A byte; writing turns LF into
// CR LF. These rules are part of the piece file format.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FileError.h"
#include "FileSystem.h"
#include "SourceTransform.h"
#include "TextStage.h"
#include "TextStretch.h"

namespace quillan {

inline constexpr std::uint32_t kStreamBufferSize = 4096;

// Shows the text of a failure that a destructor cannot pass on. The default
// writes it to standard error; a program with windows puts in a message box.
using DestructorFailureReporter = void (*)(const std::wstring& message);
void SetDestructorFailureReporter(DestructorFailureReporter reporter);

// What the two streams share: opening with exclusive access, the absolute
// path for error texts, the 4096-byte buffer and closing the handle.
class TextStream {
public:
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    bool IsOpen() const { return m_file != kNoFile; }
    // The absolute path of the file, for error texts. Open makes it at once;
    // for a reserved file it is made when first asked for, so that a split
    // creating many pieces looks up the current directory for none of them.
    const std::wstring& Path() const;

protected:
    TextStream() = default;
    ~TextStream() = default;

    bool OpenFile(const std::wstring& path, OpenFor purpose);
    // Frees the buffer and closes the handle; returns the close's error code.
    std::int32_t ReleaseFile();
    // Makes the buffer (4096 bytes unless told) when first needed; false if
    // it cannot be had, in which case the stream works without one.
    bool HaveBuffer(std::uint32_t size = kStreamBufferSize);
    [[noreturn]] void Raise(FileErrorCause cause, std::int32_t osError,
                            bool sourceTooLarge = false) const;
    // Called by a destructor: closes an open stream, showing a failure instead
    // of throwing it.
    template <class Stream>
    static void CloseQuietly(Stream& stream, const char* file, int line);

    // Takes over `file`, opened through `system` by the path `path`.
    void Attach(FileSystem& system, NativeFile file, std::wstring path);

    FileSystem* m_system = nullptr;
    NativeFile m_file = kNoFile;
    std::wstring m_strGivenPath;
    mutable std::wstring m_strPath;  // made from m_strGivenPath when first asked for
    std::unique_ptr<std::uint8_t[]> m_buffer;
};

class TextReadStream : public TextStream {
public:
    TextReadStream() = default;
    ~TextReadStream();

    bool Open(const std::wstring& path);
    // Raw size of the file in bytes, before any translation.
    std::uint64_t GetLength();
    // Delivers up to n translated bytes; fewer only when the text has ended.
    std::uint32_t Read(void* buffer, std::uint32_t n);
    void Close();

    // Before the first Read: the first raw bytes of the file; the position
    // stays at the start.
    std::uint32_t PeekStart(void* buffer, std::uint32_t n);
    // Before the first Read: up to n raw bytes from `offset` on (below
    // 2^31); the position stays at the start.
    std::uint32_t PeekAt(std::uint64_t offset, void* buffer, std::uint32_t n);
    // Goes back to the start of the file, for a second pass over the text.
    void Rewind();
    // Before the first Read: deliver the bytes as stored, with no CR LF rule
    // and no end-of-text byte (for UTF-16, which text mode would corrupt).
    void DeliverRawBytes() { m_raw = true; }
    // For the split, instead of Read: the next stretch of the file as stored,
    // at most `capacity` bytes (at least 2). Text mode still decides where the
    // text ends: the stretch stops before a 0x1A byte, and it never ends
    // between the CR and the LF of a pair. Returns 0 once the text has ended.
    std::uint32_t ReadStored(void* buffer, std::uint32_t capacity);
    // Raw bytes taken from the file so far, for progress reports.
    std::uint64_t RawBytesConsumed() const { return m_nConsumed; }
    // After the mark and the encoding are read, before the first Read: the
    // file's bytes pass through `transform`, and the text-mode rules apply
    // to what it makes of them, whatever the file held.
    void ReadThrough(std::unique_ptr<SourceTransform> transform);
    // The transform the bytes pass through; nothing: they are the file's.
    SourceTransform* Transform() const {
        return m_transformed ? &m_transformed->Transform() : nullptr;
    }
    // The stage the split reads the text through (nothing: none), which
    // its owner keeps while the stream is read; Rewind restarts it.
    void ReadThrough(TextStage* stage) { m_stage = stage; }
    TextStage* Stage() const { return m_stage; }

private:
    std::uint32_t ReadFromFile(void* buffer, std::uint32_t count);
    std::uint32_t ReadRawBytes(void* buffer, std::uint32_t count);
    // Reads up to `capacity` bytes as stored into `target`, ending the text
    // at the first 0x1A (not for raw delivery).
    std::uint32_t ReadUntilEndOfText(std::uint8_t* target, std::uint32_t capacity);
    // Reads up to `capacity` raw bytes into `target` and translates them in
    // place; returns the translated count (0 once the text has ended).
    std::uint32_t FillTranslated(std::uint8_t* target, std::uint32_t capacity);
    // For a block ending in CR: whether the file's next byte is LF, which it
    // then consumes; any other byte is put back.
    bool NextByteIsLineFeed();
    std::uint32_t DeliverBuffered(std::uint8_t* target, std::uint32_t wanted);

    std::uint32_t m_nBufferStart = 0;
    std::uint32_t m_nBufferEnd = 0;
    bool m_ended = false;
    bool m_raw = false;
    std::uint64_t m_nConsumed = 0;
    std::unique_ptr<TransformedReads> m_transformed;
    TextStage* m_stage = nullptr;
};

// A file opened for writing but not yet emptied, so that the caller can tell
// which file it is before anything of it is lost (see FileSystem::Reserve).
// A TextWriteStream takes it over; until then this object owns it, and if
// it is never taken, gives it back as it was found.
class ReservedFile {
public:
    // Reserves `path` through `system`; nothing when the file cannot be had
    // (the same cases as TextWriteStream::Open).
    static std::optional<ReservedFile> Reserve(FileSystem& system, const std::wstring& path);

    ReservedFile(ReservedFile&& other) noexcept;
    ReservedFile& operator=(ReservedFile&& other) noexcept;
    ReservedFile(const ReservedFile&) = delete;
    ReservedFile& operator=(const ReservedFile&) = delete;
    ~ReservedFile();

    const FileIdentity& Identity() const { return m_identity; }

private:
    friend class TextWriteStream;
    // Closes the file, removing it if the reservation made it.
    void GiveBack();
    ReservedFile(FileSystem& system, NativeFile file, std::wstring path, bool created,
                 FileIdentity identity);

    FileSystem* m_system;
    NativeFile m_file;
    std::wstring m_strPath;  // as given
    bool m_created;
    FileIdentity m_identity;
};

class TextWriteStream : public TextStream {
public:
    TextWriteStream() = default;
    ~TextWriteStream();

    // Creates the file, or empties it once the stream holds it alone.
    bool Open(const std::wstring& path);
    // Creates the file, which must not exist yet in any form, a link included.
    bool OpenNew(const std::wstring& path);
    // Takes over a reserved file, emptying it if it holds anything; false if
    // it cannot be emptied, in which case it is closed untouched.
    bool Open(ReservedFile reserved);
    void Write(const void* buffer, std::uint32_t n);
    void Close();

    // Writes the text whose stored form is `stored`: `n` bytes of text, in
    // which every LF follows a CR in `stored`, as Write would write them
    // after the read translation, by the same rules and at the same moments,
    // but handing the stored bytes to the file as they are.
    void WriteStored(const void* stored, std::uint32_t storedCount, std::uint32_t n);
    // WriteStored and then Close, with the same bytes reaching the file and
    // the same failures raised, in fewer calls of the file layer.
    void WriteStoredAndClose(const void* stored, std::uint32_t storedCount, std::uint32_t n);

    // Before the first Write: store bytes unchanged, without adding CR.
    void StoreRawBytes() { m_raw = true; }

    // The bytes the file has taken since the stream was opened.
    std::uint64_t BytesWritten() const { return m_nHandedOver; }

private:
    // A stream just opened holds nothing and translates what it is given.
    void StartEmpty();
    // Writes `run` by the write rules, and then closes the stream when
    // `close` says so.
    void Put(TextStretch run, bool close);
    // Puts the first `text` bytes of text of `run` in the buffer.
    void AppendToBuffer(TextStretch& run, std::uint32_t text);
    // Hands the `full` bytes of the buffer and the first `text` bytes of
    // text of `run` to the file.
    void HandOverOrRaise(std::uint32_t full, TextStretch& run, std::uint32_t text);
    // Hands the `full` bytes of the buffer and all of a stored `run` to the
    // file in one call, and closes the file.
    void HandOverRestAndClose(std::uint32_t full, const TextStretch& run);
    std::int32_t HandOverTranslated(const std::uint8_t* bytes, std::uint32_t count);
    std::int32_t WriteToFile(const std::uint8_t* bytes, std::uint32_t count);
    // The error of a transfer that was to take `wanted` bytes, its bytes counted.
    std::int32_t Counted(const Transfer& put, std::uint32_t wanted);
    // Empties a full buffer and returns the count of its bytes; 0 otherwise.
    std::uint32_t TakeFullBuffer();
    // Closes the file after the buffer's last write, which gave `error`.
    void CloseAfter(std::int32_t error);
    // Raises the failure of a write.
    [[noreturn]] void RaiseWriteFailure(std::int32_t error);

    // The buffer holds up to 4096 bytes of text, kept in the form they take
    // in the file (each LF with its CR): m_nBuffered bytes of text in
    // m_nBufferBytes bytes. Two bytes spare keep room for a last CR LF.
    static constexpr std::uint32_t kBufferRoom = 2 * kStreamBufferSize + 2;
    std::uint32_t m_nBuffered = 0;
    std::uint32_t m_nBufferBytes = 0;
    bool m_raw = false;
    std::uint64_t m_nHandedOver = 0;  // bytes the file has taken
    // Room for translated bytes on their way to the file; made once per open.
    std::unique_ptr<std::uint8_t[]> m_translated;
};

}  // namespace quillan
