#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fs_ops.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::TmpfsMount;
using larkhold::testing::write_file;

namespace {

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace

TEST(CopyAcrossFileSystems, KeepsModeAndTimesAndNeverReplaces) {
    TempDir dir;
    TmpfsMount other(dir / "other");
    if (!other.mounted()) GTEST_SKIP() << other.reason();
    const std::string from = dir / "a.txt";
    write_file(from, std::string(3 << 20, 'x') + "end");  // more than one read of a buffer
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    ASSERT_EQ(platform::copy_file_no_replace(from, other.path() + "/a.txt"), 0);
    const struct stat copy = stat_of(other.path() + "/a.txt");
    EXPECT_EQ(read_file(other.path() + "/a.txt"), read_file(from));
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 7);
    EXPECT_EQ(copy.st_atim.tv_sec, 1000000000);

    write_file(dir / "b.txt", "other content");
    EXPECT_EQ(platform::copy_file_no_replace(dir / "b.txt", other.path() + "/a.txt"), EEXIST);
    EXPECT_EQ(read_file(other.path() + "/a.txt"), read_file(from));
    EXPECT_EQ(names_in(other.path()), std::vector<std::string>{"a.txt"});

    // A move is the copy, then the source goes.
    ASSERT_EQ(platform::move_no_replace(dir / "b.txt", other.path() + "/b.txt"), 0);
    EXPECT_EQ(read_file(other.path() + "/b.txt"), "other content");
    EXPECT_FALSE(exists(dir / "b.txt"));
}

TEST(CopyAcrossFileSystems, FailedCopyLeavesNothingUnderAnyName) {
    TempDir dir;
    TmpfsMount small(dir / "small", TmpfsMount::Access::read_write, "1m");
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    write_file(dir / "big.bin", std::string(2 << 20, 'b'));
    EXPECT_EQ(platform::move_no_replace(dir / "big.bin", small.path() + "/big.bin"), ENOSPC);
    EXPECT_TRUE(names_in(small.path()).empty()) << "no partial file, no temporary one";
    EXPECT_EQ(read_file(dir / "big.bin").size(), std::size_t{2} << 20);
}

TEST(CopyAcrossFileSystems, FifoIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(platform::copy_file_no_replace(dir / "pipe", dir / "copy"), EINVAL);
    EXPECT_FALSE(exists(dir / "copy"));
}

TEST(ReplaceFileContents, LinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    write_file(dir / "real/store.json", "old");
    ASSERT_EQ(::symlink("real/store.json", (dir / "link.json").c_str()), 0);
    ASSERT_EQ(::symlink("link.json", (dir / "chain.json").c_str()), 0);
    ASSERT_EQ(platform::replace_file_contents(dir / "chain.json", "new", 0600), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
    EXPECT_EQ(read_file(dir / "real/store.json"), "new");
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"store.json"});

    // A link that goes round in a circle is replaced like a file.
    ASSERT_EQ(::symlink("loop2", (dir / "loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir / "loop2").c_str()), 0);
    EXPECT_EQ(platform::replace_file_contents(dir / "loop1", "x", 0600), 0);
    EXPECT_EQ(read_file(dir / "loop1"), "x");
}
