/*
 * Checks file operations that must not lose or overwrite data: copying and moving without
 * replacing, replacing contents through links, and moving by copy. Where a second file system is
 * needed, a TmpfsMount inside the temporary folder provides it, and the test is skipped if it
 * cannot be mounted. The operations answer 0 or an error code, and the tests then look at contents
 * and at the names in a folder, so partial or hidden leftovers are noticed. For changes in the
 * middle of a move, test hooks run code at fixed points inside move_by_copy.
 */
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

// Sorted because directory order is not defined. Hidden names are included, which is what lets an
// expected list prove that no temporary file is left.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Follows links. It uses EXPECT because ASSERT needs a function that returns void; after a failure
// the caller gets a zeroed struct. The word struct is needed in the type since stat is also a
// function.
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
    // The ending differs from the rest, so a copy that lost its last piece would show.
    write_file(from, std::string(3 << 20, 'x') + "end");  // more than one read of a buffer
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    // Access time first, then modification time. They are set after the writing, which would move
    // the modification time again; the few nanoseconds show whether more than whole seconds is
    // kept.
    struct timespec times[2] = {{1000000000, 5}, {1200000000, 7}};
    ASSERT_EQ(::utimensat(AT_FDCWD, from.c_str(), times, 0), 0);

    ASSERT_EQ(platform::copy_file_no_replace(from, other.path() + "/a.txt"), 0);
    // Taken before the copy is read, since reading can move its access time.
    const struct stat copy = stat_of(other.path() + "/a.txt");
    EXPECT_EQ(read_file(other.path() + "/a.txt"), read_file(from));
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(copy.st_mode & 07777, 0640u);
    EXPECT_EQ(copy.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(copy.st_mtim.tv_nsec, 7);
    EXPECT_EQ(copy.st_atim.tv_sec, 1000000000);

    write_file(dir / "b.txt", "other content");
    // The name is taken, so the copy is refused, the first file stays and b.txt leaves no trace in
    // the folder.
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
    // Half the room the file needs, 1 MiB against 2 MiB, so the copy cannot be finished.
    TmpfsMount small(dir / "small", TmpfsMount::Access::read_write, "1m");
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    write_file(dir / "big.bin", std::string(2 << 20, 'b'));
    EXPECT_EQ(platform::move_no_replace(dir / "big.bin", small.path() + "/big.bin"), ENOSPC);
    EXPECT_TRUE(names_in(small.path()).empty()) << "no partial file, no temporary one";
    // The source may go only after a complete copy, so it must still have its 2097152 bytes.
    EXPECT_EQ(read_file(dir / "big.bin").size(), std::size_t{2} << 20);
}

TEST(CopyAcrossFileSystems, FifoIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test instead of failing it.
    EXPECT_EQ(platform::copy_file_no_replace(dir / "pipe", dir / "copy"), EINVAL);
    EXPECT_FALSE(exists(dir / "copy"));
}

TEST(ReplaceFileContents, LinkStaysAndItsTargetIsReplaced) {
    TempDir dir;
    write_file(dir / "real/store.json", "old");
    ASSERT_EQ(::symlink("real/store.json", (dir / "link.json").c_str()), 0);
    ASSERT_EQ(::symlink("link.json", (dir / "chain.json").c_str()), 0);
    // chain.json leads to link.json and that to real/store.json, so the new contents must land at
    // the end of both links.
    ASSERT_EQ(platform::replace_file_contents(dir / "chain.json", "new", 0600), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.json"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.json"));
    EXPECT_EQ(read_file(dir / "real/store.json"), "new");
    EXPECT_EQ(names_in(dir / "real"), std::vector<std::string>{"store.json"});

    // A link that goes round in a circle is replaced like a file.
    ASSERT_EQ(::symlink("loop2", (dir / "loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir / "loop2").c_str()), 0);
    // loop1 and loop2 point at each other, so there is no last target to write to. Afterwards
    // loop1 is a file that can be read.
    EXPECT_EQ(platform::replace_file_contents(dir / "loop1", "x", 0600), 0);
    EXPECT_EQ(read_file(dir / "loop1"), "x");
}

// A move across file systems removes the original only while it is the
// file that was copied, unchanged: a change made while it is copied, or
// after that check but before the original is set aside, leaves the
// changed file under its name, and nothing under the target's name or a
// hidden one. A target taken meanwhile puts the original back as well.
TEST(MoveByCopy, RemovesOnlyTheUnchangedOriginal) {
    using Hook = std::function<void(const std::string&)> platform::FsTestHooks::*;
    // Changes the file in place: it is still the one being copied, but five bytes longer.
    const auto append = [](const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_EQ(::write(fd, "+more", 5), 5);
        ::close(fd);
    };
    // Saves by renaming a new file over the old name, so the path then leads to a different file
    // than the one that was copied.
    const auto save_again = [](const std::string& path) {
        write_file(path + "~", "saved again");
        std::filesystem::rename(path + "~", path);
    };
    // The member when picks the hook that runs change; with nullptr no hook is set. Both points
    // are needed: a change at copy_written comes before the original is checked, one at
    // setting_aside after it, so that single check would miss the second kind.
    const struct {
        const char* what;
        Hook when;
        std::function<void(const std::string& from, const std::string& to)> change;
        int error;
        const char* original_holds;  // nullptr: moved
        const char* target_holds;    // nullptr: nothing there
    } cases[] = {
        {"nothing changes", nullptr, nullptr, 0, nullptr, "original"},
        {"written in place while copied", &platform::FsTestHooks::copy_written,
         [&](const std::string& from, const std::string&) { append(from); }, platform::kChangedWhileMoving,
         "original+more", nullptr},
        {"saved again while copied", &platform::FsTestHooks::copy_written,
         [&](const std::string& from, const std::string&) { save_again(from); }, platform::kChangedWhileMoving,
         "saved again", nullptr},
        {"written in place just before it is set aside", &platform::FsTestHooks::setting_aside,
         [&](const std::string& from, const std::string&) { append(from); }, platform::kChangedWhileMoving,
         "original+more", nullptr},
        {"saved again just before it is set aside", &platform::FsTestHooks::setting_aside,
         [&](const std::string& from, const std::string&) { save_again(from); }, platform::kChangedWhileMoving,
         "saved again", nullptr},
        {"the target's name taken meanwhile", &platform::FsTestHooks::setting_aside,
         [](const std::string&, const std::string& to) { write_file(to, "theirs"); }, EEXIST, "original", "theirs"},
    };
    TempDir dir;
    TmpfsMount other(dir / "other");
    if (!other.mounted()) GTEST_SKIP() << other.reason();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = dir / "in/a.txt", to = other.path() + "/a.txt";
        write_file(from, "original");
        // The path the hook is called with is passed on as from. The lambda refers to c and to,
        // which live only for this round.
        if (c.when) (platform::fs_test_hooks().*c.when) = [&](const std::string& path) { c.change(path, to); };
        EXPECT_EQ(platform::move_by_copy(from, to), c.error);
        // Cleared before the checks, so that nothing later calls a hook whose references are gone.
        platform::fs_test_hooks() = {};
        if (c.original_holds)
            EXPECT_EQ(read_file(from), c.original_holds);
        else
            EXPECT_FALSE(exists(from));
        if (c.target_holds)
            EXPECT_EQ(read_file(to), c.target_holds);
        else
            EXPECT_FALSE(exists(to));
        // Lists the whole folder, so an original left under its set-aside name would be seen.
        EXPECT_EQ(names_in(dir / "in"),
                  c.original_holds ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
        EXPECT_EQ(names_in(other.path()),
                  c.target_holds ? std::vector<std::string>{"a.txt"} : std::vector<std::string>{});
        // Clears both sides for the next case; remove does not fail when the target was never
        // made.
        std::filesystem::remove_all(dir / "in");
        std::filesystem::remove(to);
    }
}

TEST(MoveByCopy, LinksAreRefused) {
    TempDir dir;
    TmpfsMount other(dir / "other");
    if (!other.mounted()) GTEST_SKIP() << other.reason();
    write_file(dir / "target.txt", "target");
    ASSERT_EQ(::symlink("target.txt", (dir / "link.txt").c_str()), 0);
    // The link itself is refused rather than followed, even though its target is an ordinary file.
    EXPECT_EQ(platform::move_by_copy(dir / "link.txt", other.path() + "/link.txt"), ELOOP);
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(names_in(other.path()).empty());
}

// The hidden name stays a name the file system takes, however long the
// file's own name.
TEST(MoveByCopy, SetAsideNamesAreHiddenAndNeverTooLong) {
    EXPECT_EQ(platform::set_aside_path("/in/a.txt"), "/in/.a.txt.larkhold-moving");
    // A path without a folder gets none added.
    EXPECT_EQ(platform::set_aside_path("a.txt"), ".a.txt.larkhold-moving");
    const std::string longest(255, 'n');
    const std::string aside = platform::set_aside_path("/in/" + longest);
    // Takes off the 4 characters of "/in/". The dot in front and the 16 characters of the ending
    // leave 238 for the name, so 17 of the 255 have to go, and the result just fits the 255 bytes
    // that Linux file systems commonly allow.
    EXPECT_EQ(aside.size() - 4, 255u);
    EXPECT_TRUE(aside.starts_with("/in/.nnn") && aside.ends_with(".larkhold-moving"));
}
