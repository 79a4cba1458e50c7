// Entry point of the command-line tool: wide arguments in, UTF-8 (or, on a
// Windows console, wide text) out.
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "WideText.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

class StandardStream final : public quillan::cli::TextSink {
public:
    explicit StandardStream(std::FILE* stream) : m_stream(stream) {}

    void Write(const std::wstring& text) override {
#ifdef _WIN32
        HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_stream)));
        DWORD mode = 0;
        if (GetConsoleMode(console, &mode)) {
            // A console shows Chinese correctly only when given wide text.
            std::fflush(m_stream);
            DWORD written = 0;
            WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            return;
        }
#endif
        const std::string bytes = quillan::Utf8FromWide(text);
        std::fwrite(bytes.data(), 1, bytes.size(), m_stream);
        std::fflush(m_stream);
    }

    bool IsTerminal() const override {
#ifdef _WIN32
        return _isatty(_fileno(m_stream)) != 0;
#else
        return isatty(fileno(m_stream)) != 0;
#endif
    }

private:
    std::FILE* m_stream;
};

int Run(std::vector<std::wstring> arguments) {
    StandardStream out(stdout);
    StandardStream err(stderr);
    return quillan::cli::RunCommand(arguments, out, err);
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    return Run(std::vector<std::wstring>(argv + 1, argv + argc));
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(quillan::WideFromUtf8(argv[i]));
    return Run(std::move(arguments));
}
#endif
