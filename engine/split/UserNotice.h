// The one message that ends every split command that raises nothing.
#pragma once

#include <string>

namespace quillan {

enum class NoticeIcon { Error, Information };

// The text is held by value, so a notice keeps its own copy of whatever message it was built from.
struct UserNotice {
    std::wstring m_strText;
    NoticeIcon m_nIcon;

    // Compares text and icon, so equal words under different icons make different notices.
    bool operator==(const UserNotice&) const = default;
};

namespace notices {
inline const wchar_t* const kOpenSourceFailed = L"打开源文件失败!请确认源文件路径是否正确.";
inline const wchar_t* const kEmptySource = L"源文件是空文件无需分割!";
inline const wchar_t* const kInvalidValue = L"非法参数!";
// The line break inside this message parts the statement from the advice to check the settings.
inline const wchar_t* const kNoSplitNeeded =
    L"按目前文件分割方式的设置,源文件无需分割!\n请检查文件分割方式设置.";
inline const wchar_t* const kCreatePieceFailed = L"创建文件失败,可能是输出目录设置不正确!";
inline const wchar_t* const kSplitComplete = L"已完成文件分割!";
inline const wchar_t* const kNoHeadings = L"No chapter headings were found in the source.";
inline const wchar_t* const kEncodingUnknown =
    L"The source's encoding could not be told: it reads as none of UTF-8, GB18030 and Big5.";
}  // namespace notices

}  // namespace quillan
