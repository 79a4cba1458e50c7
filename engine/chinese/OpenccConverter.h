// The part of loading a conversion that OpenCC itself does, apart so that
// a build without OpenCC links another: the converter made of a read
// configuration and its dictionaries, already opened.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "ChineseConverter.h"
#include "DictionaryFile.h"
#include "OpenccConfig.h"

namespace quillan {

// The name of a dictionary that could not be read.
struct CorruptDictionary {
    std::string file;
};

// Builds the converter of `setup`, each of its files read from `files` (by
// the names the configuration gives them). Without OpenCC: nothing.
std::variant<std::shared_ptr<const ChineseConverter>, CorruptDictionary, std::monostate>
MakeOpenccConverter(const OpenccSetup& setup, std::map<std::string, ReadFile>& files);

}  // namespace quillan
