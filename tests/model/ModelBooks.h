// Small books for the model's tests: a few volumes and chapters in UTF-8,
// CR LF line ends, made in the encodings a book comes in.
#pragma once

#include <string>

#include "TempFolder.h"
#include "TextEncoding.h"
#include "Transcoded.h"

namespace quillan::model::testing {

using quillan::testing::Bytes;

// 11 lines, 9 of text: a front line, a volume with two chapters, a second
// volume with one. Each chapter's text runs long enough to be cut.
inline Bytes SmallBook() {
    return "书名：风起\r\n"
           "第一卷 春\r\n"
           "第一章 风起\r\n"
           "清晨的雨落在老城的石板路上。\r\n"
           "第二章 长夜\r\n"
           "他每天早上都要擦一遍玻璃。\r\n"
           "\r\n"
           "第二卷 秋\r\n"
           "第三章 归来\r\n"
           "二十年过去了。\r\n"
           "完";
}

inline Bytes InEncoding(const Bytes& utf8, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Gb18030:
            return quillan::testing::InGb18030(utf8);
        case TextEncoding::Utf16Le:
            return "\xFF\xFE" + quillan::testing::InUtf16(utf8, encoding);
        case TextEncoding::Utf16Be:
            return "\xFE\xFF" + quillan::testing::InUtf16(utf8, encoding);
        default:
            return utf8;
    }
}

}  // namespace quillan::model::testing
