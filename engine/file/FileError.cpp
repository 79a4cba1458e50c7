/*
 * Makes a failure's message from a template chosen by its cause, with the file's name put in.
 */
#include "FileError.h"

namespace quillan {

namespace {

const wchar_t* TemplateOf(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::InvalidHandle:
            return L"An invalid file handle was associated with %1.";
        case FileErrorCause::SeekFailed:
            return L"Seek failed on %1";
        case FileErrorCause::DiskFull:
            return L"Disk full while accessing %1.";
        case FileErrorCause::Unspecified:
            break;
    }
    return L"An unknown error occurred while accessing %1.";
}

}  // namespace

std::wstring FileError::GetText() const {
    std::wstring text = TemplateOf(m_nCause);
    const std::wstring name = m_strPath.empty() ? L"an unnamed file" : m_strPath;
    // Every template must hold %1: without it find gives npos and replace throws. A %1 within the
    // name itself stays, as only the first is replaced.
    text.replace(text.find(L"%1"), 2, name);
    return text;
}

}  // namespace quillan
