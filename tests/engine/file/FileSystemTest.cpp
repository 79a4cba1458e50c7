/*
 * Checks that a gathered write puts two buffers into a file one after the other, with nothing lost
 * when either is empty or both are several megabytes long.
 */
#include <gtest/gtest.h>

#include "FileSystem.h"
#include "SameBytes.h"
#include "TempFolder.h"

namespace quillan {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::SameBytes;
using testing::TempFolder;

TEST(PlatformFileSystem, WritesBothPartsOfAGatheredWriteInOrder) {
    struct Case {
        const char* name;
        Bytes first;
        Bytes second;
    };
    const Case cases[] = {
        {"both parts", "first part\r\n", "second part"},
        {"an empty first part", "", "only the second"},
        {"an empty second part", "only the first", ""},
        {"large parts", Bytes(3 * 1024 * 1024 + 1, 'f'), Bytes(5 * 1024 * 1024 + 3, 's')},
    };
    TempFolder folder;
    FileSystem& system = PlatformFileSystem();
    for (const Case& c : cases) {
        // The cases share one path. The first three contents get shorter each time, so bytes left
        // over from the case before would show in the comparison.
        const std::wstring path = folder.Child(L"gathered.txt");
        const NativeFile file = system.Open(path, OpenFor::Writing);
        ASSERT_NE(file, kNoFile) << c.name;
        const Transfer put =
            system.WriteGathered(file, c.first.data(), static_cast<std::uint32_t>(c.first.size()),
                                 c.second.data(), static_cast<std::uint32_t>(c.second.size()));
        EXPECT_EQ(put.error, 0) << c.name;
        // The count covers both parts together, so a write that stopped short would show here.
        EXPECT_EQ(put.count, c.first.size() + c.second.size()) << c.name;
        // Closed before the file is read back.
        ASSERT_EQ(system.Close(file), 0) << c.name;
        EXPECT_TRUE(SameBytes(ReadBytes(path), c.first + c.second)) << c.name;
    }
}

}  // namespace
}  // namespace quillan
