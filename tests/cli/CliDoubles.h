// Stand-ins for the command's surroundings: text sinks that record what they
// are given, in one transcript when they share a terminal, and clocks that
// tests move by hand.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ProgressDisplay.h"
#include "TempFolder.h"

namespace quillan::cli::testing {

// Writes `lines` lines of 62 letters and digits, each ending in CR LF.
inline void WriteTextFile(const std::filesystem::path& path, int lines) {
    quillan::testing::WriteBytes(
        path, quillan::testing::RepeatLines(
                  "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", "\r\n", lines));
}

enum class Channel { Out, Err };

struct Entry {
    Channel channel;
    std::wstring text;
};

// What reached the sinks, in the order it arrived.
using Transcript = std::vector<Entry>;

class RecordingSink final : public TextSink {
public:
    explicit RecordingSink(bool terminal, Channel channel = Channel::Err,
                           std::shared_ptr<Transcript> transcript = nullptr)
        : m_terminal(terminal),
          m_channel(channel),
          m_transcript(transcript ? std::move(transcript) : std::make_shared<Transcript>()) {}

    void Write(const std::wstring& text) override { m_transcript->push_back({m_channel, text}); }
    bool IsTerminal() const override { return m_terminal; }

    // The texts of this sink's channel.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const Entry& entry : *m_transcript) {
            if (entry.channel == m_channel) texts.push_back(entry.text);
        }
        return texts;
    }
    std::wstring AllText() const {
        std::wstring all;
        for (const std::wstring& text : Texts()) all += text;
        return all;
    }

private:
    bool m_terminal;
    Channel m_channel;
    std::shared_ptr<Transcript> m_transcript;
};

// Standing still until the test sets it.
class ManualClock final : public Clock {
public:
    void Set(std::chrono::milliseconds sinceStart) { m_now = Start() + sinceStart; }
    std::chrono::steady_clock::time_point Now() const override { return m_now; }

private:
    static std::chrono::steady_clock::time_point Start() { return {}; }
    std::chrono::steady_clock::time_point m_now = Start();
};

// Moves on by a fixed step every time it is read.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::chrono::milliseconds step) : m_step(step) {}
    std::chrono::steady_clock::time_point Now() const override { return m_now += m_step; }

private:
    std::chrono::milliseconds m_step;
    mutable std::chrono::steady_clock::time_point m_now{};
};

// A command run on a book in a folder of its own, its pieces going to
// another, with what it wrote to each channel recorded.
class BookCommandTest : public ::testing::Test {
protected:
    int Run(const std::vector<std::wstring>& arguments) {
        m_out = RecordingSink{false, Channel::Out};
        m_err = RecordingSink{false, Channel::Err};
        return RunCommand(arguments, m_out, m_err);
    }

    quillan::testing::TempFolder m_books;
    quillan::testing::TempFolder m_pieces;
    std::wstring m_source = m_books.Child(L"Story.txt");
    RecordingSink m_out{false, Channel::Out};
    RecordingSink m_err{false, Channel::Err};
};

}  // namespace quillan::cli::testing
