// quillan.exe on Windows, its piece names going into a pipe whose reader
// goes away after the first line (quillan.exe --verbose ... | head -1): the
// split stops as SIGPIPE stops it on Linux, leaving the complete pieces and
// the one being written, and the process ends as with a broken pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace quillan::cli {
namespace {

using quillan::testing::TempFolder;

constexpr std::size_t kPieceBytes = 1024;
constexpr std::size_t kBookBytes = 4 * 1024 * 1024;
constexpr DWORD kPipeBrokenStatus = 0xC000014B;

// Owns a handle of the system.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE* Out() { return &m_handle; }
    HANDLE Get() const { return m_handle; }
    void Close() {
        if (m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
        m_handle = nullptr;
    }

private:
    HANDLE m_handle = nullptr;
};

// quillan.exe, which the build puts beside this test program.
std::wstring ProgramPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / L"quillan.exe").wstring();
}

TEST(ClosedOutput, AReaderThatGoesAwayStopsTheSplit) {
    TempFolder folder;
    const std::filesystem::path book = folder.Path() / L"book.txt";
    const std::filesystem::path out = folder.Path() / L"out";
    quillan::testing::WriteBytes(book, std::string(kBookBytes, 'q'));
    std::filesystem::create_directory(out);

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle reader;
    Handle writer;
    ASSERT_TRUE(CreatePipe(reader.Out(), writer.Out(), &inheritable, 0));
    SetHandleInformation(reader.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // Two backslashes before the closing quote make one, by the C runtime's rule.
    std::wstring command = L"\"" + ProgramPath() + L"\" --verbose --size=1 \"" + book.wstring() +
                           L"\" \"" + out.wstring() + L"\\\\\"";
    PROCESS_INFORMATION started{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &started))
        << GetLastError();
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    writer.Close();

    // Like head -1: one line, then the reader is gone.
    std::string line;
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(reader.Get(), &byte, 1, &read, nullptr) && read == 1 && byte != '\n') {
        line += byte;
    }
    reader.Close();
    EXPECT_NE(line.find("book000.txt"), std::string::npos) << line;

    ASSERT_EQ(WaitForSingleObject(process.Get(), 120000), WAIT_OBJECT_0);
    DWORD status = 0;
    ASSERT_TRUE(GetExitCodeProcess(process.Get(), &status));
    EXPECT_EQ(status, kPipeBrokenStatus);

    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(out)) ++count;
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, kBookBytes / kPieceBytes) << "it went on to the end";
    // Every piece but the last is whole; the last holds at most its share.
    for (std::size_t index = 0; index < count; ++index) {
        wchar_t name[32];
        swprintf(name, 32, L"book%03zu.txt", index);
        const std::filesystem::path piece = out / name;
        ASSERT_TRUE(std::filesystem::exists(piece)) << index;
        const auto size = std::filesystem::file_size(piece);
        if (index + 1 < count) {
            EXPECT_EQ(size, kPieceBytes) << index;
        } else {
            EXPECT_LE(size, kPieceBytes) << index;
        }
    }
}

}  // namespace
}  // namespace quillan::cli
