// Standard output or standard error as a TextSink: UTF-8 bytes, or wide text
// on a Windows console, which shows Chinese correctly only that way.
#pragma once

#include <cstdio>
#include <string>

#include "CommandLine.h"

namespace quillan::cli {

class StandardStream final : public TextSink {
public:
    // The stream stays the caller's; it is flushed after every text so that
    // texts on two streams reach a shared terminal in order.
    explicit StandardStream(std::FILE* stream) : m_stream(stream) {}

    void Write(const std::wstring& text) override;
    bool IsTerminal() const override;

private:
    std::FILE* m_stream;
};

}  // namespace quillan::cli
