/*
 * Checks that a reader's choices in the window can be told as a command line that does the same
 * work. CommandArguments turns a book and its choices into a list of arguments, and the platform's
 * quoting turns such a list into one line of text. The quoting is proved by having the platform's
 * own reader, CommandLineToArgvW or sh, take the line apart again. The remaining tests cover where
 * the output goes and which choices are refused before a run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CommandLineText.h"
#include "ReaderChoices.h"
#include "TempFolder.h"
#include "WideText.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>
#endif

namespace quillan::model {
namespace {

using quillan::testing::TempFolder;

// Arguments that the shells and the C runtime treat specially.
const std::wstring kAwkwardArguments[] = {
    L"plain",       L"",           L"two words",      L"C:\\books\\out dir\\",
    L"a\\\\b\\\"c", L"say \"hi\"", L"it's",           L"100%",
    L"%PATH%",      L"wow!",       L"a&b|c<d>e^f(g)", L"$HOME `id` *.txt ~",
    L"第一章 风起", L"tab\there",
};

TEST(QuotedForWindows, QuotesOnlyWhatNeedsIt) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"--size=500", L"--size=500"},
        {L"", L"\"\""},
        {L"D:\\my books\\", L"\"D:\\my books\\\\\""},
        {L"D:\\books\\", L"D:\\books\\"},
        {L"a&b", L"\"a&b\""},
        {L"say \"hi\"", L"^\"say \\^\"hi\\^\"^\""},
        {L"100%", L"^\"100^%^\""},
    };
    for (const Case& c : cases) EXPECT_EQ(QuotedForWindows(c.argument), c.quoted) << c.argument;
}

#ifdef _WIN32
// What cmd.exe hands the program: outside quotes a caret is taken and the
// character after it kept as it is; within quotes a caret is a caret.
std::wstring AsCmdPassesIt(const std::wstring& line) {
    std::wstring passed;
    bool quoted = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
        // A caret at the very end has nothing to protect and falls through to be kept.
        if (line[at] == L'^' && !quoted && at + 1 < line.size()) {
            // A quote taken here skips the toggle below, so a careted quote opens no quoted
            // stretch, and the carets after it are still taken.
            passed += line[++at];
            continue;
        }
        if (line[at] == L'"') quoted = !quoted;
        passed += line[at];
    }
    return passed;
}

// The C runtime's reading of a line, as cmd.exe passes it on.
TEST(QuotedForWindows, TheRuntimeReadsBackEveryArgument) {
    for (const std::wstring& argument : kAwkwardArguments) {
        const std::wstring line = WindowsCommandLine(L"quillan", {argument});
        const std::wstring uncareted = AsCmdPassesIt(line);
        int count = 0;
        // The program's name is the first argument read, so the one under test is at index 1 and
        // the count must be 2. An empty argument that was not quoted would vanish and leave 1.
        LPWSTR* read = CommandLineToArgvW(uncareted.c_str(), &count);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(count, 2) << line;
        EXPECT_EQ(std::wstring(read[1]), argument) << line;
        // CommandLineToArgvW allocates the array, and the caller has to release it with LocalFree.
        LocalFree(read);
    }
}
#else
// sh itself reads the line back: each argument comes out on a line of its own.
TEST(QuotedForPosix, TheShellReadsBackEveryArgument) {
    TempFolder folder;
    const std::string written = Utf8FromWide(folder.Child(L"arguments"));
    for (const std::wstring& argument : kAwkwardArguments) {
        // The format is quoted like any other argument: printf must receive the backslash and the
        // n untouched and make the line end itself.
        const std::string line = Utf8FromWide(PosixCommandLine(L"printf", {L"%s\\n", argument}));
        // The redirection is added after quoting, since the shell has to act on it. It overwrites
        // the file, so each round reads its own argument only.
        ASSERT_EQ(std::system((line + " > '" + written + "'").c_str()), 0) << line;
        const std::string read = quillan::testing::ReadBytes(folder.Child(L"arguments"));
        EXPECT_EQ(read, Utf8FromWide(argument) + "\n") << line;
    }
}
#endif

// Nothing can be escaped within single quotes, so it's closes them, adds an escaped quote and
// opens them again. An empty argument needs its pair of quotes, or the shell would drop it.
TEST(QuotedForPosix, LeavesPlainArgumentsAsTheyAre) {
    EXPECT_EQ(QuotedForPosix(L"--cut=chapter"), L"--cut=chapter");
    EXPECT_EQ(QuotedForPosix(L"/books/a.txt"), L"/books/a.txt");
    EXPECT_EQ(QuotedForPosix(L"it's"), L"'it'\\''s'");
    EXPECT_EQ(QuotedForPosix(L""), L"''");
}

#ifdef _WIN32
// The output ends in a separator because it is a prefix to which piece names are added;
// OutputFolderFor gives the same folder without it.
constexpr const wchar_t* kBook = L"C:\\books\\Story.txt";
constexpr const wchar_t* kOutput = L"C:\\books\\Story\\";
#else
constexpr const wchar_t* kBook = L"/books/Story.txt";
constexpr const wchar_t* kOutput = L"/books/Story/";
#endif

TEST(CommandArguments, SayWhatTheChoicesDo) {
    ReaderChoices size;
    size.txt.cut = TxtCut::Size;
    size.txt.place = CutPlace::Characters;
    size.txt.encoding = PieceEncoding::Keep;
    ReaderChoices parts;
    parts.txt.cut = TxtCut::EqualParts;
    parts.txt.parts = 7;
    ReaderChoices chapters;
    chapters.txt.cut = TxtCut::ChaptersEach;
    chapters.txt.chaptersEach = 3;
    // With this naming no --name is written, unlike the defaults, which say --name=title.
    chapters.txt.naming = PieceNaming::Index;
    chapters.txt.encoding = PieceEncoding::Gb18030;
    ReaderChoices epub;
    epub.kind = OutputKind::Epub;
    ReaderChoices epubEach = epub;
    // With the whole book turned off, the 5 becomes --chapters=5. The fields left empty in the
    // plain EPUB case above produce no arguments.
    epubEach.epub = {false, 5, "风起", "某人", "zh-CN", L"cover.png"};
    ReaderChoices converted;
    converted.conversion = ChineseConfig::Tw2sp;
    ReaderChoices cleanedAll;
    // With the first six flags all set, a bare --clean is enough. The seventh flag is --unwrap,
    // which --clean does not bring along.
    cleanedAll.cleaning = {true, true, true, true, true, true, false, ""};
    ReaderChoices cleanedSome = epub;
    cleanedSome.conversion = ChineseConfig::S2t;
    // Three of the first six flags are set, so --clean has to name them: ads,blanks,spaces. The
    // last two fields become --unwrap and --remove.
    cleanedSome.cleaning = {false, true, false, true, false, true, true, "^广告 .*$"};

    struct Case {
        const char* what;
        ReaderChoices choices;
        BookSource source;
        std::vector<std::wstring> arguments;
    };
    const BookSource plain{kBook, std::nullopt, std::nullopt};
    // The encoding is passed on for any cut, but the heading pattern only where headings matter:
    // equal parts cut at lines leave it out.
    const BookSource told{kBook, TextEncoding::Big5, std::string("^## ")};
    const Case cases[] = {
        {"defaults", {}, plain, {L"--size=500", L"--cut=chapter", L"--name=title", L"--to=utf-8"}},
        {"size", size, plain, {L"--size=500", L"--cut=char", L"--to=keep"}},
        {"parts, heading not used",
         parts,
         told,
         {L"--parts=7", L"--cut=line", L"--to=utf-8", L"--encoding=big5"}},
        {"chapters",
         chapters,
         told,
         {L"--chapters=3", L"--to=gb18030", L"--encoding=big5", L"--heading=^## "}},
        {"one EPUB", epub, plain, {L"--format=epub"}},
        {"EPUB books",
         epubEach,
         plain,
         {L"--format=epub", L"--chapters=5", L"--title=风起", L"--author=某人", L"--language=zh-CN",
          L"--cover=cover.png"}},
        {"converted",
         converted,
         plain,
         {L"--size=500", L"--cut=chapter", L"--name=title", L"--to=utf-8", L"--convert=tw2sp"}},
        {"every cleaning rule",
         cleanedAll,
         plain,
         {L"--size=500", L"--cut=chapter", L"--name=title", L"--to=utf-8", L"--clean"}},
        {"some rules, unwrapped, a pattern, converted",
         cleanedSome,
         plain,
         {L"--format=epub", L"--convert=s2t", L"--clean=ads,blanks,spaces", L"--unwrap",
          L"--remove=^广告 .*$"}},
    };
    // The book and the output close every command, so the cases list the options alone.
    for (const Case& c : cases) {
        std::vector<std::wstring> expected = c.arguments;
        expected.push_back(kBook);
        expected.push_back(kOutput);
        EXPECT_EQ(CommandArguments(c.source, c.choices), expected) << c.what;
    }
    const std::vector<std::wstring> withToc =
        CommandArguments(plain, {}, std::wstring(L"book.toc"));
    // Third from the end is the place just before the book and the output.
    EXPECT_EQ(withToc[withToc.size() - 3], L"--toc=book.toc");
    const std::vector<std::wstring> dashed = CommandArguments({L"-book.txt", {}, {}}, size);
    // A book whose name begins with a dash would be read as an option, so "--" goes before it to
    // end the options.
    EXPECT_EQ(dashed[dashed.size() - 3], L"--");
}

TEST(ReaderChoices, OutputGoesToAFolderNamedAfterTheBook) {
    // With no folder chosen, the output goes next to the book.
    EXPECT_EQ(PiecePrefixFor(kBook, {}), kOutput);
    EXPECT_EQ(OutputFolderFor(L"Story.txt", {}), L"Story");
    // A book without an extension would share its name with its own folder, which cannot exist
    // beside it, so the folder gets a suffix.
    EXPECT_EQ(OutputFolderFor(L"Story", {}), L"Story_quillan");
#ifdef _WIN32
    EXPECT_EQ(OutputFolderFor(kBook, {L"D:\\out"}), L"D:\\out\\Story");
#else
    // The chosen folder already ends in a slash, and no second one is added.
    EXPECT_EQ(OutputFolderFor(kBook, {L"/out/"}), L"/out/Story");
#endif
}

// A bad value counts only while the choice that uses it is in force: parts of -1 pass under the
// default cut, but 0 parts are a fault once the cut is EqualParts.
TEST(ReaderChoices, FaultsAreFoundInTheChoiceInUse) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*change)(ReaderChoices&);
        std::optional<ChoiceFault> fault;
    };
    const Case cases[] = {
        {"defaults", [](ReaderChoices&) {}, std::nullopt},
        {"size 0", [](ReaderChoices& c) { c.txt.sizeKilobytes = 0; }, ChoiceFault::Size},
        {"size too large",
         [](ReaderChoices& c) { c.txt.sizeKilobytes = kLargestPieceKilobytes + 1; },
         ChoiceFault::Size},
        {"parts unused", [](ReaderChoices& c) { c.txt.parts = -1; }, std::nullopt},
        {"parts",
         [](ReaderChoices& c) {
             c.txt.cut = TxtCut::EqualParts;
             c.txt.parts = 0;
         },
         ChoiceFault::Parts},
        {"chapters",
         [](ReaderChoices& c) {
             c.txt.cut = TxtCut::ChaptersEach;
             c.txt.chaptersEach = -2;
         },
         ChoiceFault::ChaptersEach},
        {"EPUB books",
         [](ReaderChoices& c) {
             c.kind = OutputKind::Epub;
             // Both the kind and this flag must be set before the number of chapters in each EPUB
             // book is looked at.
             c.epub.wholeBook = false;
             c.epub.chaptersEach = 0;
         },
         ChoiceFault::EpubChapters},
        {"language",
         [](ReaderChoices& c) {
             c.kind = OutputKind::Epub;
             // An underscore is not accepted in a language tag; the form with a hyphen, zh-CN, is.
             c.epub.language = "zh_CN";
         },
         ChoiceFault::Language},
        {"a pattern to remove that does not compile",
         [](ReaderChoices& c) { c.cleaning.removePattern = "(["; }, ChoiceFault::RemovePattern},
    };
    for (const Case& c : cases) {
        // Every case starts from fresh defaults, which have no fault, so whatever is found comes
        // from its one change.
        ReaderChoices choices;
        c.change(choices);
        EXPECT_EQ(FindChoiceFault(choices), c.fault) << c.what;
    }
}

}  // namespace
}  // namespace quillan::model
