/*
 * Runs the rename_files command through a test harness on real files in a temporary folder. Each
 * test looks at the answer (a count of items done and one error text for each failure), then at
 * the disk, and many also look at the undo log or the events. The app's data folder lies inside
 * the same temporary folder, so what the command logs can be read back there. Two tests go on to
 * undo through the same harness, which ties what was logged to what can be put back.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "other_file_system.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::make_dirs;
using larkhold::testing::OtherFileSystemDir;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

class RenameFiles : public ::testing::Test {
protected:
    // Only names the folder and does not create it: a test below expects it to be still absent
    // after a command that had nothing to log.
    RenameFiles() { h.app.set_data_dir(data); }

    Json rename(const Json& renames) { return h.invoke_ok("rename_files", Json{{"renames", renames}}.dump()); }
    // Reads the log file at each call, so a test sees what is on disk at that moment.
    std::vector<UndoOp> log() const { return read_undo_ops(data + "/undo.jsonl"); }

    // The order of these members matters: `data` is built from `root`, and members are initialised
    // as declared and destroyed in reverse, so the harness goes before the folder it works in.
    TempDir root;
    std::string data = root / "data";
    Harness h;
};

}  // namespace

TEST_F(RenameFiles, ChainedRenamesBecomeOneUndoBatch) {
    write_file(root / "A", "a");
    // The two items use the two accepted forms, an object and a [src, dst] pair. B exists only
    // once the first item is done, so the list must be carried out in order.
    Json r = rename(Json::array({{{"src", root / "A"}, {"dst", root / "B"}}, Json::array({root / "B", root / "C"})}));
    EXPECT_EQ(r, Json::parse(R"({"done":2,"errors":[]})"));
    EXPECT_EQ(read_file(root / "C"), "a");
    auto ops = log();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, "rename");
    EXPECT_EQ(ops[0].label, "Rename \u2014 2 files");
    EXPECT_EQ(ops[0].entries,
              (std::vector<UndoEntry>{{root / "A", root / "B", std::nullopt}, {root / "B", root / "C", std::nullopt}}));
    // One event for the whole batch, not one for each file.
    EXPECT_EQ(h.app.events(), (std::vector<std::pair<std::string, std::string>>{{"undo_changed", "null"}}));

    // And the undo puts A back.
    EXPECT_EQ(h.invoke_ok("undo_last"), Json::parse(R"({"reverted":2,"errors":[]})"));
    // Holds only if the batch is undone backwards: C goes back to B, then B to A. Taking A → B
    // first would find nothing at B.
    EXPECT_EQ(read_file(root / "A"), "a");
}

TEST_F(RenameFiles, OneRenameStillSaysFiles) {
    write_file(root / "x", "");
    rename(Json::array({{{"src", root / "x"}, {"dst", root / "y"}}}));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].label, "Rename \u2014 1 files");
}

TEST_F(RenameFiles, FailuresAreReportedPerItemAndNothingIsReplaced) {
    write_file(root / "src.txt", "source");
    write_file(root / "taken.txt", "keep me");
    make_dirs(root / "folder");
    write_file(root / "folder/inner", "");
    // Each item fails for its own reason: a file in the way, a folder in the way, no source, no
    // parent folder for the destination. None of them stops the ones after it.
    Json r = rename(Json::array({
        {{"src", root / "src.txt"}, {"dst", root / "taken.txt"}},
        {{"src", root / "src.txt"}, {"dst", root / "folder"}},
        {{"src", root / "absent"}, {"dst", root / "new"}},
        {{"src", root / "src.txt"}, {"dst", root / "no/such/folder/x"}},
    }));
    EXPECT_EQ(r["done"], 0);
    // An error starts with the source path even when the destination is at fault, as in the first,
    // second and fourth items.
    EXPECT_EQ(r["errors"], Json::array({root / "src.txt" + ": File exists (os error 17)",
                                        root / "src.txt" + ": File exists (os error 17)",
                                        root / "absent" + ": No such file or directory (os error 2)",
                                        root / "src.txt" + ": No such file or directory (os error 2)"}));
    EXPECT_EQ(read_file(root / "taken.txt"), "keep me");
    EXPECT_EQ(read_file(root / "src.txt"), "source");
    EXPECT_FALSE(exists(root / "no"));
    // A batch in which nothing moved leaves neither a log file nor an event.
    EXPECT_FALSE(exists(data + "/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());
}

TEST_F(RenameFiles, PathsWithNulFailTheirItemOnly) {
    // The system would end "victim.txt\0.x" at the NUL and rename victim.txt.
    write_file(root / "victim.txt", "victim");
    write_file(root / "a.txt", "a");
    // Built by count, because a "\0" literal would be taken as a C string and come out empty.
    const std::string nul(1, '\0');
    Json r = rename(Json::array({
        {{"src", root / "victim.txt" + nul + ".x"}, {"dst", root / "moved.txt"}},
        {{"src", root / "a.txt"}, {"dst", root / "victim.txt" + nul + ".x"}},
        {{"src", root / "a.txt"}, {"dst", root / "b.txt"}},
    }));
    EXPECT_EQ(r["done"], 1);
    EXPECT_EQ(r["errors"], Json::array({root / "victim.txt" + nul + ".x: a path cannot hold U+0000",
                                        root / "a.txt: a path cannot hold U+0000"}));
    EXPECT_EQ(read_file(root / "victim.txt"), "victim");
    EXPECT_FALSE(exists(root / "moved.txt"));
    EXPECT_EQ(read_file(root / "b.txt"), "a");
    ASSERT_EQ(log().size(), 1u);
    // The log holds just the a.txt → b.txt rename, so an undo has no failed item to deal with.
    EXPECT_EQ(log()[0].entries.size(), 1u);
}

TEST_F(RenameFiles, CaseOnlyRenamesAndFoldersAreCarriedOut) {
    write_file(root / "PHOTO.JPG", "p");
    write_file(root / "dir/f", "f");
    Json r = rename(Json::array(
        {{{"src", root / "PHOTO.JPG"}, {"dst", root / "photo.jpg"}}, {{"src", root / "dir"}, {"dst", root / "Dir2"}}}));
    EXPECT_EQ(r["done"], 2);
    EXPECT_EQ(read_file(root / "photo.jpg"), "p");
    EXPECT_EQ(read_file(root / "Dir2/f"), "f");
}

TEST_F(RenameFiles, HardLinkTargetIsTakenNotTheSameItem) {
    write_file(root / "one", "1");
    // Both names now share one inode. A check by inode alone would take this for a change of
    // letter case, and POSIX rename() does nothing yet reports success for two links of one file.
    ASSERT_EQ(::link((root / "one").c_str(), (root / "two").c_str()), 0);
    Json r = rename(Json::array({{{"src", root / "one"}, {"dst", root / "two"}}}));
    EXPECT_EQ(r["errors"], Json::array({root / "one" + ": File exists (os error 17)"}));
    EXPECT_TRUE(exists(root / "one"));
}

TEST_F(RenameFiles, MoveToAnotherFileSystemFails) {
    OtherFileSystemDir other(root.path());
    if (!other.path()) GTEST_SKIP() << "no second file system (/dev/shm is not a separate tmpfs here)";
    write_file(root / "f", "f");
    Json r = rename(Json::array({{{"src", root / "f"}, {"dst", *other.path() + "/f"}}}));
    // The command does not fall back to copying: the system's error is passed on and the file
    // stays.
    EXPECT_EQ(r["errors"], Json::array({root / "f" + ": Invalid cross-device link (os error 18)"}));
    EXPECT_TRUE(exists(root / "f"));
}

TEST_F(RenameFiles, EmptyListAndBadArguments) {
    EXPECT_EQ(rename(Json::array()), Json::parse(R"({"done":0,"errors":[]})"));
    EXPECT_FALSE(exists(data));
    EXPECT_TRUE(h.app.events().empty());
    // A pair with one path makes the whole command fail, unlike a rename that cannot be done,
    // which is reported among the errors of an answer that succeeds.
    Answer a = h.invoke("rename_files", R"({"renames":[["/a"]]})");
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.text.find("invalid args `renames` for command `rename_files`"), std::string::npos) << a.text;
}

TEST_F(RenameFiles, ANameRenamedToItselfIsDoneWithNothingToUndo) {
    write_file(root / "same.txt", "s");
    // Equal paths do not skip the look at the disk: the file that exists counts as done, the
    // absent one is an error.
    Json r = rename(Json::array({{{"src", root / "same.txt"}, {"dst", root / "same.txt"}},
                                 {{"src", root / "absent"}, {"dst", root / "absent"}}}));
    EXPECT_EQ(r["done"], 1);
    EXPECT_EQ(r["errors"], Json::array({root / "absent" + ": No such file or directory (os error 2)"}));
    EXPECT_EQ(read_file(root / "same.txt"), "s");
    EXPECT_FALSE(exists(data + "/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());
}

// Two renames in the same second (Inbox Mode one after the other): undo on
// the newer one's card reverts that one.
TEST_F(RenameFiles, UndoByIdRevertsTheBatchOfThatIdWithinOneSecond) {
    write_file(root / "first", "1");
    write_file(root / "second", "2");
    // Holds the clock still so that both batches get the same timestamp.
    undo_log_test_hooks().clock = [] { return std::int64_t{1704164645}; };
    rename(Json::array({{{"src", root / "first"}, {"dst", root / "first-renamed"}}}));
    rename(Json::array({{{"src", root / "second"}, {"dst", root / "second-renamed"}}}));
    // The hook outlives this fixture, so it is cleared here to keep later tests off the fixed
    // time.
    undo_log_test_hooks().clock = nullptr;
    Json listed = h.invoke_ok("list_undo_history");
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(listed[0]["timestamp"], listed[1]["timestamp"]);
    ASSERT_NE(listed[0]["id"], listed[1]["id"]);

    // The newest batch is listed first, so this id belongs to the rename of "second".
    EXPECT_EQ(h.invoke_ok("undo_by_id", Json{{"id", listed[0]["id"]}}.dump()),
              Json::parse(R"({"reverted":1,"errors":[]})"));
    EXPECT_TRUE(exists(root / "second"));
    EXPECT_TRUE(exists(root / "first-renamed")) << "the older batch stays done";
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].id, listed[1]["id"]);
}
