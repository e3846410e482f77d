/*
 * Pins down how a free destination name is chosen and how paths are joined and compared. Choosing
 * a name looks at the disk at the moment of the call and reserves nothing, so a test has to create
 * the file it was offered before another call goes on to the next counter. The joining and
 * comparing tests work on invented path strings and need no files.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "templates/free_names.hpp"

using namespace larkhold;
using larkhold::testing::make_dirs;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

// The counter goes in front of the last dot, so archive.tar.gz gives archive.tar_1.gz. A leading
// dot does not start an extension (.profile gives .profile_1), and a trailing dot is dropped along
// with its empty extension.
TEST(FreeNames, TakenNamesGetTheFirstFreeCounter) {
    struct Case {
        const char* name;
        const char* first_free;   // with only `name` taken
        const char* second_free;  // with `name` and `first_free` taken
    };
    const Case cases[] = {
        {"report.pdf", "report_1.pdf", "report_2.pdf"},
        {"archive.tar.gz", "archive.tar_1.gz", "archive.tar_2.gz"},
        {"README", "README_1", "README_2"},
        {".profile", ".profile_1", ".profile_2"},
        {"notes.", "notes_1", "notes_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EXPECT_EQ(unique_destination(dir.path(), c.name), dir / c.name) << "a free name is kept";
        write_file(dir / c.name, "x");
        EXPECT_EQ(unique_destination(dir.path(), c.name), dir / c.first_free);
        write_file(dir / c.first_free, "x");
        EXPECT_EQ(unique_destination(dir.path(), c.name), dir / c.second_free);
    }
}

TEST(FreeNames, EmptyNameStartsAtTheFolderThenUsesFile) {
    TempDir dir;
    // The folder itself exists, so the empty name is taken.
    EXPECT_EQ(unique_destination(dir.path(), ""), dir / "file_1");
    write_file(dir / "file_1", "x");
    EXPECT_EQ(unique_destination(dir.path(), ""), dir / "file_2");
    // The folder does not exist, so the joined path with its trailing slash is itself free and
    // comes back unchanged.
    EXPECT_EQ(unique_destination(dir / "missing", ""), dir / "missing/");
}

TEST(FreeNames, FolderAndDanglingLinkTakeTheName) {
    TempDir dir;
    make_dirs(dir / "photo.jpg");
    // The link's target does not exist, so a check that follows links would call photo_1.jpg free.
    // The expected _2 shows that the link itself takes the name.
    ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "photo_1.jpg").c_str()), 0);
    EXPECT_EQ(unique_destination(dir.path(), "photo.jpg"), dir / "photo_2.jpg");
}

TEST(FreeNames, JoinLetsAnAbsoluteRightPartReplaceTheLeft) {
    EXPECT_EQ(join_os_path("/a/b", "c.txt"), "/a/b/c.txt");
    EXPECT_EQ(join_os_path("/a/b/", "c.txt"), "/a/b/c.txt");
    EXPECT_EQ(join_os_path("/a/b", "/x/y"), "/x/y");
    EXPECT_EQ(join_os_path("", "c"), "c");
    EXPECT_EQ(join_os_path("/", "c"), "/c");
}

// The last component is dropped before comparing, so a single path answers with its own folder. A
// bare relative name has no folder to answer with, while two absolute paths share at least "/".
TEST(FreeNames, CommonParentDir) {
    using Paths = std::vector<std::string>;
    struct Case {
        Paths paths;
        std::optional<std::string> parent;
    };
    const Case cases[] = {
        {{"/Photos/2020/a.jpg"}, "/Photos/2020"},
        {{"/A/x.txt", "/B/y.txt"}, "/"},
        {{"/a.txt"}, "/"},
        {{"a.txt"}, std::nullopt},
        {{}, std::nullopt},
        {{"/A/x.txt", "A/y.txt"}, std::nullopt},  // absolute and relative share nothing
        {{"/s/a//b/./x.txt", "/s/a/b/c/y.txt"}, "/s/a/b"},
        {{"/s/Docs/x", "/s/docs/y"}, "/s"},  // letter case counts
        {{"rel/a/x", "rel/b/y"}, "rel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.empty() ? "(none)" : c.paths.front());
        EXPECT_EQ(common_parent_dir(c.paths), c.parent);
    }
}

TEST(FreeNames, PathStartsWithComparesWholeComponents) {
    EXPECT_TRUE(path_starts_with("/base/Docs/a.pdf", "/base/Docs"));
    EXPECT_TRUE(path_starts_with("/base/Docs/sub/a.pdf", "/base//Docs/"));
    EXPECT_FALSE(path_starts_with("/base/Docs2/a.pdf", "/base/Docs"));
    EXPECT_FALSE(path_starts_with("/base/docs/a.pdf", "/base/Docs"));
    EXPECT_TRUE(path_starts_with("/anything", ""));
}

TEST(FreeNames, SearchGivesUpAfterItsBound) {
    TempDir dir;
    for (const char* name : {"a.txt", "a_1.txt", "a_2.txt", "a_3.txt"}) write_file(dir / name, "x");
    // The bound is the highest counter tried: with _1 to _3 taken, 3 finds nothing and 4 reaches
    // a_4.txt.
    EXPECT_EQ(unique_destination(dir.path(), "a.txt", 3), std::nullopt);
    EXPECT_EQ(unique_destination(dir.path(), "a.txt", 4), dir / "a_4.txt");
}

TEST(FreeNames, PathsThatCannotBeRecordedExactly) {
    TempDir dir;
    // This file has to exist, because the replacement character alone does not decide: the same
    // bytes in a path with no file behind it are expected to be refused below.
    write_file(dir / "odd \xEF\xBF\xBD name.txt", "a real U+FFFD in a valid name");
    struct Case {
        std::string path;
        bool recordable;
    };
    const Case cases[] = {
        {dir / "plain.txt", true},
        {dir / "missing.txt", true},  // a move of it fails on its own
        {dir / "odd \xEF\xBF\xBD name.txt", true},
        {dir / "bad\xFF.txt", false},          // bytes that are not UTF-8
        {dir / "bad\xEF\xBF\xBD.txt", false},  // the lossy text of such a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(!unrecordable_path_problem(c.path).has_value(), c.recordable);
    }
}
