// What an OpenCC configuration file says: the dictionary its text is cut
// into phrases by, and the chain of dictionaries the phrases go through.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// One dictionary: a compiled file (.ocd2), or a group tried in order.
struct DictionaryEntry {
    std::string file;  // UTF-8, in the configuration's folder; empty for a group
    std::vector<DictionaryEntry> group;

    bool IsGroup() const { return file.empty(); }
    friend bool operator==(const DictionaryEntry&, const DictionaryEntry&) = default;
};

struct OpenccSetup {
    DictionaryEntry segmentation;  // maximum matching ("mmseg") by this dictionary
    std::vector<DictionaryEntry> chain;
};

// The configuration `json` holds; nothing when it is not one this program
// can load: broken JSON, another segmentation, or a dictionary that is not
// a compiled one (OpenCC's standard configurations use none).
std::optional<OpenccSetup> ReadOpenccSetup(std::string_view json);

// Every file `setup` names, each once, in the order first named.
std::vector<std::string> FilesOf(const OpenccSetup& setup);

}  // namespace quillan
