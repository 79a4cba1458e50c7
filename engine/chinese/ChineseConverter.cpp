/*
 * Loads a converter in three steps: the configuration file is opened in the first folder that has
 * it, its JSON is read for the files it needs, and these are opened from that same folder and
 * handed to MakeOpenccConverter. The first step that fails ends the load with a
 * ConverterLoadFailure. Once a configuration file has opened, no later folder is tried, even if
 * one of its dictionaries is missing.
 */
#include "ChineseConverter.h"

#include <map>
#include <optional>

#include "DictionaryFile.h"
#include "OpenccConfig.h"
#include "OpenccConverter.h"
#include "WideText.h"

namespace quillan {

namespace {

ConverterLoadFailure Missing(std::wstring path, std::error_code why) {
    return {ConverterLoadFailure::Kind::Missing, std::move(path), why};
}

ConverterLoadFailure Corrupt(std::wstring path) {
    return {ConverterLoadFailure::Kind::Corrupt, std::move(path), {}};
}

// The configuration's folder and its file, opened: the first folder that
// holds it, else the failure to open it in the last.
std::variant<std::pair<std::wstring, ReadFile>, ConverterLoadFailure> OpenConfigFile(
    ChineseConfig config, const std::vector<std::wstring>& folders) {
    const std::wstring name = std::wstring(ChineseConfigName(config)) + L".json";
    // This first value is returned only when `folders` is empty: the bare file name, with no error
    // code.
    ConverterLoadFailure failure{ConverterLoadFailure::Kind::Missing, name, {}};
    for (const std::wstring& folder : folders) {
        std::error_code why;
        std::wstring path = InFolder(folder, name);
        if (std::optional<ReadFile> file = ReadFile::Open(path, why)) {
            return std::pair{folder, std::move(*file)};
        }
        failure = Missing(std::move(path), why);
    }
    return failure;
}

}  // namespace

LoadedConverter LoadChineseConverter(ChineseConfig config,
                                     const std::vector<std::wstring>& folders) {
    if (!ChineseConversionBuiltIn()) return ConverterLoadFailure{};
    auto opened = OpenConfigFile(config, folders);
    if (auto* failure = std::get_if<ConverterLoadFailure>(&opened)) return *failure;
    auto& [folder, configFile] = std::get<std::pair<std::wstring, ReadFile>>(opened);
    const std::wstring configPath =
        InFolder(folder, std::wstring(ChineseConfigName(config)) + L".json");
    // OpenCC's configurations are a few hundred bytes.
    constexpr std::size_t kLongestConfig = 1024 * 1024;
    const std::optional<std::string> json = configFile.ReadAll(kLongestConfig);
    // A file that cannot be read through, is too long or is refused by ReadOpenccSetup counts as
    // Corrupt; Missing is kept for a failed open.
    const std::optional<OpenccSetup> setup = json ? ReadOpenccSetup(*json) : std::nullopt;
    if (!setup) return Corrupt(configPath);
    std::map<std::string, ReadFile> files;
    for (const std::string& name : FilesOf(*setup)) {
        std::error_code why;
        const std::wstring path = InFolder(folder, WideFromUtf8(name));
        std::optional<ReadFile> file = ReadFile::Open(path, why);
        if (!file) return Missing(path, why);
        // Keyed by the name the configuration gives, not by the path; the folder is put back below
        // when a corrupt dictionary is reported.
        files.emplace(name, std::move(*file));
    }
    auto made = MakeOpenccConverter(*setup, files);
    if (auto* corrupt = std::get_if<CorruptDictionary>(&made)) {
        return Corrupt(InFolder(folder, WideFromUtf8(corrupt->file)));
    }
    if (auto* converter = std::get_if<std::shared_ptr<const ChineseConverter>>(&made)) {
        return *converter;
    }
    // Neither a converter nor a corrupt dictionary came back: the default failure, Unavailable, is
    // reported.
    return ConverterLoadFailure{};
}

}  // namespace quillan
