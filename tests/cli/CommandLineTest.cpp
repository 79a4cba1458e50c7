/*
 * Checks the command line in two layers. Parser tests hand argument lists to ParseCommandLine and
 * compare the options or the error text that come back. The others call RunCommand in this process
 * on a source in a temporary folder, then compare the exit status, the text that reached two
 * recording sinks and the files left behind. System failures are provoked by putting a
 * FaultyFileSystem in use through a ScopedFileSystem, and languages are switched by a
 * ScopedCatalogue; both last until the end of their block, so their place in a test decides which
 * runs they affect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>

#include "CliDoubles.h"
#include "CommandLine.h"
#include "FaultyFileSystem.h"
#include "FileSystem.h"
#include "ProgramCatalogue.h"
#include "TempFolder.h"
#include "TextStream.h"
#include "Translation.h"
#include "UserNotice.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::Bytes;
using quillan::testing::TempFolder;
using quillan::testing::WriteBytes;
using testing::Channel;
using testing::RecordingSink;

// An accepted command line and the options it must give. The arguments start after the program
// name.
struct ParseCase {
    std::vector<std::wstring> arguments;
    Action action;
    ModeValue mode;
    std::wstring source;
    // nullopt means that no OUTPUT was given, which is not the same as an empty one: `b.txt ""`
    // must give L"".
    std::optional<std::wstring> output;
};

// Without a mode option the result is FixedSize 500, also for --help and --version. A --size
// counts units of 1024 bytes, so 4194303 is the last value whose byte count fits 32 bits: 4194303
// * 1024 = 4294966272, while 4194304 * 1024 is exactly 2^32. The upper limits do not make a large
// negative value an error: -99999999999 is accepted and gives 0.
const ParseCase kAccepted[] = {
    {{L"book.txt"}, Action::Split, {SplitMode::FixedSize, 500}, L"book.txt", std::nullopt},
    {{L"--size=300", L"b.txt", L"out/"},
     Action::Split,
     {SplitMode::FixedSize, 300},
     L"b.txt",
     L"out/"},
    {{L"--size", L"300", L"b.txt"},
     Action::Split,
     {SplitMode::FixedSize, 300},
     L"b.txt",
     std::nullopt},
    {{L"b.txt", L"--size=-1"}, Action::Split, {SplitMode::FixedSize, -1}, L"b.txt", std::nullopt},
    {{L"--size", L"-1", L"b.txt"},
     Action::Split,
     {SplitMode::FixedSize, -1},
     L"b.txt",
     std::nullopt},
    {{L"--parts=10", L"b.txt"}, Action::Split, {SplitMode::EqualParts, 10}, L"b.txt", std::nullopt},
    {{L"--chars=200000", L"b.txt"},
     Action::Split,
     {SplitMode::CharCount, 200000},
     L"b.txt",
     std::nullopt},
    // The largest values whose pieces are the size asked; a negative value
    // is read as the dialog reads it, wrapping as it does.
    {{L"--size=4194303", L"b.txt"},
     Action::Split,
     {SplitMode::FixedSize, 4194303},
     L"b.txt",
     std::nullopt},
    {{L"--chars=2147483647", L"b.txt"},
     Action::Split,
     {SplitMode::CharCount, 2147483647},
     L"b.txt",
     std::nullopt},
    {{L"--size=-4194303", L"b.txt"},
     Action::Split,
     {SplitMode::FixedSize, -4194303},
     L"b.txt",
     std::nullopt},
    {{L"--size=-99999999999", L"b.txt"},
     Action::Split,
     {SplitMode::FixedSize, 0},
     L"b.txt",
     std::nullopt},
    {{L"--chapters=007", L"b.txt"},
     Action::Split,
     {SplitMode::Chapters, 7},
     L"b.txt",
     std::nullopt},
    {{L"b.txt", L""}, Action::Split, {SplitMode::FixedSize, 500}, L"b.txt", L""},
    {{L"--", L"-odd.txt"}, Action::Split, {SplitMode::FixedSize, 500}, L"-odd.txt", std::nullopt},
    {{L"--parts", L"-5", L"b.txt"},
     Action::Split,
     {SplitMode::EqualParts, -5},
     L"b.txt",
     std::nullopt},
    {{L"--help"}, Action::ShowHelp, {SplitMode::FixedSize, 500}, L"", std::nullopt},
    {{L"--version"}, Action::ShowVersion, {SplitMode::FixedSize, 500}, L"", std::nullopt},
};

TEST(ParseCommandLine, ReadsModeSourceAndOutput) {
    for (const ParseCase& c : kAccepted) {
        // Only the first argument labels a failure, and an empty list is guarded against before
        // element 0 is read.
        const std::string shown = Utf8FromWide(c.arguments.empty() ? L"" : c.arguments[0]);
        const ParsedCommandLine parsed = ParseCommandLine(c.arguments);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional. It ends the test, so the rows after a refused one are not tried.
        ASSERT_TRUE(parsed.options.has_value()) << shown << ": " << Utf8FromWide(parsed.error);
        const Options& options = *parsed.options;
        EXPECT_EQ(options.action, c.action) << shown;
        // Both halves of the mode are compared: --size=10 and --parts=10 would differ in m_nMode
        // alone.
        EXPECT_EQ(options.mode.m_nMode, c.mode.m_nMode) << shown;
        EXPECT_EQ(options.mode.m_nValue, c.mode.m_nValue) << shown;
        EXPECT_EQ(options.source, c.source) << shown;
        EXPECT_EQ(options.output, c.output) << shown;
    }
}

TEST(ParseCommandLine, RefusesMalformedCommandLines) {
    // These rows must be refused with some error text; the wording is checked in other tests. They
    // cover no arguments at all, two modes at once, an unknown option, a --size that ends the line
    // without its value, and --jobs values that are zero, a word or above the limit.
    const std::vector<std::vector<std::wstring>> refused = {
        {},
        {L"--size=1", L"--parts=2", L"b.txt"},
        {L"--list-chapters", L"a.txt", L"out/", L"extra"},
        {L"--bogus", L"b.txt"},
        {L"--jobs=0", L"a.txt", L"b.txt", L"out/"},
        {L"--jobs=two", L"a.txt", L"b.txt", L"out/"},
        {L"--jobs=257", L"a.txt", L"b.txt", L"out/"},
        {L"--list-chapters", L"--jobs=2", L"a.txt"},
        {L"b.txt", L"--size"},
        // An option or "--" where a value should stand is not taken as the value.
        {L"--size", L"--verbose", L"b.txt"},
        {L"--parts", L"--", L"b.txt"},
        {L"--chars", L"-q", L"b.txt"},
    };
    for (const auto& arguments : refused) {
        const ParsedCommandLine parsed = ParseCommandLine(arguments);
        EXPECT_FALSE(parsed.options.has_value()) << arguments.size() << " arguments";
        EXPECT_FALSE(parsed.error.empty());
    }
}

// A value that is no number, or whose pieces would not be the size it
// asks for, is refused by name, with the value.
TEST(ParseCommandLine, RefusesAModeValueThatIsNoNumberOrTooLarge) {
    struct Refusal {
        std::vector<std::wstring> arguments;
        // The whole error as the parser returns it. RunCommand puts "quillan: " before it and the
        // pointer to the help after it.
        std::wstring error;
    };
    // The value is quoted back as typed, so 0004194305 keeps its zeros although it is compared as
    // 4194305. The last row has twenty digits, more than 64 bits can hold, and must still be
    // called too large, not "no number"; a parser that let the value wrap could take it for a
    // small one. A separate argument counts as the value even when it looks like a file name,
    // which is why `--size book.txt out/` complains about book.txt.
    const Refusal refusals[] = {
        {{L"--size", L"book.txt", L"out/"}, L"--size takes a number, not \"book.txt\""},
        {{L"--size=12ab", L"b.txt"}, L"--size takes a number, not \"12ab\""},
        {{L"--parts=x", L"b.txt"}, L"--parts takes a number, not \"x\""},
        {{L"--size=", L"b.txt"}, L"--size takes a number, not \"\""},
        {{L"--chapters", L"1.5", L"b.txt"}, L"--chapters takes a number, not \"1.5\""},
        {{L"--chars", L"-", L"b.txt"}, L"--chars takes a number, not \"-\""},
        {{L"--size= 5", L"b.txt"}, L"--size takes a number, not \" 5\""},
        {{L"--size=+5", L"b.txt"}, L"--size takes a number, not \"+5\""},
        {{L"--size=4194304", L"b.txt"}, L"--size takes at most 4194303, not 4194304"},
        {{L"--size=4194305", L"b.txt"}, L"--size takes at most 4194303, not 4194305"},
        {{L"--size=0004194305", L"b.txt"}, L"--size takes at most 4194303, not 0004194305"},
        {{L"--chars=2147483648", L"b.txt"}, L"--chars takes at most 2147483647, not 2147483648"},
        {{L"--parts", L"99999999999999999999", L"b.txt"},
         L"--parts takes at most 2147483647, not 99999999999999999999"},
    };
    for (const Refusal& refusal : refusals) {
        const ParsedCommandLine parsed = ParseCommandLine(refusal.arguments);
        EXPECT_FALSE(parsed.options.has_value()) << Utf8FromWide(refusal.error);
        EXPECT_EQ(parsed.error, refusal.error);
    }
}

// Gives a test an empty folder, the path of a source in it and one sink for each output channel.
// The source is only a name until the test writes it.
class RunCommandTest : public ::testing::Test {
protected:
    // The sinks keep what earlier calls wrote, so a test that calls this twice sees both outputs
    // joined. Use RunAfresh, or local sinks, when a run must be judged alone.
    int Run(const std::vector<std::wstring>& arguments) {
        return RunCommand(arguments, m_out, m_err);
    }
    // Run, with what the sinks recorded before cleared.
    int RunAfresh(const std::vector<std::wstring>& arguments) {
        // A sink made without a transcript creates its own, so assigning a new one drops the old
        // records. It also means the two channels are recorded apart: their order relative to each
        // other cannot be checked here.
        m_out = RecordingSink{false, Channel::Out};
        m_err = RecordingSink{false, Channel::Err};
        return Run(arguments);
    }

    // Must be declared before m_source, whose initializer asks it for a path; members are
    // initialized in the order of declaration.
    TempFolder m_folder;
    std::wstring m_source = m_folder.Child(L"Story.txt");
    RecordingSink m_out{false, Channel::Out};
    RecordingSink m_err{false, Channel::Err};
};

TEST_F(RunCommandTest, WritesThePiecesBesideTheSourceAndReportsOnStandardOutput) {
    // With --size=1 a piece holds 1024 bytes, so 2048 bytes give exactly two pieces, numbered 000
    // and 001.
    WriteBytes(m_source, Bytes(2048, 'a'));
    EXPECT_EQ(Run({L"--size=1", m_source}), kExitSuccess);
    EXPECT_EQ(m_out.AllText(), std::wstring(notices::kSplitComplete) + L"\n");
    EXPECT_EQ(m_err.AllText(), L"");
    // The whole listing is compared, so a leftover temporary file or a third, empty piece would
    // fail the test as well.
    EXPECT_EQ(m_folder.FileNames(),
              (std::vector<std::wstring>{L"Story.txt", L"Story000.txt", L"Story001.txt"}));
}

TEST_F(RunCommandTest, UsesTheOutputTextUnchangedAsThePrefix) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    EXPECT_EQ(Run({L"--parts", L"2", m_source, m_folder.Child(L"Out")}), kExitSuccess);
    // No separator is put between OUTPUT and the piece's name: the prefix "Out" and "Story001.txt"
    // join into "OutStory001.txt" beside the source.
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "OutStory001.txt"));
}

// OUTPUT naming an existing folder is that folder, however it ends; any
// other OUTPUT is the start of every piece's name.
TEST_F(RunCommandTest, AnOutputThatIsAFolderGetsThePiecesInside) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    std::filesystem::create_directory(m_folder.Path() / "out");
    const std::wstring out = m_folder.Child(L"out");
    // The folder's prefix ends in the separator of the platform, so its last character serves to
    // build the expected paths.
    const std::wstring separator = m_folder.Prefix().substr(m_folder.Prefix().size() - 1);
    struct Case {
        std::wstring output;
        std::wstring firstPiece;
    };
    // The same folder is given with and without its separator, and both must lead to one path.
    // With "x-" after the separator the text is no existing folder any more and becomes a prefix
    // inside it; "missing" does not exist, so it is a prefix too.
    std::vector<Case> cases = {
        {out, out + separator + L"Story000.txt"},
        {out + separator, out + separator + L"Story000.txt"},
        {out + separator + L"x-", out + separator + L"x-Story000.txt"},
        {m_folder.Child(L"missing"), m_folder.Child(L"missingStory000.txt")},
#ifdef _WIN32
        // "D:\out dir\" as the C runtime hands it over.
        {out + L"\"", out + L"\\Story000.txt"},
        {out + L"/", out + L"/Story000.txt"},
#endif
    };
    for (const Case& c : cases) {
        // This `out` hides the path of the same name until the end of the loop body; the run after
        // the loop uses the path again.
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        // A dry run lists the pieces without writing them, so the cases cannot influence one
        // another through files left behind.
        EXPECT_EQ(RunCommand({L"--dry-run", L"--parts=2", m_source, c.output}, out, err),
                  kExitSuccess)
            << Utf8FromWide(c.output) << Utf8FromWide(err.AllText());
        // Guards the access to element 0 below.
        ASSERT_FALSE(out.Texts().empty()) << Utf8FromWide(c.output);
        // A dry run's line is the path, a tab and the size in bytes: 2048 bytes in two parts make
        // 1024.
        EXPECT_EQ(out.Texts()[0], c.firstPiece + L"\t1024\n");
    }
    // One real run confirms that the piece lands where the dry runs said.
    EXPECT_EQ(Run({L"--parts=2", m_source, out}), kExitSuccess);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() / "out" / "Story001.txt"));
}

// The system's codes for what the tests below meet.
#ifdef _WIN32
constexpr std::int32_t kNoFolder = 3;   // ERROR_PATH_NOT_FOUND
constexpr std::int32_t kNoSpace = 112;  // ERROR_DISK_FULL
#else
// Linux has one code for a missing folder and a missing file, so this equals kNoFile; Windows
// tells the two apart.
constexpr std::int32_t kNoFolder = 2;  // ENOENT
constexpr std::int32_t kNoSpace = 28;  // ENOSPC
#endif
constexpr std::int32_t kNoFile = 2;  // ENOENT, ERROR_FILE_NOT_FOUND

// Covers runs whose arguments parse but which end without a complete split: status one, nothing on
// standard output, and the notice on standard error.
TEST_F(RunCommandTest, ReportsEveryOtherNoticeOnStandardErrorWithStatusOne) {
    struct Case {
        Bytes source;
        std::vector<std::wstring> arguments;  // the source comes first
        const wchar_t* notice;
        // Empty when the notice stands alone; otherwise the full line with its newline, since the
        // output is compared as a whole.
        std::wstring why;  // the line after the notice
    };
    const std::wstring missingFolder = m_folder.Child(L"missing/");
    // The second row takes the default size of 500 units of 1024 bytes, far more than its 100
    // bytes, so there is nothing to cut. Only the last row fails in the system, and only it has a
    // line with a reason.
    const Case cases[] = {
        {Bytes(), {}, notices::kEmptySource, L""},
        {Bytes(100, 'a'), {}, notices::kNoSplitNeeded, L""},
        {Bytes(100, 'a'), {L"--parts=1"}, notices::kInvalidValue, L""},
        {Bytes(5000, 'a'),
         {L"--size=1", missingFolder},
         notices::kCreatePieceFailed,
         L"quillan: " + missingFolder + L"Story000.txt: " + SystemErrorText(kNoFolder) + L"\n"},
    };
    for (const Case& c : cases) {
        // The rows share one path, so the source gets its row's contents before the run.
        WriteBytes(m_source, c.source);
        std::vector<std::wstring> arguments{m_source};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        EXPECT_EQ(RunCommand(arguments, out, err), kExitFailure);
        EXPECT_EQ(out.AllText(), L"");
        EXPECT_EQ(err.AllText(), std::wstring(c.notice) + L"\n" + c.why);
    }
}

// After the notice, one line names the cause in the system's words.
TEST_F(RunCommandTest, SaysWhyASourceCannotBeOpened) {
    const std::wstring folder = m_folder.Child(L"folder.txt");
    std::filesystem::create_directory(folder);
    const std::wstring held = m_folder.Child(L"held.txt");
    WriteBytes(held, Bytes(3000, 'a'));
    // Keeps held.txt open until the end of the test. Were it closed before the loop, the source
    // could be opened and the "in use" row would fail.
    TextReadStream holder;
    ASSERT_TRUE(holder.Open(held));
    struct Case {
        std::wstring source;
        std::wstring reason;
    };
    std::vector<Case> cases = {
        {m_folder.Child(L"missing.txt"), SystemErrorText(kNoFile)},
        // Windows' own words are "Access denied".
        {folder, L"is a folder"},
        {held, L"is in use by another program"},
    };
#ifndef _WIN32
    cases.push_back({L"/dev/null", L"is not a regular file"});
    // 300 characters are more than the 255 bytes that common Linux file systems allow for a name.
    cases.push_back({m_folder.Child(std::wstring(300, L'n')), L"File name too long"});
#endif
    for (const Case& c : cases) {
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        EXPECT_EQ(RunCommand({c.source}, out, err), kExitFailure);
        EXPECT_EQ(err.AllText(), std::wstring(notices::kOpenSourceFailed) + L"\nquillan: " +
                                     c.source + L": " + c.reason + L"\n");
    }
}

TEST_F(RunCommandTest, SaysWhyAReadOrWriteFailed) {
    WriteBytes(m_source, Bytes(5000, 'a'));
    quillan::testing::FaultyFileSystem system;
    ScopedFileSystem seam(system);
    // The limit counts bytes over all pieces: Story000.txt takes the first 1024, and 1500 falls
    // within the next 1024, so it is the write to Story001.txt that fails.
    system.FailBeyond(quillan::testing::FaultyFileSystem::Call::Write, 1500, kNoSpace);
    EXPECT_EQ(Run({L"--size=1", m_source}), kExitFailure);
    const std::wstring text = m_err.AllText();
    const std::wstring why = L": " + SystemErrorText(kNoSpace) + L"\n";
    // The reason must be the very end of the output; the next check ties it to the piece that
    // failed.
    EXPECT_EQ(text.substr(text.size() - why.size()), why) << Utf8FromWide(text);
    EXPECT_NE(text.find(L"Story001.txt" + why), std::wstring::npos) << Utf8FromWide(text);
}

// A system code and its words: on Windows, Wine's and Windows' own.
struct SystemReason {
    std::int32_t code;
    // Matching one of these is enough. They are written without a closing full stop, as the
    // command prints them.
    std::vector<std::wstring> words;
};
#ifdef _WIN32
const SystemReason kDiskFull{112, {L"Disk full", L"There is not enough space on the disk"}};
const SystemReason kAccessDenied{5, {L"Access denied", L"Access is denied"}};
const SystemReason kCrcError{23, {L"CRC error", L"Data error (cyclic redundancy check)"}};
const SystemReason kNegativeSeek{
    131,
    {L"Negative seek",
     L"An attempt was made to move the file pointer before the beginning of the file"}};
const SystemReason kPathNotFound{3,
                                 {L"Path not found", L"The system cannot find the path specified"}};
#else
// The same five causes by their errno names, with a single wording each.
const SystemReason kDiskFull{ENOSPC, {L"No space left on device"}};
const SystemReason kAccessDenied{EACCES, {L"Permission denied"}};
const SystemReason kCrcError{EIO, {L"Input/output error"}};
const SystemReason kNegativeSeek{ESPIPE, {L"Illegal seek"}};
const SystemReason kPathNotFound{ENOENT, {L"No such file or directory"}};
#endif

// Whichever call fails, the last line names the file and gives the system's
// words for the very code that the call raised.
TEST_F(RunCommandTest, TheReasonIsTheSystemsWordsForTheCodeRaised) {
    using quillan::testing::FaultyFileSystem;
    using Call = FaultyFileSystem::Call;
    struct Case {
        const char* name;
        // Sets up the failure on a new file system before the run; it does nothing where the
        // arguments alone cause the failure.
        std::function<void(FaultyFileSystem&)> fault;
        std::wstring output;  // nothing: beside the source
        std::wstring path;    // the file the line names
        // A reference, which is sound because it is bound to constants that live as long as the
        // program.
        const SystemReason& reason;
    };
    const std::wstring missing = m_folder.Child(L"missing/");
    // The path follows from the place of the fault. Writing fails after 1500 bytes, within the
    // second piece of 1024, hence Story001.txt; the first piece to be closed is Story000.txt; a
    // failed read or seek names the source. The last row injects nothing and meets a folder that
    // really is missing.
    const Case cases[] = {
        {"a write to a full disk",
         [](FaultyFileSystem& system) { system.FailBeyond(Call::Write, 1500, kDiskFull.code); },
         L"", m_folder.Child(L"Story001.txt"), kDiskFull},
        {"a piece's close",
         [](FaultyFileSystem& system) { system.FailClosing(OpenFor::Writing, kAccessDenied.code); },
         L"", m_folder.Child(L"Story000.txt"), kAccessDenied},
        {"a read of the source",
         [](FaultyFileSystem& system) { system.FailOn(Call::Read, 2, kCrcError.code); }, L"",
         m_source, kCrcError},
        {"a seek in the source",
         [](FaultyFileSystem& system) { system.FailOn(Call::Seek, 1, kNegativeSeek.code); }, L"",
         m_source, kNegativeSeek},
        {"a piece in a missing folder", [](FaultyFileSystem&) {}, missing,
         missing + L"Story000.txt", kPathNotFound},
    };
    WriteBytes(m_source, Bytes(5000, 'a'));
    for (const Case& c : cases) {
        // Made anew for each case, so that neither a fault nor a count of calls carries over. It
        // is declared before the seam and therefore outlives it.
        FaultyFileSystem system;
        ScopedFileSystem seam(system);
        c.fault(system);
        std::vector<std::wstring> arguments{L"--size=1", m_source};
        if (!c.output.empty()) arguments.push_back(c.output);
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        EXPECT_EQ(RunCommand(arguments, out, err), kExitFailure) << c.name;
        const std::wstring text = err.AllText();
        const std::wstring line = L"quillan: " + c.path + L": ";
        // Searches from the end, because the reason is the last line and the notice before it may
        // name a file as well.
        const std::size_t at = text.rfind(line);
        if (at == std::wstring::npos) {
            ADD_FAILURE() << c.name << ": no reason line in " << Utf8FromWide(text);
            // Without a match, `at` cannot be used as a position below. The failure is recorded
            // and the remaining cases still run.
            continue;
        }
        // Takes everything to the end of the output, so the comparison also proves that no text
        // follows the reason.
        const std::wstring words = text.substr(at + line.size());
        EXPECT_TRUE(std::ranges::any_of(
            c.reason.words, [&](const std::wstring& said) { return words == said + L"\n"; }))
            << c.name << ": " << Utf8FromWide(text);
    }
}

// An EPUB's temporary file is named, with the system's reason, as a piece is.
TEST_F(RunCommandTest, ATemporaryFileThatCannotBeMadeIsNamedWithTheSystemsReason) {
    quillan::testing::FaultyFileSystem system;
    ScopedFileSystem seam(system);
    system.FailCreating(kAccessDenied.code);
    // A chapter heading and a line of body text, since an EPUB is made of whole chapters.
    WriteBytes(m_source, "第一章 开始\n　　正文。\n");
    RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
    EXPECT_EQ(RunCommand({L"--format=epub", m_source}, out, err), kExitFailure);
    const std::wstring text = err.AllText();
    // A code lost on its way to the message would show up as these words.
    EXPECT_EQ(text.find(L"unknown error"), std::wstring::npos) << Utf8FromWide(text);
    // Only the start of the temporary name is known to the test, so the line is found by its
    // beginning and the reason is checked at its end.
    const std::wstring line = L"quillan: " + m_folder.Child(L".quillan-");
    const std::size_t at = text.rfind(line);
    ASSERT_NE(at, std::wstring::npos) << Utf8FromWide(text);
    const std::wstring rest = text.substr(at);
    EXPECT_TRUE(std::ranges::any_of(kAccessDenied.words, [&](const std::wstring& said) {
        return rest.ends_with(L": " + said + L"\n");
    })) << Utf8FromWide(text);
}

#ifndef _WIN32
TEST_F(RunCommandTest, SaysThatASourceOfTwoGibibytesIsTooLarge) {
    // Beyond 4 GiB the end cannot even be sought to.
    for (const std::uint64_t size : {std::uint64_t{1} << 31, std::uint64_t{5} << 30}) {
        // The first size is 2^31 bytes, exactly 2 GiB and the smallest that is refused; the
        // second, 5 GiB, no longer fits 32 bits, so a truncated size would look like 1 GiB.
        quillan::testing::MakeLargeFile(m_source, size);
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        EXPECT_EQ(RunCommand({m_source}, out, err), kExitFailure) << size;
        // Skips the notice and compares from the newline that ends it.
        EXPECT_EQ(err.AllText().substr(err.AllText().find(L"\nquillan: ")),
                  L"\nquillan: " + m_source +
                      L": is 2 GiB or larger; only a file smaller than 2 GiB can be cut\n")
            << size;
    }
}
#endif

// A source that is not too large, whose position cannot be asked for or
// moved to, fails for the system's reason.
TEST_F(RunCommandTest, SaysWhyASeekFailed) {
    WriteBytes(m_source, Bytes(5000, 'a'));
    // Fails the first, second and third seek in turn, so that each of them is shown to report the
    // system's reason and not a file that is too large.
    for (const int nth : {1, 2, 3}) {
        quillan::testing::FaultyFileSystem system;
        ScopedFileSystem seam(system);
        // A full disk is no natural cause for a failed seek, so its words can only come from the
        // injected code.
        system.FailOn(quillan::testing::FaultyFileSystem::Call::Seek, nth, kNoSpace);
        RecordingSink out{false, Channel::Out}, err{false, Channel::Err};
        EXPECT_EQ(RunCommand({L"--size=1", m_source}, out, err), kExitFailure) << nth;
        const std::wstring why =
            L"quillan: " + m_source + L": " + SystemErrorText(kNoSpace) + L"\n";
        EXPECT_TRUE(err.AllText().ends_with(why)) << nth << ": " << Utf8FromWide(err.AllText());
    }
}

TEST_F(RunCommandTest, AFileErrorIsReportedWithItsText) {
    WriteBytes(m_source, Bytes(4096, 'a'));
    quillan::testing::FaultyFileSystem system;
    ScopedFileSystem seam(system);
    // No code is passed here, unlike in the tests above, and the general text about an unknown
    // error is expected.
    system.FailOn(quillan::testing::FaultyFileSystem::Call::Read, 2);
    EXPECT_EQ(Run({L"--size=1", m_source}), kExitFailure);
    const std::wstring text = m_err.AllText();
    // rfind with position 0 matches at the start only, so this asks whether the text begins with
    // the phrase.
    EXPECT_EQ(text.rfind(L"An unknown error occurred while accessing ", 0), 0u)
        << Utf8FromWide(text);
    EXPECT_NE(text.find(L"Story.txt.\n"), std::wstring::npos) << Utf8FromWide(text);
}

TEST_F(RunCommandTest, APieceThatIsAnEarlierPieceIsRefusedWithTheReason) {
    WriteBytes(m_source, Bytes(3000, 'a'));
    // The file must exist before it can be linked. Its contents are replaced by the first piece
    // during the run.
    WriteBytes(m_folder.Child(L"Story000.txt"), "older");
    try {
        // Makes both piece names lead to one file, so writing the second piece would destroy the
        // first. File systems without hard links cannot show this, and the test is skipped there.
        std::filesystem::create_hard_link(m_folder.Path() / "Story000.txt",
                                          m_folder.Path() / "Story001.txt");
    } catch (const std::filesystem::filesystem_error& error) {
        GTEST_SKIP() << "no hard links here: " << error.what();
    }
    EXPECT_EQ(Run({L"--size=1", m_source}), kExitFailure);
    EXPECT_EQ(m_err.AllText(), std::wstring(notices::kCreatePieceFailed) + L"\nquillan: " +
                                   m_folder.Child(L"Story001.txt") + L": is the file that " +
                                   m_folder.Child(L"Story000.txt") +
                                   L" was written to earlier in this split\n");
    // The refusal must come before the file is opened for writing in a way that empties it: the
    // first piece still has its 1024 bytes.
    EXPECT_EQ(quillan::testing::ReadBytes(m_folder.Child(L"Story000.txt")), Bytes(1024, 'a'));
}

// Each line of `text` fits a terminal of 80 columns, a Chinese character taking two.
void ExpectEightyColumns(const std::wstring& text) {
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find(L'\n', lineStart);
        // The last line may lack a newline and then runs to the end of the text.
        if (lineEnd == std::wstring::npos) lineEnd = text.size();
        const std::wstring line = text.substr(lineStart, lineEnd - lineStart);
        std::size_t columns = 0;
        // Anything beyond ASCII counts as two columns. Narrow characters such as an accented
        // letter are overcounted, so the check errs on the strict side.
        for (const wchar_t c : line) columns += c < 0x80 ? 1 : 2;
        EXPECT_LE(columns, 80u) << Utf8FromWide(line);
        lineStart = lineEnd + 1;
    }
}

// The help fits a terminal of 80 columns.
TEST(UsageText, FitsEightyColumns) {
    ExpectEightyColumns(UsageText());
}

// The program's catalogue of `language`, as built.
std::optional<MessageCatalogue> BuiltCatalogue(const char* language) {
    // QUILLAN_CATALOGUE_DIR is a macro set outside this source. Below it the folders follow
    // gettext's layout, language/LC_MESSAGES/name.mo.
    return ReadCatalogueFile(std::filesystem::path(QUILLAN_CATALOGUE_DIR) / language /
                             "LC_MESSAGES" / "quillan.mo");
}

TEST(UsageText, FitsEightyColumnsInEachLanguage) {
    // Taken before a catalogue is put in use, to be compared again after the loop.
    const std::wstring english = UsageText();
    for (const char* language : {"zh_CN", "zh_TW"}) {
        // In use until the end of this round, so both calls for text below it are made in the
        // language.
        const ScopedCatalogue chinese(BuiltCatalogue(language));
        const std::wstring help = UsageText();
        // Also fails when the catalogue could not be read, since the help would then stay English.
        EXPECT_TRUE(help.starts_with(L"用法：quillan")) << language;
        // Every paragraph is translated: no English sentence of the help is left.
        EXPECT_EQ(help.find(L"Usage:"), std::wstring::npos) << language;
        EXPECT_EQ(help.find(L"Options:"), std::wstring::npos) << language;
        EXPECT_EQ(help.find(L"Example,"), std::wstring::npos) << language;
        EXPECT_EQ(help.find(L"Cut a text file"), std::wstring::npos) << language;
        ExpectEightyColumns(help);
    }
    // The end of the scope must bring back the text that was in use before.
    EXPECT_EQ(UsageText(), english);
}

// A wrong command line is answered as GNU tools answer it: the error on one
// line, then where to read more, and nothing on standard output.
TEST_F(RunCommandTest, AUsageErrorIsItsLineAndAPointerToTheHelp) {
    struct Case {
        std::vector<std::wstring> arguments;
        std::wstring line;
    };
    // The books named here are not created, because the command line is refused before a source
    // matters. The row with `more` counts on the working directory having no folder of that name.
    const Case cases[] = {
        {{L"--bogus"}, L"unknown option --bogus"},
        {{}, L"no SOURCE given"},
        {{L"--list-chapters", L"a.txt", L"out/", L"more"}, L"too many arguments"},
        // Several books go into a folder only.
        {{L"a.txt", L"out/", L"more"},
         L"OUTPUT \"more\" is no folder: several SOURCEs need a folder, an existing one or a "
         L"name that ends in a separator"},
        {{L"--jobs=0", L"a.txt"}, L"--jobs takes at least 1, not 0"},
        {{L"--size=1", L"--parts=2", L"a.txt"},
         L"give at most one of --size, --parts, --chars and --chapters"},
        {{L"--size=5000000", L"a.txt"}, L"--size takes at most 4194303, not 5000000"},
        {{L"--verbose", L"--quiet", L"a.txt"}, L"--verbose and --quiet cannot go together"},
        {{L"--list-chapters", L"a.txt", L"out/"},
         L"--list-chapters and OUTPUT cannot go together: --list-chapters takes a SOURCE only"},
        {{L"--format=epub", L"--size=9", L"a.txt"},
         L"--format=epub and --size (cut at bytes, the cut in effect) cannot go together: an "
         L"EPUB holds whole chapters; add --cut=chapter"},
        {{L"--heading=x", L"a.txt"},
         L"--heading and --cut=byte (the cut in effect) cannot go together: headings are looked "
         L"for by --chapters, --cut=chapter and --list-chapters"},
    };
    for (const Case& c : cases) {
        // Run would append to the errors of the earlier rows and break the comparison of the whole
        // text.
        EXPECT_EQ(RunAfresh(c.arguments), kExitUsage) << Utf8FromWide(c.line);
        EXPECT_EQ(m_err.AllText(),
                  L"quillan: " + c.line + L"\nTry 'quillan --help' for more information.\n");
        EXPECT_EQ(m_out.AllText(), L"") << Utf8FromWide(c.line);
    }
}

TEST_F(RunCommandTest, SpeaksTheLanguageOfTheCatalogueInUse) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    {
        const ScopedCatalogue simplified(BuiltCatalogue("zh_CN"));
        EXPECT_EQ(RunAfresh({L"--bogus"}), kExitUsage);
        EXPECT_EQ(m_err.AllText(),
                  L"quillan: 未知的选项 --bogus\n请尝试执行“quillan --help”来获取更多信息。\n");
        // The encoding and the summary go to standard error; the list of pieces goes to standard
        // output and is not checked here.
        EXPECT_EQ(RunAfresh({L"--dry-run", L"--size=1", m_source}), kExitSuccess);
        EXPECT_EQ(m_err.AllText(),
                  L"编码：UTF-8\n试运行：2 个小文件，共 2048 字节，编码为 "
                  L"UTF-8；未写入任何文件\n");
        // The values go where the translation puts them.
        EXPECT_EQ(RunAfresh({L"--size=5000000", m_source}), kExitUsage);
        // The translation may order the values as it needs: the option, the limit and the rejected
        // number are filled in by place, and 5000000 must not trade places with 4194303.
        EXPECT_TRUE(
            m_err.AllText().starts_with(L"quillan: --size 的值最大为 4194303，而不是 5000000\n"))
            << Utf8FromWide(m_err.AllText());
    }
    {
        // The simplified catalogue went out of use with the block above, so this one is tested
        // without it.
        const ScopedCatalogue traditional(BuiltCatalogue("zh_TW"));
        EXPECT_EQ(RunAfresh({L"--dry-run", L"--size=1", m_source}), kExitSuccess);
        EXPECT_EQ(m_err.AllText(),
                  L"編碼：UTF-8\n試執行：2 個小檔案，共 2048 位元組，編碼為 "
                  L"UTF-8；未寫入任何檔案\n");
    }
    // The notices of the dialog stay its own in every language.
    const ScopedCatalogue simplified(BuiltCatalogue("zh_CN"));
    EXPECT_EQ(RunAfresh({L"--size=1", m_source}), kExitSuccess);
    // The notice constant is compared unchanged although a Chinese catalogue is in use.
    EXPECT_EQ(m_out.AllText(), std::wstring(notices::kSplitComplete) + L"\n");
}

TEST_F(RunCommandTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Run({L"--help"}), kExitSuccess);
    EXPECT_EQ(m_out.AllText(), UsageText());
    // A new sink, because m_out still holds the help.
    RecordingSink out{false, Channel::Out};
    EXPECT_EQ(RunCommand({L"--version"}, out, m_err), kExitSuccess);
    // Checks the beginning only, so a new version number does not break the test.
    EXPECT_EQ(out.AllText().rfind(L"quillan ", 0), 0u);
}

TEST_F(RunCommandTest, VerboseNamesEachPieceAndQuietSaysNothing) {
    WriteBytes(m_source, Bytes(2048, 'a'));
    EXPECT_EQ(Run({L"--verbose", L"--size=1", m_source}), kExitSuccess);
    // Compares the separate writes, not the joined text: one write per piece, its newline
    // included, in the order of the pieces, and the notice last.
    EXPECT_EQ(m_out.Texts(),
              (std::vector<std::wstring>{m_folder.Child(L"Story000.txt") + L"\n",
                                         m_folder.Child(L"Story001.txt") + L"\n",
                                         std::wstring(notices::kSplitComplete) + L"\n"}));
    EXPECT_EQ(m_err.AllText(), L"encoding: UTF-8\n");
    RecordingSink out{false, Channel::Out};
    RecordingSink err{false, Channel::Err};
    // The pieces of the first run are still there, so this also shows that existing pieces are
    // replaced without a question or a warning.
    EXPECT_EQ(RunCommand({L"--quiet", L"--size=1", m_source}, out, err), kExitSuccess);
    EXPECT_EQ(out.AllText(), L"");
    EXPECT_EQ(err.AllText(), L"");
}

}  // namespace
}  // namespace quillan::cli
