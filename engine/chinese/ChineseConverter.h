// Conversion between simplified and traditional Chinese by phrases and
// regional usage, with OpenCC's dictionaries: loaded once for a command,
// shared by every book and pass that converts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "ChineseConfig.h"

namespace quillan {

class ChineseConverter {
public:
    virtual ~ChineseConverter() = default;
    // Appends to `out` what the UTF-8 text `utf8` becomes. The text is
    // well-formed and ends at a line end or at the book's end, since no
    // phrase spans a line. Several threads may convert at once.
    virtual void Convert(std::string_view utf8, std::string& out) const = 0;
};

// Why a configuration could not be loaded.
struct ConverterLoadFailure {
    enum class Kind {
        Unavailable,  // this build has no OpenCC
        Missing,      // a file could not be opened: `why` says why
        Corrupt,      // a file is not what its name says
    };
    Kind kind = Kind::Unavailable;
    std::wstring path;  // the file; empty for Unavailable
    std::error_code why;
};

using LoadedConverter = std::variant<std::shared_ptr<const ChineseConverter>, ConverterLoadFailure>;

// Whether this build converts at all.
bool ChineseConversionBuiltIn();

// Loads `config` from the first of `folders` that holds its configuration
// file, with the dictionaries it names in that folder; when none holds it,
// the failure names the file in the last folder.
LoadedConverter LoadChineseConverter(ChineseConfig config,
                                     const std::vector<std::wstring>& folders);

}  // namespace quillan
