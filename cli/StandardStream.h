// Standard output or standard error as a TextSink: UTF-8 bytes, or wide text
// on a Windows console, which shows Chinese correctly only that way.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "CommandLine.h"

namespace quillan::cli {

class StandardStream final : public TextSink {
public:
    // The stream stays the caller's; it is flushed after every text so that
    // texts on two streams reach a shared terminal in order.
    explicit StandardStream(std::FILE* stream) : m_stream(stream) {}

    void Write(const std::wstring& text) override;
    bool IsTerminal() const override;

    // Flushes and closes the stream; returns 0, or the system's error code of
    // the first write, flush or close of it that failed.
    int Finish();

private:
    void Remember(bool succeeded);
#ifndef _WIN32
    void WriteBytes(std::string_view bytes);
#endif

    std::FILE* m_stream;
    int m_nError = 0;
};

// Opens descriptors 0, 1 and 2 on the null device where the caller left
// them closed, so that no file the program opens takes their place (POSIX).
void OpenMissingStandardDescriptors();

}  // namespace quillan::cli
