#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "support/tree_fixture.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

std::string path_arg(const char* key, const std::string& path) {
    return std::string("{\"") + key + "\":" + Json(path).dump() + "}";
}

Json empty_folders(Harness& h, const std::string& path, const char* opts) {
    return h.invoke_ok("find_empty_folders", R"({"path":)" + Json(path).dump() + R"(,"opts":)" + opts + "}");
}

const char* kNoFilter = R"([false,false,false,[]])";

}  // namespace

TEST(FolderStats, CountsFilesEverywhereButNoFoldersOrLinks) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("a.bin", 10).file("b.bin", 20).file("sub/c.bin", 1).file("sub/d.bin", 2).file("sub/deep/e.bin", 4);
    t.link("sub/link_file", "../a.bin").link("sub/link_dir", "..").folder("empty");
    Harness h;
    struct Case {
        std::string path;
        const char* answer;
    } cases[] = {
        {tmp.path(), "[5,37]"},
        {t.path("sub"), "[3,7]"},
        {t.path("a.bin"), "[1,10]"},
        {t.path("missing"), "[0,0]"},
        {t.path("empty"), "[0,0]"},
        // The start is entered even when it is a link.
        {t.path("sub/link_dir"), "[5,37]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(h.invoke("get_folder_stats", path_arg("path", c.path)).text, c.answer) << c.path;
}

TEST(FolderStats, UnreadableSubfolderAddsNothing) {
    if (can_bypass_permissions()) GTEST_SKIP() << "running as root: every folder stays readable";
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("a.bin", 10).file("locked/b.bin", 20).unreadable("locked");
    Harness h;
    EXPECT_EQ(h.invoke("get_folder_stats", path_arg("path", tmp.path())).text, "[1,10]");
}

TEST(ListFolderFiles, OneLevelNewestFirstLinksToFilesIncluded) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file_at("old.txt", 3, 1'000).file_at("new.JPG", 4, 3'000).file_at("same1.txt", 5, 2'000);
    t.file_at("same2.txt", 6, 2'000).file("sub/inner.txt").link("to_dir", "sub").link("broken", "nope");
    t.link("to_file", "old.txt");
    set_mtime(t.path("to_file"), 2'500);  // the link's own time, not its target's
    Harness h;
    Json files = h.invoke_ok("list_folder_files", path_arg("folder", tmp.path()));
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f["name"]);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "new.JPG");
    EXPECT_EQ(names[1], "to_file");
    EXPECT_EQ(names[4], "old.txt");
    // Equal times keep the order in which the folder lists them.
    std::vector<std::string> listed;
    for (const auto& p : reference_walk(tmp.path()))
        if (p.find("same") != std::string::npos) listed.push_back(p.substr(p.rfind('/') + 1));
    EXPECT_EQ((std::vector<std::string>{names[2], names[3]}), listed);

    Json link = files[1];
    EXPECT_EQ(link["path"], t.path("to_file"));
    EXPECT_EQ(link["size"], std::string("old.txt").size());  // a link's size is its target text
    EXPECT_EQ(link["modified"], 2'500);
    EXPECT_EQ(files[0]["extension"], "jpg");
    EXPECT_EQ(files[0]["category"], "image");

    EXPECT_EQ(h.invoke_ok("list_folder_files", path_arg("folder", t.path("missing"))), Json::array());
    EXPECT_EQ(h.invoke_ok("list_folder_files", path_arg("folder", t.path("old.txt"))), Json::array());
}

TEST(FindEmptyFolders, ReportsEachEmptyFolderInWalkOrder) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.folder("A/B/C").file("hidden_only/.keep").folder("windows").folder("Docs/.git/objects");
    t.folder("Docs/x/y").folder("Docs/x/z").link("Docs/link_to_empty", "../windows").link("empty_link_target", "A/B/C");
    Harness h;
    // Oracle: a plain preorder walk in listing order, links not followed.
    std::vector<std::string> expected;
    for (const auto& e : std::filesystem::recursive_directory_iterator(tmp.path()))
        if (e.is_directory() && !e.is_symlink() && std::filesystem::is_empty(e.path()))
            expected.push_back(e.path().string());
    EXPECT_EQ(expected.size(), 5u);
    EXPECT_EQ(empty_folders(h, tmp.path(), kNoFilter), Json(expected));

    Json filtered = empty_folders(
        h, tmp.path(), R"({"skip_system":true,"skip_hidden":true,"skip_temp":true,"extra_exclude":["a/b"]})");
    std::vector<std::string> kept = filtered.get<std::vector<std::string>>();
    EXPECT_EQ(std::set<std::string>(kept.begin(), kept.end()),
              (std::set<std::string>{t.path("Docs/x/y"), t.path("Docs/x/z")}));

    // The start is never reported, even when empty; a missing start gives [].
    EXPECT_EQ(empty_folders(h, t.path("A/B/C"), kNoFilter), Json::array());
    EXPECT_EQ(empty_folders(h, t.path("A/B"), kNoFilter), Json::parse("[" + Json(t.path("A/B/C")).dump() + "]"));
    EXPECT_EQ(empty_folders(h, t.path("nothing"), kNoFilter), Json::array());
}

TEST(FindEmptyFolders, RefusedListingIsNotReported) {
    if (can_bypass_permissions()) GTEST_SKIP() << "running as root: every folder stays readable";
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.folder("locked").unreadable("locked").folder("open");
    Harness h;
    EXPECT_EQ(empty_folders(h, tmp.path(), kNoFilter), Json::parse("[" + Json(t.path("open")).dump() + "]"));
}

TEST(FolderWalks, StayOnTheFileSystemTheyStartedOn) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("a.bin", 10).file("sub/b.bin", 20).folder("sub/empty");
    TmpfsMount deeper(t.path("sub/mounted")), bare(t.path("bare_mount"));
    if (!deeper.mounted() || !bare.mounted()) GTEST_SKIP() << deeper.reason() << bare.reason();
    t.file("sub/mounted/c.bin", 40).folder("sub/mounted/empty_inside");
    Harness h;
    EXPECT_EQ(h.invoke("get_folder_stats", path_arg("path", tmp.path())).text, "[2,30]");
    // Neither the empty folder on the other file system nor the empty
    // file system itself (a drive of its own) is reported.
    EXPECT_EQ(empty_folders(h, tmp.path(), kNoFilter), Json::parse("[" + Json(t.path("sub/empty")).dump() + "]"));
    // Started on the other file system, the walks see it whole.
    EXPECT_EQ(h.invoke("get_folder_stats", path_arg("path", t.path("sub/mounted"))).text, "[1,40]");
    EXPECT_EQ(empty_folders(h, t.path("sub/mounted"), kNoFilter),
              Json::parse("[" + Json(t.path("sub/mounted/empty_inside")).dump() + "]"));
}

// A name that is not valid UTF-8 has no exact path: its lossy text may be
// another entry's real name (here each has such a twin), so such files and
// folders are neither listed nor reported, and every path answered names
// exactly its own entry. Statistics count every file: they name none.
TEST(FolderWalks, NamesThatAreNotUtf8AreNeitherListedNorReported) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    const std::string twin = "caf\xEF\xBF\xBD";  // U+FFFD, a valid name
    t.file("caf\xE9.txt", 4).file(twin + ".txt", 5).folder("caf\xE9").folder(twin).folder("deep/caf\xE9/empty");
    Harness h;
    Json files = h.invoke_ok("list_folder_files", path_arg("folder", tmp.path()));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]["path"], t.path(twin + ".txt"));
    EXPECT_EQ(files[0]["size"], 5);
    EXPECT_EQ(empty_folders(h, tmp.path(), kNoFilter), Json::parse("[" + Json(t.path(twin)).dump() + "]"));
    EXPECT_EQ(h.invoke("get_folder_stats", path_arg("path", tmp.path())).text, "[2,9]");
}
