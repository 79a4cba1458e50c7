// The window's last choices and folders, kept between runs in a small
// text file under the user's application data folder.
//
// The file is UTF-8 text, one `key=value` a line (LF or CR LF); blank
// lines and lines starting with '#' say nothing:
//   format=txt | epub
//   txt.cut=chapters-under-size | chapters-each | size | parts
//   txt.size=KB            1 to 4194303
//   txt.chapters=K         1 to 2147483647, as are txt.parts and epub.chapters
//   txt.parts=N
//   txt.at=line | char
//   txt.names=title | index
//   txt.to=keep | utf-8 | utf-8-bom | gb18030
//   epub.books=whole | per-chapters
//   epub.chapters=K
//   epub.author=TEXT       may be empty
//   epub.language=TAG      a language tag, or empty
//   convert=none | s2t | t2s | s2tw | tw2s | s2twp | tw2sp | s2hk | hk2s | t2tw | t2hk
//   clean.urls=yes | no    as are clean.ads, .titles, .blanks, .indent,
//                          .spaces and .unwrap
//   clean.remove=PATTERN   a PCRE2 pattern of lines to remove, or empty
//   output.folder=PATH     empty: beside each book
//   open.folder=PATH       where the window looks for books first; may be empty
// A book's own title and cover are not kept. A key not known is passed
// over; a value that is not one of its key's is, and the key keeps its
// default, as does every key the file lacks.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "ReaderChoices.h"

namespace quillan::model {

struct Settings {
    ReaderChoices choices;
    std::wstring openFolder;

    bool operator==(const Settings&) const = default;
};

// The choices a reader starts with, and no folders.
Settings DefaultSettings();

std::string SettingsText(const Settings& settings);
Settings ReadSettings(std::string_view text);

// The file under `folder`: folder/Quillan/reader-window.txt.
std::filesystem::path SettingsPath(const std::filesystem::path& folder);
// The settings kept under `folder`; the defaults when there are none or they
// cannot be read.
Settings LoadSettings(const std::filesystem::path& folder);
// Keeps `settings` under `folder`, making its folder if needed and replacing
// the file whole, so that a failure leaves the one before; the system's code
// when it fails.
std::error_code SaveSettings(const std::filesystem::path& folder, const Settings& settings);

}  // namespace quillan::model
