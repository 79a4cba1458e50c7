// --toc=FILE: an edited table of contents in place of the headings found.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::ReadBytes;
using quillan::testing::WriteBytes;

// The entry `name` of the zip at `path`, as libzip reads it.
Bytes ZipEntry(const std::filesystem::path& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    EXPECT_NE(archive, nullptr) << path;
    if (!archive) return {};
    Bytes bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(archive, name, 0);
        bytes.assign(stat.size, '\0');
        EXPECT_EQ(zip_fread(file, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
    }
    zip_discard(archive);
    return bytes;
}

// The file `name` in `folder`: outside Windows, a path of UTF-8 bytes,
// which the C locale of the tests cannot make of a wide name.
std::filesystem::path PathOf(const std::filesystem::path& folder, const std::wstring& name) {
#ifdef _WIN32
    return folder / name;
#else
    return folder / Utf8FromWide(name);
#endif
}

// The texts of the <a> elements, in order: a nav's entries.
std::vector<std::string> LinkTexts(const Bytes& nav) {
    // The table of contents, without the landmarks after it.
    const Bytes xml = nav.substr(0, nav.find("<nav epub:type=\"landmarks\""));
    std::vector<std::string> texts;
    for (std::size_t at = xml.find("<a "); at != Bytes::npos; at = xml.find("<a ", at + 1)) {
        const std::size_t from = xml.find('>', at) + 1;
        texts.push_back(xml.substr(from, xml.find("</a>", from) - from));
    }
    return texts;
}

class TocOptionTest : public testing::BookCommandTest {
protected:
    std::wstring m_toc = m_books.Child(L"toc.txt");

    // The names of the files written, in order; outside Windows made of
    // their UTF-8 bytes, as the C locale of the tests cannot.
    std::vector<std::wstring> WrittenNames() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_pieces.Path())) {
#ifdef _WIN32
            names.push_back(entry.path().filename().wstring());
#else
            names.push_back(WideFromUtf8(entry.path().filename().string()));
#endif
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Line 3, 5 and 7 are headings by the built-in rules.
const Bytes kBook =
    "风云录\n\n第一章 山雨欲来\n　　天色暗了。\n第二章 风起\n　　他走了。\n第三章 "
    "夜归\n　　灯亮了。\n";
// Line 5 is removed, line 7 retitled; an editor may leave a BOM and CR LFs.
const Bytes kEdited = "3\t第一章 山雨欲来\n7\t第三章 归来\n";
const Bytes kEditedCrLf =
    "\xEF\xBB\xBF"
    "3\t第一章 山雨欲来\r\n7\t第三章 归来\r\n";

TEST_F(TocOptionTest, ARemovedLineJoinsTheChapterBeforeAndATitleNamesItsPiece) {
    struct Case {
        Bytes toc;
        std::vector<std::wstring> arguments;  // before the source and output
        std::vector<std::wstring> files;
    };
    const Case cases[] = {
        {kEdited,
         {L"--chapters=1", L"--name=title"},
         {L"Story000 风云录.txt", L"Story001 第一章 山雨欲来.txt", L"Story002 第三章 归来.txt"}},
        {kEditedCrLf,
         {L"--chapters=1", L"--name=title"},
         {L"Story000 风云录.txt", L"Story001 第一章 山雨欲来.txt", L"Story002 第三章 归来.txt"}},
        {kEdited, {L"--format=epub"}, {L"Story.epub"}},
        {kEditedCrLf, {L"--format=epub", L"--chapters=1"}, {L"Story000.epub", L"Story001.epub"}},
    };
    WriteBytes(m_source, kBook);
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8FromWide(c.arguments[0]));
        std::filesystem::remove_all(m_pieces.Path());
        std::filesystem::create_directories(m_pieces.Path());
        WriteBytes(m_toc, c.toc);
        std::vector<std::wstring> arguments = c.arguments;
        arguments.insert(arguments.end(), {L"--toc=" + m_toc, m_source, m_pieces.Prefix()});
        ASSERT_EQ(Run(arguments), kExitSuccess) << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(WrittenNames(), c.files);
        // The text is the book's, the retitled line as it was (the pieces'
        // lines end in CR LF).
        if (c.files.size() == 3 && c.files[0].ends_with(L".txt")) {
            EXPECT_EQ(ReadBytes(PathOf(m_pieces.Path(), c.files[1])),
                      "第一章 山雨欲来\r\n　　天色暗了。\r\n第二章 风起\r\n　　他走了。\r\n");
            EXPECT_EQ(ReadBytes(PathOf(m_pieces.Path(), c.files[2])),
                      "第三章 夜归\r\n　　灯亮了。\r\n");
        }
        if (c.files.size() == 1) {
            EXPECT_EQ(LinkTexts(ZipEntry(PathOf(m_pieces.Path(), c.files[0]), "OEBPS/nav.xhtml")),
                      (std::vector<std::string>{"Story", "第一章 山雨欲来", "第三章 归来"}));
        }
        // The front matter is in the first book, with the first chapter.
        if (c.files.size() == 2) {
            EXPECT_EQ(LinkTexts(ZipEntry(PathOf(m_pieces.Path(), c.files[1]), "OEBPS/nav.xhtml")),
                      std::vector<std::string>{"第三章 归来"});
        }
    }
}

// A line is a heading because the file lists it, though no rule would take
// it, nor even look at it closely.
TEST_F(TocOptionTest, AnyLineListedIsAHeading) {
    WriteBytes(m_source, "第一章 山雨欲来\n天色暗了。\n他走了。\n灯亮了。\n");
    WriteBytes(m_toc, "1\t第一章 山雨欲来\n3\t插曲\n");
    ASSERT_EQ(Run({L"--dry-run", L"--chapters=1", L"--name=title", L"--toc=" + m_toc, m_source,
                   m_pieces.Prefix()}),
              kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    const std::wstring prefix = m_pieces.Prefix();
    EXPECT_EQ(m_out.AllText(), prefix + L"Story000 第一章 山雨欲来.txt\t41\t第一章 山雨欲来\n" +
                                   prefix + L"Story001 插曲.txt\t28\t插曲\n");
}

// What --list-chapters prints, given back unedited, changes nothing: a
// volume, a table of contents at the front and a heading written twice
// included.
TEST_F(TocOptionTest, TheListingGivenBackGivesTheSamePieces) {
    WriteBytes(
        m_source,
        "风云录\n\n目录\n第一章 山雨欲来\n第二章 风起\n\n第一卷 初\n第一章 山雨欲来\n"
        "第一章 山雨欲来\n　　天色暗了。\n\n第二章 风起\n　　他走了。\n番外 夜归\n　　完。\n");
    ASSERT_EQ(Run({L"--list-chapters", m_source}), kExitSuccess);
    WriteBytes(m_toc, Utf8FromWide(m_out.AllText()));
    const std::vector<std::vector<std::wstring>> runs = {
        {L"--dry-run", L"--chapters=1", L"--name=title"},
        {L"--dry-run", L"--chapters=2"},
        {L"--dry-run", L"--cut=chapter", L"--parts=2", L"--name=title"},
        {L"--dry-run", L"--format=epub"},
        {L"--dry-run", L"--format=epub", L"--chapters=1"},
    };
    for (std::vector<std::wstring> arguments : runs) {
        SCOPED_TRACE(Utf8FromWide(arguments[1]));
        arguments.insert(arguments.end(), {m_source, m_pieces.Prefix()});
        ASSERT_EQ(Run(arguments), kExitSuccess) << Utf8FromWide(m_err.AllText());
        const std::wstring found = m_out.AllText();
        arguments.insert(arguments.begin(), L"--toc=" + m_toc);
        ASSERT_EQ(Run(arguments), kExitSuccess) << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(m_out.AllText(), found) << Utf8FromWide(arguments[1] + L" " + arguments[2]);
        EXPECT_NE(found.find(L"第一卷"), std::wstring::npos);
    }
}

// A file that names no heading of the book is refused as a wrong command
// line, naming the file and its line, and nothing is written.
TEST_F(TocOptionTest, RefusesAFileThatIsNoTableOfTheBook) {
    struct Refusal {
        Bytes toc;
        std::wstring says;  // after the file's name
    };
    const Refusal refusals[] = {
        {"3\t第一章\nno tab\n", L":2: not a heading's line number"},
        {"5\t第二章\n3\t第一章\n", L":2: not a heading's line number above the one before"},
        {"3\t第一章\n3\t第一章\n", L":2: not a heading's line number above the one before"},
        {"\n\n0\t第一章\n", L":3: not a heading's line number"},
        {"3\t\n", L":1: not a heading's line number"},
        {"3\t\xFF\xFE\n", L":1: not a heading's line number"},
        {"3\t第一章\r\n9\t尾声\r\n", L":2: the book has no line 9"},
        {"99999999999\t尾声\n", L":1: the book has no line 99999999999"},
    };
    WriteBytes(m_source, kBook);
    for (const Refusal& refusal : refusals) {
        WriteBytes(m_toc, refusal.toc);
        EXPECT_EQ(Run({L"--chapters=1", L"--toc=" + m_toc, m_source, m_pieces.Prefix()}),
                  kExitUsage)
            << refusal.toc;
        EXPECT_EQ(m_err.AllText().rfind(L"quillan: " + m_toc + refusal.says, 0), 0u)
            << Utf8FromWide(m_err.AllText());
        EXPECT_NE(m_err.AllText().find(L"Try 'quillan --help'"), std::wstring::npos);
        EXPECT_TRUE(WrittenNames().empty());
    }
    const std::wstring missing = m_books.Child(L"none.txt");
    EXPECT_EQ(Run({L"--format=epub", L"--toc=" + missing, m_source, m_pieces.Prefix()}),
              kExitUsage);
    EXPECT_NE(m_err.AllText().find(L"cannot read the table of contents \"" + missing + L"\""),
              std::wstring::npos)
        << Utf8FromWide(m_err.AllText());
    EXPECT_TRUE(WrittenNames().empty());
}

TEST(ParseCommandLine, TakesATocOnlyWhereChaptersAreCut) {
    struct Refusal {
        std::vector<std::wstring> arguments;
        std::wstring error;  // its start
    };
    const Refusal refusals[] = {
        {{L"--toc=t.txt", L"b.txt"}, L"--toc names the chapter headings"},
        {{L"--toc=t.txt", L"--cut=line", L"--size=9", L"b.txt"}, L"--toc names the chapter"},
        {{L"--toc=t.txt", L"--list-chapters", L"b.txt"}, L"--list-chapters and --toc"},
        {{L"--toc=t.txt", L"--heading=^第", L"--chapters=1", L"b.txt"}, L"--toc and --heading"},
        {{L"--toc=", L"--chapters=1", L"b.txt"}, L"--toc needs a file's name"},
    };
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value()) << Utf8FromWide(refusal.error);
        EXPECT_EQ(parsed.error.rfind(refusal.error, 0), 0u) << Utf8FromWide(parsed.error);
    }
    const ParsedCommandLine taken =
        ParseCommandLine({L"--toc", L"t.txt", L"--dry-run", L"--chapters=2", L"b.txt"});
    ASSERT_TRUE(taken.options.has_value()) << Utf8FromWide(taken.error);
    EXPECT_EQ(taken.options->tocPath, std::optional<std::wstring>(L"t.txt"));
}

}  // namespace
}  // namespace quillan::cli
