// Deleting moves items to the trash under $XDG_DATA_HOME, which this test
// points at a temporary folder before GIO first reads it.
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {
// Points at a local of main, so it is valid only while RUN_ALL_TESTS runs. Tests build the trash
// path from it.
TempDir* home = nullptr;
}

TEST(Trash, DeletedItemsCanBeRestoredFromTheTrash) {
    TempDir work;
    write_file(work / "a.txt", "alpha");
    write_file(work / "folder/deep/b.txt", "beta");
    Harness h;
    // The file is listed twice on purpose. Its first mention trashes it and the second finds it
    // gone, so "deleted" is 2 (the file and the folder, whose nested file is not counted) and one
    // error is left.
    Json r = h.invoke_ok("delete_files", Json{{"paths", {work / "a.txt", work / "a.txt", work / "folder"}}}.dump());
    EXPECT_EQ(r["deleted"], 2);
    ASSERT_EQ(r["errors"].size(), 1u);
    const std::string error = r["errors"][0];
    EXPECT_EQ(error.rfind(work / "a.txt" + ": ", 0), 0u) << error;
    EXPECT_EQ(r["failed_paths"], Json::array({work / "a.txt"}));
    EXPECT_FALSE(exists(work / "a.txt"));
    EXPECT_FALSE(exists(work / "folder"));

    // main sets XDG_DATA_HOME to the "data" folder, and the trash keeps items under files/ and
    // where they came from under info/.
    const std::string trash = *home / "data/Trash";
    EXPECT_EQ(read_file(trash + "/files/a.txt"), "alpha");
    EXPECT_EQ(read_file(trash + "/files/folder/deep/b.txt"), "beta");
    const std::string info = read_file(trash + "/info/a.txt.trashinfo");
    // Trash info percent-encodes the path, so this plain search relies on a temporary path without
    // characters that need escaping.
    EXPECT_NE(info.find("Path=" + work / "a.txt"), std::string::npos) << info;
    EXPECT_TRUE(h.app.events().empty()) << "deleting records no undo batch";
}

TEST(Trash, DeleteFoldersAndEmptyOrMissingPaths) {
    TempDir work;
    larkhold::testing::make_dirs(work / "empty");
    Harness h;
    EXPECT_EQ(h.invoke_ok("delete_folders", Json{{"paths", {work / "empty"}}}.dump()),
              Json::parse(R"({"deleted":1,"errors":[],"failed_paths":[]})"));
    EXPECT_EQ(h.invoke_ok("delete_files", R"({"paths":[]})"),
              Json::parse(R"({"deleted":0,"errors":[],"failed_paths":[]})"));
    // Each bad path fails by itself, and failed_paths gives the texts back unchanged and in
    // request order, the empty one included.
    Json r = h.invoke_ok("delete_files", Json{{"paths", {work / "missing", ""}}}.dump());
    EXPECT_EQ(r["deleted"], 0);
    EXPECT_EQ(r["errors"].size(), 2u);
    EXPECT_EQ(r["failed_paths"], Json::array({work / "missing", ""}));
    EXPECT_TRUE(exists(work.path()));
}

TEST(Trash, PathWithNulFailsItsItemAndTrashesNothingElse) {
    // The system would end "victim.txt\0.x" at the NUL and trash victim.txt.
    TempDir work;
    write_file(work / "victim.txt", "victim");
    write_file(work / "other.txt", "other");
    Harness h;
    // The NUL is added as a one-character string because a C literal would end at it, and the tail
    // would be lost.
    const std::string cut = work / "victim.txt" + std::string(1, '\0') + ".x";
    Json r = h.invoke_ok("delete_files", Json{{"paths", {cut, work / "other.txt"}}}.dump());
    EXPECT_EQ(r, Json({{"deleted", 1},
                       {"errors", Json::array({cut + ": a path cannot hold U+0000"})},
                       {"failed_paths", Json::array({cut})}}));
    EXPECT_EQ(read_file(work / "victim.txt"), "victim");
    EXPECT_FALSE(exists(work / "other.txt"));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the tests run and destroyed after they return, so the home folder outlives
    // them. The variables are set before RUN_ALL_TESTS, and "local" keeps GIO on its built-in file
    // access.
    TempDir dir;
    home = &dir;
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("GIO_USE_VFS", "local", 1);
    return RUN_ALL_TESTS();
}
