// The file layer of --dry-run: which file each piece name leads to, and the
// pieces the system would refuse.
#include <gtest/gtest.h>

#include <filesystem>

#include "DryRunFileSystem.h"
#include "TempFolder.h"
#include "WideText.h"

namespace quillan::cli {
namespace {

using quillan::testing::TempFolder;

// Enough names for the list of pieces to grow many times over.
TEST(DryRunFileSystem, ANameLeadsToTheFileOfItsFirstPieceAndNoOther) {
    TempFolder folder;
    DryRunFileSystem dryRun(PlatformFileSystem());
    constexpr std::size_t kNames = 5000;
    for (std::size_t index = 0; index < kNames; ++index) {
        bool created = false;
        FileIdentity identity;
        const NativeFile file =
            dryRun.Reserve(folder.Child(std::to_wstring(index) + L".txt"), created, identity);
        ASSERT_NE(file, kNoFile);
        EXPECT_TRUE(created);
        ASSERT_EQ(identity.index, index) << "the piece of a new name is a new file";
        EXPECT_EQ(dryRun.Write(file, "ab", 2).count, 2u);
    }
    // Given again, a name leads to its first piece; turned down, the piece goes.
    for (const std::size_t earlier : {std::size_t{0}, kNames / 2, kNames - 1}) {
        bool created = false;
        FileIdentity identity;
        const std::wstring name = folder.Child(std::to_wstring(earlier) + L".txt");
        const NativeFile file = dryRun.Reserve(name, created, identity);
        EXPECT_EQ(identity.index, earlier);
        dryRun.Unreserve(file, name, created);
    }
    ASSERT_EQ(dryRun.PieceCount(), kNames);
    EXPECT_EQ(dryRun.PieceAt(kNames - 1).size, 2u);
    // A piece turned down frees its name.
    bool created = false;
    FileIdentity identity;
    const std::wstring fresh = folder.Child(L"fresh.txt");
    dryRun.Unreserve(dryRun.Reserve(fresh, created, identity), fresh, created);
    dryRun.Reserve(fresh, created, identity);
    EXPECT_EQ(identity.index, kNames);
}

TEST(DryRunFileSystem, RefusesAPieceTheSystemWouldRefuse) {
    TempFolder folder;
    quillan::testing::WriteBytes(folder.Path() / "file", "x");
    DryRunFileSystem dryRun(PlatformFileSystem());
    struct Case {
        std::wstring path;
        OpenFailure::Kind kind;
    };
    const Case cases[] = {
        {folder.Child(L"missing/Story000.txt"), OpenFailure::Kind::System},
        {folder.Child(L"file/Story000.txt"), OpenFailure::Kind::System},
        {folder.Child(std::wstring(252, L'n') + L".txt"), OpenFailure::Kind::NameTooLong},
#ifndef _WIN32
        // 85 characters of three bytes each pass 255 bytes of UTF-8.
        {folder.Child(std::wstring(85, L'章') + L".txt"), OpenFailure::Kind::NameTooLong},
#endif
    };
    for (const Case& c : cases) {
        bool created = false;
        FileIdentity identity;
        EXPECT_EQ(dryRun.Reserve(c.path, created, identity), kNoFile) << Utf8FromWide(c.path);
        EXPECT_EQ(dryRun.LastOpenFailure().kind, c.kind) << Utf8FromWide(c.path);
        EXPECT_EQ(dryRun.Open(c.path, OpenFor::Writing), kNoFile) << Utf8FromWide(c.path);
    }
    EXPECT_EQ(dryRun.PieceCount(), 0u);
    bool created = false;
    FileIdentity identity;
    EXPECT_NE(dryRun.Reserve(folder.Child(std::wstring(251, L'n') + L".txt"), created, identity),
              kNoFile);
    EXPECT_TRUE(folder.FileNames() == std::vector<std::wstring>{L"file"});
}

}  // namespace
}  // namespace quillan::cli
