// The command line the model gives does what the model's own request does:
// the real command-line tool, run with it, writes the same files, byte for
// byte, as the engine run from the request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "CommandLineText.h"
#include "ModelBooks.h"
#include "PathText.h"
#include "ReaderChoices.h"
#include "SameBytes.h"
#include "SplitRun.h"
#include "TempFolder.h"
#include "WideText.h"

#ifdef _WIN32
#include "CliDoubles.h"
#include "CommandLine.h"
#endif

namespace quillan::model {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::SameBytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;

// Three volumes of two chapters, each chapter some 110 KB: the book is
// above the default size of a piece. Each chapter repeats its heading and
// carries a site's leftovers, for cleaning to take.
Bytes ChapteredBook() {
    Bytes book = "书名：风起\r\n";
    const char* const numerals[] = {"一", "二", "三", "四", "五", "六"};
    for (int chapter = 0; chapter < 6; ++chapter) {
        // Chapters 0, 2 and 4 open a volume, and halving them gives the numerals one, two and
        // three.
        if (chapter % 2 == 0) book += "第" + Bytes(numerals[chapter / 2]) + "卷\r\n";
        const Bytes heading =
            "第" + Bytes(numerals[chapter]) + "章 第" + std::to_string(chapter) + "段";
        book += heading + "\r\n" + heading + "\r\n\r\n\r\nwww.example.com\r\n";
        // 头发 and 后来 hold characters with more than one traditional form (髮 or 發, 後 or 后), so a
        // conversion has to go by the word. The spaces at both ends give the cleaning rules
        // something to trim.
        for (int line = 0; line < 2500; ++line) book += "  清晨的雨落在老城的头发上，后来 \r\n";
        book += "广告：本站最快更新\r\n";
    }
    return book;
}

// The files of a folder, by name, with their bytes.
std::map<std::wstring, Bytes> FilesIn(const std::wstring& folder) {
    // A map keeps the names in order, so two folders can be compared entry by entry.
    std::map<std::wstring, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
        files[TextOf(entry.path().filename())] = ReadBytes(entry.path());
    }
    return files;
}

// Runs the command-line tool with `arguments`; true when it succeeds.
bool RunTool(const std::vector<std::wstring>& arguments) {
#ifdef _WIN32
    // On Windows the command runs inside the test process and takes the arguments as a list, with
    // its output caught by the two sinks.
    cli::testing::RecordingSink out(false, cli::testing::Channel::Out);
    cli::testing::RecordingSink err(false);
    return cli::RunCommand(arguments, out, err) == cli::kExitSuccess;
#else
    // Elsewhere the program itself is started through the shell, so the quoting by
    // PosixCommandLine is tested as well: a badly quoted name or title would reach the tool
    // changed. The output is dropped and only the exit status counts.
    const std::wstring line = PosixCommandLine(WideFromUtf8(QUILLAN_PROGRAM), arguments);
    return std::system((Utf8FromWide(line) + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

// One set of choices to compare. `change` is a plain function pointer, so its lambdas cannot
// capture; it is given fresh defaults and alters only what the case is about. It takes the source
// too, because the encoding and the heading pattern belong there.
struct Case {
    const char* what;
    void (*change)(ReaderChoices&, BookSource&);
};

const Case kCases[] = {
    {"the defaults", [](ReaderChoices&, BookSource&) {}},
    {"chapters under 200 KB, with a mark",
     [](ReaderChoices& c, BookSource&) {
         // 2500 lines of 50 bytes make 125,000 bytes a chapter, so two chapters do not fit in one
         // piece.
         c.txt.sizeKilobytes = 200;
         c.txt.encoding = PieceEncoding::Utf8WithMark;
     }},
    {"100 KB at characters, the source's bytes",
     [](ReaderChoices& c, BookSource&) {
         c.txt.cut = TxtCut::Size;
         c.txt.sizeKilobytes = 100;
         // A cut at characters may fall inside a line, so both runs have to choose the very same
         // character.
         c.txt.place = CutPlace::Characters;
         c.txt.encoding = PieceEncoding::Keep;
     }},
    {"3 parts at lines",
     [](ReaderChoices& c, BookSource&) {
         c.txt.cut = TxtCut::EqualParts;
         c.txt.parts = 3;
     }},
    {"2 chapters each, numbered, GB18030",
     [](ReaderChoices& c, BookSource&) {
         c.txt.cut = TxtCut::ChaptersEach;
         c.txt.chaptersEach = 2;
         c.txt.naming = PieceNaming::Index;
         c.txt.encoding = PieceEncoding::Gb18030;
     }},
    {"a heading pattern and the encoding named",
     [](ReaderChoices& c, BookSource& s) {
         c.txt.cut = TxtCut::ChaptersEach;
         s.encoding = TextEncoding::Utf8;
         // Matches the three volume lines and none of the chapter headings, so the book is cut by
         // volume.
         s.headingPattern = "^第.卷";
     }},
    {"one EPUB, told of itself",
     [](ReaderChoices& c, BookSource&) {
         c.kind = OutputKind::Epub;
         // The double quotes here and the apostrophe in the author have to survive the trip
         // through the command line.
         c.epub.title = "风起 \"全本\"";
         c.epub.author = "某人's";
         c.epub.language = "zh-CN";
     }},
    {"an EPUB per 4 chapters",
     [](ReaderChoices& c, BookSource&) {
         c.kind = OutputKind::Epub;
         c.epub.wholeBook = false;
         // Six chapters do not divide by four, so two are left over after the first four.
         c.epub.chaptersEach = 4;
     }},
    {"converted to Taiwan's phrases, 100 KB at characters",
     [](ReaderChoices& c, BookSource&) {
         c.conversion = ChineseConfig::S2twp;
         c.txt.cut = TxtCut::Size;
         c.txt.sizeKilobytes = 100;
         c.txt.place = CutPlace::Characters;
     }},
    {"cleaned of every rule, a pattern, converted to an EPUB",
     [](ReaderChoices& c, BookSource&) {
         c.kind = OutputKind::Epub;
         c.conversion = ChineseConfig::S2t;
         // Six switches on, the seventh off, and a pattern for the slogan line that ends each
         // chapter.
         c.cleaning = {true, true, true, true, true, true, false, "^广告："};
     }},
    {"some rules and unwrapped, 2 chapters each",
     [](ReaderChoices& c, BookSource&) {
         c.txt.cut = TxtCut::ChaptersEach;
         c.txt.chaptersEach = 2;
         c.cleaning.titles = true;
         c.cleaning.indent = true;
         c.cleaning.unwrap = true;
     }},
};

// The converter the choices ask for, loaded as the window loads it.
std::shared_ptr<const ChineseConverter> ConverterOf(const ReaderChoices& choices) {
    // Null means either that no conversion was asked for or that the converter did not load; the
    // test tells the two apart by looking at the choices again.
    if (!choices.conversion) return nullptr;
    LoadedConverter loaded = ConverterFor(*choices.conversion);
    const auto* converter = std::get_if<std::shared_ptr<const ChineseConverter>>(&loaded);
    return converter != nullptr ? *converter : nullptr;
}

TEST(SameFiles, TheCommandLineWritesWhatTheRequestDoes) {
    TempFolder books;
    // A name that the shell must be told as it is.
    const std::wstring path = books.Prefix() + L"风起 my book's copy (1).txt";
    WriteBytes(PathOf(path), ChapteredBook());
    for (const Case& c : kCases) {
        // New folders for each case, so that files of an earlier case are never compared.
        TempFolder byEngine;
        TempFolder byTool;
        ReaderChoices choices;
        BookSource source{path, std::nullopt, std::nullopt};
        c.change(choices, source);
        // A build without OpenCC has no conversion to compare.
        if (choices.conversion && !ChineseConversionBuiltIn()) continue;
        // The choices have to be ones the model accepts, or the case would compare nothing of use.
        ASSERT_EQ(FindChoiceFault(choices), std::nullopt) << c.what;

        // The two runs share the source and the choices and differ only in this folder, which is
        // set before the request is made because the request is built from the choices.
        choices.output.folder = byEngine.Path().wstring();
        ASSERT_FALSE(MakeOutputFolder(path, choices.output)) << c.what;
        const auto converter = ConverterOf(choices);
        // A converter exactly when a conversion is chosen: a failed load stops the test here and
        // does not pass as a run without conversion.
        ASSERT_EQ(converter == nullptr, !choices.conversion) << c.what;
        auto request = RequestFor(source, choices, converter);
        ASSERT_TRUE(std::holds_alternative<SplitRequest>(request)) << c.what;
        SplitPlan plan;
        EXPECT_EQ(RunSplit(plan, std::get<SplitRequest>(request)).m_nOutcome,
                  SplitOutcome::Completed)
            << c.what;

        choices.output.folder = byTool.Path().wstring();
        ASSERT_FALSE(MakeOutputFolder(path, choices.output)) << c.what;
        // The loaded converter is not handed over; the tool has only the arguments to find its own
        // by.
        EXPECT_TRUE(RunTool(CommandArguments(source, choices))) << c.what;

        const auto made = FilesIn(OutputFolderFor(path, {byEngine.Path().wstring()}));
        const auto told = FilesIn(OutputFolderFor(path, {byTool.Path().wstring()}));
        // Two empty folders would be equal, so at least one file is asked for.
        EXPECT_GT(made.size(), 0u) << c.what;
        // The loop below moves through both maps together and looks only for the end of the first,
        // so unequal sizes must end the test here.
        ASSERT_EQ(made.size(), told.size()) << c.what;
        for (auto one = made.begin(), other = told.begin(); one != made.end(); ++one, ++other) {
            EXPECT_EQ(one->first, other->first) << c.what;
            EXPECT_TRUE(SameBytes(other->second, one->second)) << c.what;
        }
    }
}

}  // namespace
}  // namespace quillan::model
