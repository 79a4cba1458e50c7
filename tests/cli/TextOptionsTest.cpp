// The options that cut text as text: --cut, --encoding, --to and --dry-run.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "EncodingSamples.h"
#include "TempFolder.h"
#include "UserNotice.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::Channel;
using testing::RecordingSink;

// One command line and the three parsed fields it must yield. An empty `encoding` stands both for
// no --encoding at all and for --encoding=auto.
struct TextOptionCase {
    std::vector<std::wstring> arguments;
    CutAt cutAt;
    std::optional<TextEncoding> encoding;
    PieceEncoding pieceEncoding;
};

// The first row pins the defaults. The others show that a value may follow its option as a
// separate argument, that GBK in capitals is taken and stored as Gb18030, and that a repeated
// option overrides the earlier one: big5 followed by auto leaves no encoding.
const TextOptionCase kTextOptions[] = {
    {{L"b.txt"}, CutAt::Byte, std::nullopt, PieceEncoding::Keep},
    {{L"--cut=char", L"b.txt"}, CutAt::Character, std::nullopt, PieceEncoding::Keep},
    {{L"--cut", L"line", L"--encoding=GBK", L"b.txt"},
     CutAt::Line,
     TextEncoding::Gb18030,
     PieceEncoding::Keep},
    {{L"--encoding=big5", L"--encoding=auto", L"b.txt"},
     CutAt::Byte,
     std::nullopt,
     PieceEncoding::Keep},
    // Converting implies whole characters, unless lines are asked for.
    {{L"--to=utf-8", L"b.txt"}, CutAt::Character, std::nullopt, PieceEncoding::Utf8},
    {{L"--to=utf-8-bom", L"--cut=line", L"b.txt"},
     CutAt::Line,
     std::nullopt,
     PieceEncoding::Utf8WithMark},
    {{L"--to=gbk", L"--encoding=utf-16be", L"b.txt"},
     CutAt::Character,
     TextEncoding::Utf16Be,
     PieceEncoding::Gb18030},
    {{L"--to=keep", L"--cut=byte", L"b.txt"}, CutAt::Byte, std::nullopt, PieceEncoding::Keep},
};

TEST(ParseCommandLine, ReadsTheTextOptions) {
    for (const TextOptionCase& c : kTextOptions) {
        // The first argument differs from row to row, so it is enough to tell which row failed.
        const std::string shown = Utf8FromWide(c.arguments[0]);
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        // The fields are read through the optional below, so a refused row must end the test here
        // rather than go on.
        ASSERT_TRUE(parsed.options.has_value()) << shown << ": " << Utf8FromWide(parsed.error);
        EXPECT_EQ(parsed.options->cutAt, c.cutAt) << shown;
        EXPECT_EQ(parsed.options->encoding, c.encoding) << shown;
        EXPECT_EQ(parsed.options->pieceEncoding, c.pieceEncoding) << shown;
    }
}

TEST(ParseCommandLine, RefusesTextOptionsItCannotTake) {
    struct Refusal {
        std::vector<std::wstring> arguments;
        std::wstring names;  // what the error must name
    };
    // For an unknown value the message must offer one that would be taken, such as "line" for
    // --cut=word. The first row refuses a byte cut only because --to converts; with --to=keep the
    // same cut is accepted above. In the last row --dry-run must not be swallowed as the value of
    // --to.
    const Refusal refusals[] = {
        {{L"--to=utf-8", L"--cut=byte", L"b.txt"}, L"--cut=byte"},
        {{L"--encoding=shift_jis", L"b.txt"}, L"big5"},
        {{L"--cut=word", L"b.txt"}, L"line"},
        {{L"--to=big5", L"b.txt"}, L"utf-8-bom"},
        {{L"--to", L"--dry-run", L"b.txt"}, L"--to needs a value"},
    };
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value()) << Utf8FromWide(refusal.arguments[0]);
        EXPECT_NE(parsed.error.find(refusal.names), std::wstring::npos)
            << Utf8FromWide(parsed.error);
    }
}

class TextOptionsTest : public ::testing::Test {
protected:
    // Fresh sinks replace the old ones on each call, so the recorded texts belong to the latest
    // run alone. A test that compares two runs must copy what it needs from the first before it
    // starts the second.
    int Run(const std::vector<std::wstring>& arguments) {
        m_out = RecordingSink{false, Channel::Out};
        m_err = RecordingSink{false, Channel::Err};
        return RunCommand(arguments, m_out, m_err);
    }
    // Name and size of each file the folder holds but the source.
    std::vector<std::wstring> PieceListing() const {
        std::vector<std::wstring> lines;
        for (const std::wstring& name : m_pieces.FileNames()) {
            const auto size = std::filesystem::file_size(m_pieces.Child(name));
            // Built in the exact shape of a dry run's line, path, tab, size and LF, so that the
            // two lists can be compared as they are, order included.
            lines.push_back(m_pieces.Child(name) + L"\t" + std::to_wstring(size) + L"\n");
        }
        return lines;
    }

    // The source lives apart from the output, so a listing of m_pieces never has to leave it out.
    // m_books must stay declared before m_source, whose initializer uses it.
    TempFolder m_books;
    TempFolder m_pieces;
    std::wstring m_source = m_books.Child(L"Story.txt");
    RecordingSink m_out{false, Channel::Out};
    RecordingSink m_err{false, Channel::Err};
};

TEST_F(TextOptionsTest, ADryRunListsExactlyWhatTheCommandThenWrites) {
    Bytes gbk;
    for (int n = 0; n < 40; ++n) gbk += Bytes(quillan::testing::kGbkText) + "\r\n";
    const std::vector<std::vector<std::wstring>> commands = {
        {L"--size=4"},
        {L"--size=4", L"--cut=line"},
        {L"--chars=700", L"--cut=char"},
        {L"--parts=3", L"--cut=line", L"--to=utf-8-bom"},
        {L"--size=5", L"--to=utf-8"},
    };
    // Taken by value, because each round appends the source and the output prefix to its own copy.
    for (std::vector<std::wstring> command : commands) {
        const std::string shown = Utf8FromWide(command[0] + L" " + command.back());
        WriteBytes(m_source, gbk);
        command.push_back(m_source);
        command.push_back(m_pieces.Prefix());
        std::vector<std::wstring> dry = command;
        dry.insert(dry.begin(), L"--dry-run");
        ASSERT_EQ(Run(dry), kExitSuccess) << shown << Utf8FromWide(m_err.AllText());
        // Checked before the real run: files found here could only come from the dry run, as the
        // end of each round empties the folder.
        EXPECT_TRUE(m_pieces.FileNames().empty()) << shown;
        // Copied now, since the next Run replaces m_out.
        const std::vector<std::wstring> listed = m_out.Texts();
        EXPECT_NE(m_err.AllText().find(L"encoding: GB18030\n"), std::wstring::npos) << shown;
        EXPECT_NE(m_err.AllText().find(L"dry run: " + std::to_wstring(listed.size()) + L" pieces"),
                  std::wstring::npos)
            << shown;

        ASSERT_EQ(Run(command), kExitSuccess) << shown;
        EXPECT_EQ(listed, PieceListing()) << shown;
        // Keeps the comparison meaningful: two empty lists, or a source that was never cut, would
        // also be equal.
        EXPECT_GT(listed.size(), 1u) << shown;
        // Pieces left behind would fail the next round's check for an empty folder and add lines
        // to its PieceListing.
        for (const std::wstring& name : m_pieces.FileNames()) {
            std::filesystem::remove(m_pieces.Child(name));
        }
    }
}

// --quiet leaves a dry run its listing, the output asked for, and nothing
// else: no encoding and no summary, for pieces of text and EPUB books alike.
TEST_F(TextOptionsTest, AQuietDryRunListsThePiecesAlone) {
    // A title, then three chapters of twenty lines each, which gives the cuts by size and by
    // chapter something to work on.
    Bytes book = "风云录\r\n\r\n";
    for (const char* heading : {"第一章 山雨欲来", "第二章 风起", "第三章 云涌"}) {
        book += std::string(heading) + "\r\n";
        for (int line = 0; line < 20; ++line) book += "　　天色暗了。\r\n";
    }
    WriteBytes(m_source, book);
    const std::vector<std::wstring> commands[] = {
        {L"--size=1"},
        {L"--size=1", L"--to=utf-8"},
        {L"--chapters=1", L"--name=title"},
        {L"--format=epub", L"--chapters=1"},
    };
    for (std::vector<std::wstring> command : commands) {
        const std::string shown = Utf8FromWide(command[0]);
        command.insert(command.begin(), L"--dry-run");
        command.insert(command.end(), {m_source, m_pieces.Prefix()});
        ASSERT_EQ(Run(command), kExitSuccess) << shown << Utf8FromWide(m_err.AllText());
        const std::wstring listing = m_out.AllText();
        // The loud run must have a summary; otherwise the empty error text of the quiet run would
        // prove nothing.
        EXPECT_NE(m_err.AllText().find(L"dry run: "), std::wstring::npos) << shown;
        command.insert(command.begin(), L"--quiet");
        ASSERT_EQ(Run(command), kExitSuccess) << shown << Utf8FromWide(m_err.AllText());
        EXPECT_EQ(m_out.AllText(), listing) << shown;
        EXPECT_NE(listing, L"") << shown;
        EXPECT_EQ(m_err.AllText(), L"") << shown;
        EXPECT_TRUE(m_pieces.FileNames().empty()) << shown;
    }
}

// Every piece name leads to a file of its own, however many pieces there are.
TEST_F(TextOptionsTest, ADryRunOfManyPiecesListsThemAll) {
    // The expected figures count two bytes of this source to each piece: 6000 bytes make 3000
    // pieces. Numbering starts at 0, so the last is Story2999, one digit longer than names such as
    // Story000.
    WriteBytes(m_source, Bytes(3000 * 2, 'a'));
    ASSERT_EQ(Run({L"--dry-run", L"--chars=1", m_source, m_pieces.Prefix()}), kExitSuccess)
        << Utf8FromWide(m_err.AllText());
    const std::vector<std::wstring> listed = m_out.Texts();
    // An assertion, because back() on an empty list is undefined.
    ASSERT_EQ(listed.size(), 3000u);
    EXPECT_EQ(listed.back(), m_pieces.Prefix() + L"Story2999.txt\t2\n");
    EXPECT_NE(m_err.AllText().find(L"dry run: 3000 pieces, 6000 bytes"), std::wstring::npos);
}

// What the system would refuse, the dry run refuses in the same words,
// without writing: a folder that is missing, read-only, or a file, and a
// name too long for the file system.
TEST_F(TextOptionsTest, ADryRunFailsWhereTheCommandWould) {
    WriteBytes(m_source, Bytes(3000, 'a'));
    const std::filesystem::path readOnly = m_pieces.Path() / "read-only";
    std::filesystem::create_directory(readOnly);
    // Takes the write permission from everyone; the end of the test gives the owner's back.
    std::filesystem::permissions(readOnly,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    WriteBytes(m_pieces.Path() / "file", "x");
    // The source name has 250 + 4 = 254 characters and fits the usual limit of 255. A piece adds
    // at least three digits, 250 + 3 + 4 = 257, and no longer fits.
    const std::wstring longStem(250, L'n');
    WriteBytes(m_books.Path() / (Utf8FromWide(longStem) + ".txt"), Bytes(3000, 'a'));
    struct Case {
        std::wstring source;
        std::wstring output;
        bool refused;  // where the system lets anyone write, a read-only folder is no refusal
    };
    const Case cases[] = {
        {m_source, m_pieces.Child(L"missing/"), true},
        {m_source, m_pieces.Child(L"file/"), true},
        {m_books.Child(longStem + L".txt"), m_pieces.Prefix(), true},
        {m_source, m_pieces.Child(L"read-only/"), false},
    };
    for (const Case& c : cases) {
        const std::string shown = Utf8FromWide(c.output);
        const int dryStatus = Run({L"--dry-run", L"--size=1", c.source, c.output});
        // Only the dry run names the encoding.
        std::wstring dryErrors = m_err.AllText();
        // rfind with position 0 tests for a prefix. The erase takes the first line with its LF;
        // without an LF, npos + 1 wraps to 0 and nothing is erased.
        if (dryErrors.rfind(L"encoding: ", 0) == 0) dryErrors.erase(0, dryErrors.find(L'\n') + 1);
        // Only the two entries made above may be there after the dry run.
        EXPECT_EQ(m_pieces.FileNames(), (std::vector<std::wstring>{L"file", L"read-only"}))
            << shown;
        const int status = Run({L"--size=1", c.source, c.output});
        // Holds for every case, also for the read-only folder, where the outcome depends on the
        // rights of whoever runs the test.
        EXPECT_EQ(dryStatus, status) << shown << Utf8FromWide(dryErrors);
        if (c.refused) {
            EXPECT_EQ(status, kExitFailure) << shown;
        }
        if (status == kExitFailure) {
            EXPECT_EQ(dryErrors, m_err.AllText()) << shown;
            EXPECT_EQ(m_out.AllText(), L"") << shown;
        }
    }
    // The loop above uses only EXPECT checks, which do not leave the test, so a mismatch there
    // cannot skip this line.
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

TEST_F(TextOptionsTest, NamesTheEncodingInUseAndAsksForOneItCannotTell) {
    Bytes gbk;
    for (int n = 0; n < 10; ++n) gbk += Bytes(quillan::testing::kGbkText) + "\r\n";
    WriteBytes(m_source, gbk);
    EXPECT_EQ(Run({L"--verbose", L"--size=1", L"--cut=line", m_source, m_pieces.Prefix()}),
              kExitSuccess);
    EXPECT_EQ(m_err.AllText(), L"encoding: GB18030\n");

    // Converting needs a known source encoding. This text gives none the program can settle on, so
    // the run must fail and point to the option that names it.
    Bytes japanese;
    for (int n = 0; n < 10; ++n) japanese += Bytes(quillan::testing::kShiftJisText) + "\r\n";
    WriteBytes(m_source, japanese);
    EXPECT_EQ(Run({L"--size=1", L"--to=utf-8", m_source, m_pieces.Prefix()}), kExitFailure);
    EXPECT_NE(m_err.AllText().find(L"--encoding"), std::wstring::npos);
}

// A byte cut names the encoding that the split goes by: the one asked for,
// else the one its mark or its text tells.
TEST_F(TextOptionsTest, AByteCutNamesTheEncodingItGoesBy) {
    Bytes gbk;
    for (int n = 0; n < 10; ++n) gbk += Bytes(quillan::testing::kGbkText) + "\r\n";
    struct Case {
        std::vector<std::wstring> options;
        Bytes source;
        std::wstring named;
    };
    // The first two rows ask for Big5 on GBK text: the option wins over what the text tells. The
    // last has no option, and its leading FE FF decides.
    const Case cases[] = {
        {{L"--verbose", L"--encoding=big5"}, gbk, L"Big5"},
        {{L"--dry-run", L"--encoding=big5"}, gbk, L"Big5"},
        {{L"--verbose"}, gbk, L"GB18030"},
        {{L"--dry-run", L"--encoding=utf-16le"}, Bytes(3000, 'a'), L"UTF-16LE"},
        {{L"--verbose"}, "\xFE\xFF" + Bytes(3000, 'a'), L"UTF-16BE"},
    };
    for (const Case& c : cases) {
        WriteBytes(m_source, c.source);
        std::vector<std::wstring> command = c.options;
        // The folder is not emptied between rows, so a later split must also succeed where pieces
        // of an earlier one lie.
        command.insert(command.end(), {L"--size=1", m_source, m_pieces.Prefix()});
        EXPECT_EQ(Run(command), kExitSuccess) << Utf8FromWide(c.named);
        // Only the start is compared, because a dry run writes its summary after this line.
        EXPECT_TRUE(m_err.AllText().starts_with(L"encoding: " + c.named + L"\n"))
            << Utf8FromWide(m_err.AllText());
        // The first mention stands at position 0, so a search from 1 finds only a second one.
        EXPECT_EQ(m_err.AllText().find(L"encoding: ", 1), std::wstring::npos);
    }
}

// Parts smaller than the source's byte-order mark: the first piece holds
// the mark and text after it, not the mark alone.
TEST_F(TextOptionsTest, AByteCutWritesNoPieceOfTheMarkAlone) {
    const Bytes mark = "\xEF\xBB\xBF";
    WriteBytes(m_source, mark + "abcdef");
    ASSERT_EQ(Run({L"--parts=3", m_source, m_pieces.Prefix()}), kExitSuccess);
    std::vector<Bytes> pieces;
    for (const std::wstring& name : m_pieces.FileNames()) {
        pieces.push_back(quillan::testing::ReadBytes(m_pieces.Child(name)));
    }
    // Nine bytes in three parts would be three each, and the first would be just the mark. Instead
    // it also takes "a", the next takes the three bytes up to offset 7, and the last the remaining
    // two. Each later piece gets a mark of its own.
    EXPECT_EQ(pieces, (std::vector<Bytes>{mark + "a", mark + "bcd", mark + "ef"}));
}

}  // namespace
}  // namespace quillan::cli
