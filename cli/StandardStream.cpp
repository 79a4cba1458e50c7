#include "StandardStream.h"

#include "WideText.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quillan::cli {

void StandardStream::Write(const std::wstring& text) {
#ifdef _WIN32
    HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_stream)));
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) {
        std::fflush(m_stream);
        DWORD written = 0;
        WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
#endif
    const std::string bytes = Utf8FromWide(text);
    std::fwrite(bytes.data(), 1, bytes.size(), m_stream);
    std::fflush(m_stream);
}

bool StandardStream::IsTerminal() const {
#ifdef _WIN32
    return _isatty(_fileno(m_stream)) != 0;
#else
    return isatty(fileno(m_stream)) != 0;
#endif
}

}  // namespace quillan::cli
