// The converter over OpenCC: its dictionaries loaded from files this
// program opened, never by a path OpenCC would open itself.
#include "OpenccConverter.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

namespace quillan {

namespace {

class OpenccConverter final : public ChineseConverter {
public:
    explicit OpenccConverter(opencc::Converter converter) : m_converter(std::move(converter)) {}

    void Convert(std::string_view utf8, std::string& out) const override {
        // OpenCC's segmentation stops at a NUL byte: the text goes to it in
        // runs between them, and the NULs stay where they were.
        while (!utf8.empty()) {
            const void* nul = std::memchr(utf8.data(), '\0', utf8.size());
            const std::size_t run =
                nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - utf8.data())
                    : utf8.size();
            if (run > 0) out += m_converter.Convert(std::string(utf8.substr(0, run)));
            if (!nul) break;
            out += '\0';
            utf8.remove_prefix(run + 1);
        }
    }

private:
    const opencc::Converter m_converter;
};

// What a compiled dictionary opens with. OpenCC checks it too, but loses
// memory when it refuses a file, so a file without it is refused first.
constexpr std::string_view kDictionaryHeader = "OPENCC_MARISA_0.2.5";

// Raised for a file that is no compiled dictionary.
struct NotADictionary {};

void CheckHeader(std::FILE* file) {
    char header[kDictionaryHeader.size()];
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    if (got != sizeof header || std::string_view(header, got) != kDictionaryHeader ||
        std::fseek(file, 0, SEEK_SET) != 0) {
        throw NotADictionary{};
    }
}

// Each file read once, though a configuration names some twice (the
// phrases both segment the text and convert it).
class DictionaryLoader {
public:
    explicit DictionaryLoader(std::map<std::string, ReadFile>& files) : m_files(files) {}

    opencc::DictPtr Load(const DictionaryEntry& entry) {
        if (entry.IsGroup()) {
            std::list<opencc::DictPtr> members;
            for (const DictionaryEntry& member : entry.group) members.push_back(Load(member));
            return std::make_shared<opencc::DictGroup>(members);
        }
        if (const auto loaded = m_loaded.find(entry.file); loaded != m_loaded.end()) {
            return loaded->second;
        }
        m_current = entry.file;
        std::FILE* file = m_files.at(entry.file).Get();
        CheckHeader(file);
        opencc::DictPtr dict = opencc::MarisaDict::NewFromFile(file);
        m_loaded.emplace(entry.file, dict);
        return dict;
    }
    // The file being loaded when a load failed.
    const std::string& Current() const { return m_current; }

private:
    std::map<std::string, ReadFile>& m_files;
    std::map<std::string, opencc::DictPtr> m_loaded;
    std::string m_current;
};

}  // namespace

std::variant<std::shared_ptr<const ChineseConverter>, CorruptDictionary, std::monostate>
MakeOpenccConverter(const OpenccSetup& setup, std::map<std::string, ReadFile>& files) {
    DictionaryLoader loader(files);
    try {
        auto segmentation =
            std::make_shared<opencc::MaxMatchSegmentation>(loader.Load(setup.segmentation));
        std::list<opencc::ConversionPtr> steps;
        for (const DictionaryEntry& step : setup.chain) {
            steps.push_back(std::make_shared<opencc::Conversion>(loader.Load(step)));
        }
        auto chain = std::make_shared<opencc::ConversionChain>(steps);
        return std::make_shared<const OpenccConverter>(
            opencc::Converter("quillan", segmentation, chain));
    } catch (const NotADictionary&) {
        return CorruptDictionary{loader.Current()};
    } catch (const opencc::Exception&) {
        return CorruptDictionary{loader.Current()};
    } catch (const std::exception&) {
        // marisa's own failures, for a trie cut short or broken, and the
        // sizes a broken file gives that no memory holds.
        return CorruptDictionary{loader.Current()};
    }
}

bool ChineseConversionBuiltIn() {
    return true;
}

}  // namespace quillan
