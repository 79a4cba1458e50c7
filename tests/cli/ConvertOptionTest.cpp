// --convert: a book converted between simplified and traditional Chinese by
// OpenCC and then cut. A fixture book in GB18030, UTF-8 and UTF-16 is cut
// every way; its pieces put together are what Debian's `opencc` makes of
// the whole book, and each holds what its options ask of converted text.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#ifdef QUILLAN_PROGRAM
#include <sys/wait.h>
#endif
#include <filesystem>

#include "ChineseConverter.h"
#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "TextConverter.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::Channel;
using testing::RecordingSink;

TEST(ParseCommandLine, ReadsTheConversion) {
    const ParsedCommandLine parsed = ParseCommandLine({L"--convert=s2twp", L"b.txt"});
    ASSERT_TRUE(parsed.options.has_value()) << Utf8FromWide(parsed.error);
    EXPECT_EQ(parsed.options->convert, ChineseConfig::S2twp);
    // Loaded only when the command runs.
    EXPECT_FALSE(parsed.options->conversion.has_value());
    const ParsedCommandLine listing =
        ParseCommandLine({L"--list-chapters", L"--convert", L"t2s", L"b.txt"});
    ASSERT_TRUE(listing.options.has_value()) << Utf8FromWide(listing.error);
    EXPECT_EQ(listing.options->convert, ChineseConfig::T2s);

    // An unknown target, a known one in capitals and an empty value: names are matched with their
    // case, and an empty value does not fall back to a default.
    for (const wchar_t* wrong : {L"--convert=s2j", L"--convert=S2T", L"--convert="}) {
        const ParsedCommandLine refused = ParseCommandLine({wrong, L"b.txt"});
        EXPECT_FALSE(refused.options.has_value()) << Utf8FromWide(wrong);
        // Every valid one is named.
        EXPECT_NE(refused.error.find(L"s2t, t2s, s2tw, tw2s, s2twp, tw2sp, s2hk, hk2s, t2tw, t2hk"),
                  std::wstring::npos)
            << Utf8FromWide(refused.error);
    }
}

// A novel's opening and eight chapters of the classic phrase cases, CR LF.
Bytes FixtureBook() {
    const char* numerals[] = {"一", "二", "三", "四", "五", "六", "七", "八"};
    const char* titles[] = {"头发", "后来", "面条", "软件", "鼠标", "干部", "皇后", "晒干"};
    Bytes book = "《头发的故事》\r\n作者：某人\r\n\r\n";
    // Each chapter has the same twelve lines, differing only in their number. A piece that lost,
    // repeated or swapped lines therefore changes the joined text.
    for (int chapter = 0; chapter < 8; ++chapter) {
        book += "第" + Bytes(numerals[chapter]) + "章 " + titles[chapter] + "\r\n\r\n";
        for (int line = 0; line < 12; ++line) {
            book += "后来皇后用鼠标打开软件，干了一杯，说干部们的头发都晒干了。面条" +
                    std::to_string(line) + "碗。\r\n";
        }
    }
    return book;
}

// Converts the whole text in one call. It serves both ways: to make the GB18030 source, and to
// bring GB18030 pieces back to UTF-8 for comparing.
Bytes Convert(const Bytes& text, TextEncoding from, PieceEncoding to) {
    ConvertedText out;
    TextConverter::Open(from, to)->Convert(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size(), out);
    return Bytes(out.Data(), out.Size());
}

// Starts with the byte order mark FF FE, then writes the low byte of each unit first: 一, U+4E00,
// becomes 00 4E.
Bytes Utf16Le(const Bytes& utf8) {
    Bytes bytes = "\xFF\xFE";
    // One wchar_t becomes exactly two bytes. Where wchar_t has 32 bits, a character above U+FFFF
    // would lose its upper bits, so the text given must stay below that, as the fixture book does.
    for (const wchar_t c : WideFromUtf8(utf8)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8 & 0xFF);
    }
    return bytes;
}

// The book in `encoding`, and the encoding its converted pieces keep.
struct FixtureEncoding {
    const char* name;
    Bytes (*encode)(const Bytes& utf8);
    std::optional<TextEncoding> pieces;  // nothing: UTF-8
};

const FixtureEncoding kEncodings[] = {
    {"GB18030",
     [](const Bytes& utf8) { return Convert(utf8, TextEncoding::Utf8, PieceEncoding::Gb18030); },
     TextEncoding::Gb18030},
    {"UTF-8", [](const Bytes& utf8) { return utf8; }, std::nullopt},
    {"UTF-16LE", Utf16Le, std::nullopt},
};

// What Debian's opencc makes of `utf8`, run on a file of it.
Bytes OpenccOf(const Bytes& utf8, const char* config, const TempFolder& scratch) {
    // Both files have fixed names, so a second call on the same scratch folder writes over the
    // first. The result is read back before the function returns, so earlier results are not
    // affected.
    const std::filesystem::path in = scratch.Path() / "in.txt";
    const std::filesystem::path out = scratch.Path() / "out.txt";
    WriteBytes(in, utf8);
    // The paths stand in single quotes for the shell, which holds as long as the scratch path
    // contains no single quote itself.
    const std::string command =
        "opencc -c " + std::string(config) + " -i '" + in.string() + "' -o '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadBytes(out);
}

// The names in `folder`, in UTF-8 whatever the test's locale, in the order
// of their piece numbers.
std::vector<std::string> NamesIn(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        // u8string() yields char8_t elements, which do not convert to std::string, so the bytes
        // are copied over one by one.
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // The directory is listed in no set order. Sorting by bytes gives piece order because the
    // numbers are padded to three digits, and puts book.txt before book000 since '.' (2E) is below
    // '0' (30).
    std::sort(names.begin(), names.end());
    return names;
}

class ConvertedBook : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test's body from running, so the tests of this fixture need no
    // check of their own.
    void SetUp() override {
        if (!ChineseConversionBuiltIn()) GTEST_SKIP() << "this build has no OpenCC";
    }

    // Every run of a test writes to the same two sinks. A test that needs a run's messages apart
    // from the others' passes a sink of its own to RunCommand.
    int Run(const std::vector<std::wstring>& arguments) {
        return RunCommand(arguments, m_out, m_err);
    }

    RecordingSink m_out{false, Channel::Out};
    RecordingSink m_err{false};
};

struct CutCase {
    std::vector<std::wstring> options;
    std::uint64_t mostBytes;  // of each piece's text, a line end counting one; 0: any
};

// The byte limits follow from the sizes in KiB: --size=1 allows 1024 and --size=2 allows 2048.
// Cuts by characters, chapters or parts set no byte limit, so theirs is 0 and the check is left
// out.
const CutCase kCuts[] = {
    {{L"--size=1"}, 1024},
    {{L"--size=1", L"--cut=char"}, 1024},
    {{L"--chars=150", L"--cut=char"}, 0},
    {{L"--size=1", L"--cut=line"}, 1024},
    {{L"--chapters=1"}, 0},
    {{L"--size=2", L"--cut=chapter"}, 2048},
    {{L"--parts=3", L"--cut=line"}, 0},
};

TEST_F(ConvertedBook, IsCutAsOpenccConvertsItWhole) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so on Windows the code below is compiled but not run.
    GTEST_SKIP() << "Debian's opencc runs on the build machine: tests/opencc compares under Wine";
#endif
    TempFolder scratch;
    const Bytes book = FixtureBook();
    for (const char* config : {"s2t", "s2twp"}) {
        // opencc runs once for each configuration, and its result serves all 21 runs below, three
        // encodings by seven cuts. It is UTF-8 whatever the source's encoding, since the command
        // is given the UTF-8 book.
        const Bytes expected = OpenccOf(book, config, scratch);
        for (const FixtureEncoding& encoding : kEncodings) {
            for (const CutCase& cut : kCuts) {
                const std::string shown =
                    std::string(config) + " " + encoding.name + " " + Utf8FromWide(cut.options[0]);
                // A new folder for each run. In a shared one, pieces left by a cut that made more
                // of them would be joined to the next cut's.
                TempFolder folder;
                WriteBytes(folder.Path() / "book.txt", encoding.encode(book));
                std::vector<std::wstring> arguments = cut.options;
                arguments.push_back(L"--convert=" + WideFromUtf8(config));
                arguments.push_back(folder.Child(L"book.txt"));
                arguments.push_back(folder.Prefix() + L"out-");
                ASSERT_EQ(Run(arguments), kExitSuccess) << shown << Utf8FromWide(m_err.AllText());
                Bytes joined;
                std::size_t pieces = 0;
                // The pieces are joined in the order FileNames gives, so this check depends on
                // that order being the order of the piece numbers.
                for (const std::wstring& name : folder.FileNames()) {
                    if (!name.starts_with(L"out-")) continue;
                    const Bytes piece = ReadBytes(folder.Path() / Utf8FromWide(name));
                    std::uint64_t lineEnds = 0;
                    for (std::size_t at = piece.find("\r\n"); at != Bytes::npos;
                         at = piece.find("\r\n", at + 2)) {
                        ++lineEnds;
                    }
                    // A CR LF counts as one byte against the limit, so one byte is taken off for
                    // each: a piece of 1030 bytes with 8 line ends counts as 1022 and passes a
                    // limit of 1024.
                    if (cut.mostBytes) {
                        EXPECT_LE(piece.size() - lineEnds, cut.mostBytes) << shown;
                    }
                    joined += piece;
                    ++pieces;
                }
                // At least three pieces, which --parts=3 just meets. A book left in one piece
                // would match opencc's text without testing any cut.
                EXPECT_GT(pieces, 2U) << shown;
                // Only pieces that kept GB18030 need decoding. Those of the UTF-8 and UTF-16 books
                // are compared as they stand, so a byte order mark written into them would make
                // the comparison fail.
                if (encoding.pieces == TextEncoding::Gb18030) {
                    joined = Convert(joined, TextEncoding::Gb18030, PieceEncoding::Utf8);
                }
                // EXPECT_TRUE on the comparison keeps a mismatch from printing both books in full.
                EXPECT_TRUE(joined == expected) << shown;
            }
        }
    }
}

TEST_F(ConvertedBook, NamesPiecesAfterConvertedTitles) {
    TempFolder folder;
    WriteBytes(folder.Path() / "book.txt", FixtureBook());
    ASSERT_EQ(Run({L"--chapters=1", L"--name=title", L"--convert=s2t", folder.Child(L"book.txt"),
                   folder.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    const std::vector<std::string> names = NamesIn(folder);
    // Ten files: the source itself, the front matter as piece 000 and one piece for each of the
    // eight chapters.
    ASSERT_EQ(names.size(), 10U);
    EXPECT_EQ(names[0], "book.txt");
    EXPECT_EQ(names[1], "book000 頭髮的故事.txt");
    EXPECT_EQ(names[2], "book001 第一章 頭髮.txt");
    EXPECT_EQ(names[3], "book002 第二章 後來.txt");
    EXPECT_EQ(names[4], "book003 第三章 麪條.txt");

    // A dry run names the same pieces and writes none; a listing lists the
    // converted headings.
    TempFolder dry;
    WriteBytes(dry.Path() / "book.txt", FixtureBook());
    ASSERT_EQ(Run({L"--dry-run", L"--chapters=1", L"--name=title", L"--convert=s2t",
                   dry.Child(L"book.txt"), dry.Prefix()}),
              kExitSuccess);
    EXPECT_NE(m_out.AllText().find(L"book001 第一章 頭髮.txt"), std::wstring::npos);
    EXPECT_EQ(NamesIn(dry), std::vector<std::string>{"book.txt"});
    // Another target than above: s2twp also replaces words, turning 软件 into 軟體 and 鼠标 into 滑鼠, so
    // the listing must go through phrase conversion and not just change characters one for one.
    ASSERT_EQ(Run({L"--list-chapters", L"--convert=s2twp", dry.Child(L"book.txt")}), kExitSuccess);
    EXPECT_NE(m_out.AllText().find(L"第四章 軟體"), std::wstring::npos);
    EXPECT_NE(m_out.AllText().find(L"第五章 滑鼠"), std::wstring::npos);
}

// Reads the package document out of the EPUB, which is a zip archive. Failures are not reported
// here: an archive that does not open gives "no zip" and a missing entry gives an empty text, and
// in both the caller's search finds nothing and fails.
Bytes PackageOf(const std::filesystem::path& book) {
    int error = 0;
    zip_t* archive = zip_open(book.string().c_str(), ZIP_RDONLY, &error);
    if (!archive) return "no zip";
    Bytes bytes;
    if (zip_file_t* file = zip_fopen(archive, "OEBPS/content.opf", 0)) {
        char block[4096];
        // zip_fread gives the count of bytes read, 0 at the end and -1 on an error, so the loop
        // ends on either of the last two.
        for (zip_int64_t got; (got = zip_fread(file, block, sizeof block)) > 0;) {
            bytes.append(block, static_cast<std::size_t>(got));
        }
        zip_fclose(file);
    }
    // The archive was only read, so it is closed without writing anything back. This also frees
    // it, which is why the entry is closed before.
    zip_discard(archive);
    return bytes;
}

TEST_F(ConvertedBook, IsAnEpubInTheLanguageOfItsTarget) {
    struct LanguageCase {
        std::vector<std::wstring> options;
        const char* language;
    };
    // The language follows from the conversion's target, not from the source text, which is the
    // same in each case. The last case shows that --language wins over it.
    const LanguageCase cases[] = {
        {{L"--convert=s2twp"}, "zh-TW"},
        {{L"--convert=s2hk"}, "zh-HK"},
        {{L"--convert=s2t"}, "zh-Hant"},
        {{L"--convert=tw2sp"}, "zh-CN"},
        {{L"--convert=s2tw", L"--language=en"}, "en"},
    };
    for (const LanguageCase& c : cases) {
        TempFolder folder;
        WriteBytes(folder.Path() / "book.txt", FixtureBook());
        std::vector<std::wstring> arguments = c.options;
        arguments.insert(arguments.end(),
                         {L"--format=epub", folder.Child(L"book.txt"), folder.Prefix()});
        ASSERT_EQ(Run(arguments), kExitSuccess) << Utf8FromWide(m_err.AllText());
        // Without --chapters the book is one EPUB, named after the source with no number.
        const Bytes package = PackageOf(folder.Path() / "book.epub");
        EXPECT_NE(package.find("<dc:language>" + std::string(c.language) + "</dc:language>"),
                  Bytes::npos)
            << c.language;
    }
}

TEST_F(ConvertedBook, InBig5IsWrittenInUtf8AndSaysSo) {
    TempFolder folder;
    // 頭髮 後來 麵條 in Big5.
    const Bytes big5 = "\xC0\x59\xBE\x76\r\n\xAB\xE1\xA8\xD3\r\n\xC4\xD1\xB1\xF8\r\n";
    WriteBytes(folder.Path() / "big5.txt", big5);
    // Each line holds two characters. Two lines would bring four, over the limit of 3, so
    // --cut=line puts each line in a piece of its own: big5000 to big5002.
    ASSERT_EQ(Run({L"--chars=3", L"--cut=line", L"--encoding=big5", L"--convert=t2s",
                   folder.Child(L"big5.txt"), folder.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    EXPECT_EQ(ReadBytes(folder.Path() / "big5000.txt"), "头发\r\n");
    EXPECT_EQ(ReadBytes(folder.Path() / "big5002.txt"), "面条\r\n");
    EXPECT_NE(m_err.AllText().find(L"the converted text is written in UTF-8"), std::wstring::npos);
    // Pieces asked for in an encoding are written in it, without a word.
    TempFolder asked;
    WriteBytes(asked.Path() / "big5.txt", big5);
    // A sink of its own, because m_err already holds the notice of the run above and the check
    // below wants no text at all.
    RecordingSink err{false};
    ASSERT_EQ(RunCommand({L"--chars=3", L"--cut=line", L"--to=gb18030", L"--convert=t2s",
                          asked.Child(L"big5.txt"), asked.Prefix()},
                         m_out, err),
              kExitSuccess);
    // These are the GB18030 bytes of 头发, CD B7 and B7 A2, so the text was both converted and
    // written in the encoding asked for.
    EXPECT_EQ(ReadBytes(asked.Path() / "big5000.txt"), "\xCD\xB7\xB7\xA2\r\n");
    EXPECT_EQ(err.AllText(), L"");
}

#ifdef QUILLAN_PROGRAM
// The program looks for OpenCC's files beside itself first: a copy of it in
// a folder named 字典, beside files of s2t that are missing or damaged.
TEST_F(ConvertedBook, WithABrokenDictionaryEndsWithNothingWritten) {
    namespace fs = std::filesystem;
    struct BrokenCase {
        const char* what;
        Bytes phrases;  // STPhrases.ocd2; empty: there is none
        std::string said;
    };
    // The {} stands for the path of the phrase file, which is known only once the case's folder
    // exists and is filled in before comparing.
    const BrokenCase cases[] = {
        {"missing", "", "quillan: --convert=s2t: cannot open OpenCC's file {}: No such file"},
        {"damaged", "OPENCC_MARISA_0.2.5 and no trie",
         "quillan: --convert=s2t: OpenCC's file {} is damaged or of another kind"},
    };
    for (const BrokenCase& c : cases) {
        TempFolder temp;
        const fs::path folder = temp.Path() / fs::path(u8"字典");
        const fs::path share = folder / "share" / "opencc";
        fs::create_directories(share);
        // The output folder is made beforehand, so the command cannot fail for want of it and its
        // being empty afterwards means that no piece was written.
        fs::create_directory(folder / "out");
        fs::copy_file(QUILLAN_PROGRAM, folder / "quillan");
        // These two files are copied whole, which leaves STPhrases.ocd2 as the only fault. The
        // error must therefore name that file.
        for (const char* name : {"s2t.json", "STCharacters.ocd2"}) {
            WriteBytes(share / name, ReadBytes(fs::path("/usr/share/opencc") / name));
        }
        if (!c.phrases.empty()) WriteBytes(share / "STPhrases.ocd2", c.phrases);
        WriteBytes(folder / "book.txt", FixtureBook());
        const std::string at = folder.string();
        // LC_ALL=C and an empty LANGUAGE keep the messages in English, as the expected texts are.
        // They also make the program handle the folder's Chinese name in a locale that has no such
        // characters.
        const std::string command = "LC_ALL=C LANGUAGE= '" + at + "/quillan' --convert=s2t '" + at +
                                    "/book.txt' '" + at + "/out/' 2>'" + at + "/err'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so WIFEXITED has to hold before
        // WEXITSTATUS means anything.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitFailure) << c.what;
        std::string said = c.said;
        said.replace(said.find("{}"), 2, (share / "STPhrases.ocd2").string());
        // rfind from position 0 can match only at the start, so this asks whether the output
        // begins with the text. What follows is left open, such as the rest of the system's "No
        // such file or directory".
        EXPECT_EQ(ReadBytes(folder / "err").rfind(said, 0), 0U)
            << c.what << ": " << ReadBytes(folder / "err");
        EXPECT_TRUE(fs::is_empty(folder / "out")) << c.what;
    }
}
#endif

TEST(ConvertedBookWithoutOpencc, IsRefusedAndNothingWritten) {
    // The opposite of the skip in ConvertedBook's SetUp: a build runs either this test or those,
    // never both.
    if (ChineseConversionBuiltIn()) GTEST_SKIP() << "this build has OpenCC";
    TempFolder folder;
    WriteBytes(folder.Path() / "book.txt", FixtureBook());
    RecordingSink out{false, Channel::Out};
    RecordingSink err{false};
    EXPECT_EQ(RunCommand({L"--convert=s2t", folder.Child(L"book.txt"), folder.Prefix()}, out, err),
              kExitFailure);
    EXPECT_NE(err.AllText().find(L"--convert=s2t: conversion between simplified and traditional "
                                 L"Chinese is not available"),
              std::wstring::npos);
    // The source is still the only file, so the refusal came before any piece was created.
    EXPECT_EQ(folder.FileNames(), std::vector<std::wstring>{L"book.txt"});
}

}  // namespace
}  // namespace quillan::cli
