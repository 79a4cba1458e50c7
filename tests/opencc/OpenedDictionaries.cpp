// The route by which the Windows programs use OpenCC: the dictionaries are
// opened by the program with wide paths, here in a folder named 字典, and
// OpenCC is handed the open files, never a path. (OpenCC's own look-up
// opens a path with fopen, in the system's code page, which cannot name
// every folder a user has.) The s2t chain is built from them as s2t.json
// builds it, the text of INPUT converted line by line into OUTPUT, for the
// test's script to compare with the native opencc command.
//   quillan_opencc_smoke DATA_DIR SCRATCH_DIR INPUT OUTPUT
// DATA_DIR holds STPhrases.ocd2 and STCharacters.ocd2; they are copied into
// SCRATCH_DIR\字典 and opened there. Exits 0 when OUTPUT is written, 1 with
// a line on standard error otherwise.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <list>
#include <memory>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/MaxMatchSegmentation.hpp>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Closes the file it owns.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<FILE, FileCloser>;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// The file at `path`, opened by its UTF-16 name (MinGW's stdio has _wfopen).
OwnedFile OpenWide(const fs::path& path, const wchar_t* mode) {
    OwnedFile file(_wfopen(path.c_str(), mode));
    if (!file) throw std::runtime_error("cannot open " + Utf8(path));
    return file;
}

// A dictionary read from a file this program opened.
opencc::DictPtr OpenDictionary(const fs::path& path) {
    const OwnedFile file = OpenWide(path, L"rb");
    return opencc::MarisaDict::NewFromFile(file.get());
}

std::string ReadAll(const fs::path& path) {
    const OwnedFile file = OpenWide(path, L"rb");
    std::string bytes;
    char block[4096];
    std::size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file.get())) > 0) bytes.append(block, read);
    if (std::ferror(file.get())) throw std::runtime_error("cannot read " + Utf8(path));
    return bytes;
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    OwnedFile file = OpenWide(path, L"wb");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fclose(file.release()) != 0) {
        throw std::runtime_error("cannot write " + Utf8(path));
    }
}

// The chain of s2t.json: segmented by STPhrases, converted by STPhrases
// and then STCharacters.
opencc::ConverterPtr SimplifiedToTraditional(const fs::path& folder) {
    const opencc::DictPtr phrases = OpenDictionary(folder / L"STPhrases.ocd2");
    const opencc::DictPtr characters = OpenDictionary(folder / L"STCharacters.ocd2");
    const auto group =
        std::make_shared<opencc::DictGroup>(std::list<opencc::DictPtr>{phrases, characters});
    const auto segmentation = std::make_shared<opencc::MaxMatchSegmentation>(phrases);
    const auto chain = std::make_shared<opencc::ConversionChain>(
        std::list<opencc::ConversionPtr>{std::make_shared<opencc::Conversion>(group)});
    return std::make_shared<opencc::Converter>("s2t", segmentation, chain);
}

// Each line converted on its own, as the programs feed OpenCC text that
// ends at line ends: no phrase spans one.
std::string ConvertLines(const opencc::Converter& converter, const std::string& text) {
    std::string converted;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        converted += converter.Convert(text.substr(start, stop - start));
        if (end == std::string::npos) break;
        converted += '\n';
        start = end + 1;
    }
    return converted;
}

int Run(const fs::path& data, const fs::path& scratch, const fs::path& input,
        const fs::path& output) {
    const fs::path folder = scratch / L"\u5b57\u5178";  // 字典
    fs::create_directories(folder);
    for (const wchar_t* name : {L"STPhrases.ocd2", L"STCharacters.ocd2"}) {
        fs::copy_file(data / name, folder / name, fs::copy_options::overwrite_existing);
    }
    const opencc::ConverterPtr converter = SimplifiedToTraditional(folder);
    WriteAll(output, ConvertLines(*converter, ReadAll(input)));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) {
        std::cerr << "usage: quillan_opencc_smoke DATA_DIR SCRATCH_DIR INPUT OUTPUT\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argv[3], argv[4]);
    } catch (const opencc::Exception& error) {
        std::cerr << "quillan_opencc_smoke: OpenCC: " << error.what() << '\n';
    } catch (const std::exception& error) {
        std::cerr << "quillan_opencc_smoke: " << error.what() << '\n';
    }
    return 1;
}
