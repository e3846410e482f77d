// Texts that name files. A relative path would name whatever lies below the
// process's working folder ("." is that folder itself), and the system ends
// a path at U+0000, so "a\0.x" would act on "a". Every path argument refuses
// such a text before any work; commands that take many paths fail that item.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "lib/path_text.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::make_dirs;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

// A namespace-scope initialiser runs before main, so the variable is set before a test can make
// GIO choose its file system backend. The bool exists to give the call a place to run.
const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

// What stands before the NUL stays a well-formed absolute path when the input is one, so the
// U+0000 rule is the one that has to refuse it.
std::string with_nul(const std::string& path) { return path + std::string(1, '\0') + ".x"; }

// Takes the object by value and returns the changed copy, so one valid base can serve several rows
// without them affecting each other.
Json with(Json object, const std::string& key, const Json& value) {
    object[key] = value;
    return object;
}

// A template folder without subfolders. The name is the part that varies, because the tests look
// for a folder of that name on disk.
Json folder(const std::string& name) {
    return Json{{"id", "f"}, {"name", name}, {"emoji", ""}, {"color", "#112233"}, {"subfolders", Json::array()}};
}

// Valid scan options, so that a refusal of find_empty_folders or scan_directory can only come from
// the path.
const Json kOpts = {
    {"skip_system", true}, {"skip_hidden", true}, {"skip_temp", true}, {"extra_exclude", Json::array()}};

// Runs the test's commands in a working folder of their own, and goes back
// afterwards.
class InWorkingFolder {
public:
    // Uses EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor. Declare the object after the TempDir it enters: it is then destroyed first and
    // the process has left the folder by the time TempDir ends.
    explicit InWorkingFolder(const std::string& folder) {
        EXPECT_NE(::getcwd(before_, sizeof before_), nullptr);
        EXPECT_EQ(::chdir(folder.c_str()), 0);
    }
    ~InWorkingFolder() { EXPECT_EQ(::chdir(before_), 0); }

private:
    // Zeroed, so if getcwd fails the destructor calls chdir(""), which fails too and is reported.
    char before_[PATH_MAX] = {};
};

// One path argument of one command: `make(file, folder)` builds the
// arguments with `file` or `folder` (a path to a file or to a folder that
// must stay untouched) in the place of that argument.
struct PathArgument {
    const char* command;
    // The top-level argument that the error names. It can differ from the field holding the path:
    // a bad "destination" inside a move rule is reported under `rules`.
    const char* key;
    std::function<Json(const std::string& file, const std::string& folder)> make;
    bool empty_means_none = false;  // "" is a value of its own there (see below)
};

// Builds one row for each path position, with the remaining arguments valid so that the path under
// test is the sole reason to refuse. `elsewhere` is an absolute path that fills the other path
// fields.
std::vector<PathArgument> every_single_path_argument(const std::string& elsewhere) {
    const Json routing = {
        {"base", elsewhere}, {"source", elsewhere}, {"folders", Json::array()}, {"moveFiles", true}, {"dryRun", true}};
    // The reference capture takes in no local, since the body uses just its parameter. The rows
    // can therefore copy this lambda and call it after the function has returned. With dryRun
    // false, a rule that got through would really act.
    auto rules = [&](const Json& rule) { return Json{{"dryRun", false}, {"rules", {rule}}}; };
    const Json rule = {{"category", "image"}, {"extensions", Json::array()}, {"destination", elsewhere}};
    return {
        {"get_folder_stats", "path",
         [](auto&, auto& d) {
             return Json{{"path", d}};
         }},
        {"list_folder_files", "folder",
         [](auto&, auto& d) {
             return Json{{"folder", d}};
         }},
        {"find_empty_folders", "path",
         [](auto&, auto& d) {
             return Json{{"path", d}, {"opts", kOpts}};
         }},
        {"scan_directory", "path",
         [](auto&, auto& d) {
             return Json{{"path", d}, {"opts", kOpts}};
         }},
        {"get_thumbnail", "path",
         [](auto& f, auto&) {
             // The one row that uses the file instead of the folder.
             return Json{{"path", f}, {"maxPx", 10}};
         }},
        {"apply_folder_theme", "path",
         [](auto&, auto& d) {
             return Json{{"path", d}, {"emoji", ""}, {"color", ""}, {"pngBytes", Json::array()}};
         }},
        {"create_folder_structure", "base",
         [](auto&, auto& d) {
             // Names a folder "A" to create, so a base of "." that slipped through would leave
             // cwd/A behind. The test looks for exactly that.
             return Json{{"base", d}, {"folders", {folder("A")}}};
         }},
        {"apply_template_with_routing", "base", [=](auto&, auto& d) { return with(routing, "base", d); }},
        {"apply_template_with_routing", "source", [=](auto&, auto& d) { return with(routing, "source", d); }, true},
        {"smart_move", "rules", [=](auto&, auto& d) { return rules(with(rule, "destination", d)); }},
        {"smart_move", "rules",
         [=](auto&, auto& d) { return rules(with(with(rule, "preserve_structure", "full"), "source_root", d)); }, true},
        {"organize_images", "opts",
         [](auto&, auto& d) {
             // The image list is empty, so the refusal has to come from checking the destination
             // itself and not from an item.
             return Json{{"images", Json::array()},
                         {"opts", {{"destination", d}, {"mode", "move"}, {"structure", "YYYY"}}}};
         }},
    };
}

}  // namespace

// Runs every bad path through every path argument, then checks that the disk and the event list
// are untouched.
TEST(PathArguments, EveryPathArgumentRefusesRelativeAndCutOffPaths) {
    TempDir dir;
    write_file(dir / "cwd/victim.jpg", "jpg");
    make_dirs(dir / "cwd/sub");
    write_file(dir / "cwd/sub/inner.jpg", "jpg");
    write_file(dir / "victim.jpg", "jpg");
    // From here on "victim.jpg" and "sub" name things that exist, so a command that took a
    // relative path would find something to damage.
    InWorkingFolder in(dir / "cwd");
    // The last row is absolute but cut off: the file part names an existing file, and the folder
    // part a path that would show up as "made" if a command created it.
    const struct {
        std::string file, folder;
        const char* expected;
    } bad_paths[] = {
        {"victim.jpg", ".", "expected an absolute path"},
        {"./victim.jpg", "sub", "expected an absolute path"},
        {"", "", "expected an absolute path"},
        {with_nul(dir / "victim.jpg"), with_nul(dir / "made"), "expected a path without U+0000"},
    };
    Harness h;
    // Keeps the app's own data inside the temporary folder but outside the working folder that is
    // being watched.
    h.app.set_data_dir(dir / "data");
    for (const auto& bad : bad_paths) {
        for (const auto& arg : every_single_path_argument(dir / "elsewhere")) {
            // dump() quotes the path and escapes a NUL, so the empty and the cut-off path can be
            // told apart in the trace.
            SCOPED_TRACE(std::string(arg.command) + " " + arg.key + " " + Json(bad.folder).dump());
            // The next test covers the positions where the empty text is accepted.
            if (bad.folder.empty() && arg.empty_means_none) continue;
            Answer a = h.invoke(arg.command, arg.make(bad.file, bad.folder).dump());
            EXPECT_FALSE(a.ok);
            const std::string start = std::string("invalid args `") + arg.key + "` for command `" + arg.command + "`: ";
            EXPECT_EQ(a.text.rfind(start, 0), 0u) << a.text;
            EXPECT_NE(a.text.find(bad.expected), std::string::npos) << a.text;
        }
    }
    EXPECT_TRUE(exists(dir / "cwd/victim.jpg"));
    EXPECT_TRUE(exists(dir / "cwd/sub/inner.jpg"));
    EXPECT_TRUE(exists(dir / "victim.jpg"));
    EXPECT_FALSE(exists(dir / "cwd/A")) << "no template folder in the working folder";
    EXPECT_FALSE(exists(dir / "cwd/desktop.ini")) << "no theme on the working folder";
    EXPECT_FALSE(exists(dir / "made")) << "nothing was created at the cut-off path";
    // This valid path was passed along in many calls, so its absence shows that no command began
    // work before all its paths were checked.
    EXPECT_FALSE(exists(dir / "elsewhere"));
    EXPECT_TRUE(h.app.events().empty());
}

// Where the empty text has a meaning of its own, it is still taken: a
// template's "source" routes nothing, a move rule's "source_root" lies
// around every folder.
TEST(PathArguments, EmptyTextStillMeansNothingToRouteOrTheWholeTree) {
    TempDir dir;
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json routed = h.invoke_ok(
        "apply_template_with_routing",
        Json{{"base", dir / "base"}, {"source", ""}, {"folders", {folder("A")}}, {"moveFiles", true}, {"dryRun", false}}
            .dump());
    // An empty source routes no files, but the rest of the command still runs: dryRun is false and
    // folder A is created.
    EXPECT_EQ(routed["routed"], Json::array());
    EXPECT_TRUE(exists(dir / "base/A"));
    // With "full" structure the source_root is in use, so the empty text is really taken as a root
    // here. It is a dry run, and the call names no files.
    Json moved = h.invoke_ok("smart_move", Json{{"dryRun", true},
                                                {"rules",
                                                 {{{"category", "image"},
                                                   {"extensions", Json::array()},
                                                   {"destination", dir / "out"},
                                                   {"preserve_structure", "full"},
                                                   {"source_root", ""}}}}}
                                               .dump());
    EXPECT_EQ(moved["moved"], 0);
}

// Commands that take many paths fail each relative one as an item of their
// result, act on the others, and record nothing for what they refused.
TEST(PathArguments, RelativePathsFailTheirItems) {
    // The same relative path that rejects a whole call elsewhere becomes one entry in "errors"
    // here, and the call itself succeeds.
    TempDir dir;
    ::setenv("XDG_DATA_HOME", (dir / "trash-home").c_str(), 1);
    write_file(dir / "cwd/victim.txt", "victim");
    write_file(dir / "cwd/sub/f.txt", "f");
    write_file(dir / "cwd/photo.jpg", "jpg");
    // The one absolute path handed to delete_files, which must still be deleted beside the refused
    // items.
    write_file(dir / "ok.txt", "ok");
    InWorkingFolder in(dir / "cwd");
    Harness h;
    h.app.set_data_dir(dir / "data");
    // Keeps the order of the list, so the comparisons below also check that errors come in the
    // order of the items.
    auto errors_of = [](const Json& result) {
        std::vector<std::string> out;
        for (const Json& e : result["errors"]) out.push_back(e.get<std::string>());
        return out;
    };
    using Errors = std::vector<std::string>;

    // "." would be the working folder itself. The empty path has a message of its own, and its
    // entry starts with the colon because the path before it is empty.
    Json folders = h.invoke_ok("delete_folders", R"({"paths":[".","sub",""]})");
    EXPECT_EQ(folders["deleted"], 0);
    EXPECT_EQ(errors_of(folders),
              (Errors{".: a path must be absolute", "sub: a path must be absolute", ": a path cannot be empty"}));
    Json files = h.invoke_ok("delete_files", Json{{"paths", {"victim.txt", "sub/f.txt", dir / "ok.txt"}}}.dump());
    // One deleted and two errors: refused items do not stop the ones after them.
    EXPECT_EQ(files["deleted"], 1);
    EXPECT_EQ(errors_of(files), (Errors{"victim.txt: a path must be absolute", "sub/f.txt: a path must be absolute"}));
    EXPECT_FALSE(exists(dir / "ok.txt"));

    // The first pair has a relative source, the second a relative destination, so both ends of a
    // rename are checked.
    Json renamed = h.invoke_ok("rename_files", Json{{"renames",
                                                     {{{"src", "victim.txt"}, {"dst", dir / "moved.txt"}},
                                                      {{"src", dir / "cwd/photo.jpg"}, {"dst", "photo2.jpg"}}}}}
                                                   .dump());
    EXPECT_EQ(renamed["done"], 0);
    // Entries are labelled with the source path, even in the second case, where the destination is
    // the relative one.
    EXPECT_EQ(errors_of(renamed),
              (Errors{"victim.txt: a path must be absolute", dir / "cwd/photo.jpg" + ": a path must be absolute"}));
    // Both path and new_path are relative, yet the item gives a single error.
    Json batch = h.invoke_ok(
        "apply_batch_rename",
        Json{{"previews",
              {{{"path", "victim.txt"}, {"old_name", "victim.txt"}, {"new_name", "v2.txt"}, {"new_path", "v2.txt"}}}}}
            .dump());
    EXPECT_EQ(batch["done"], 0);
    EXPECT_EQ(errors_of(batch), (Errors{"victim.txt: a path must be absolute"}));

    // The destination is absolute, so the options pass and the refusal falls on the image. The
    // item has a usable fallback date, which leaves its path as the reason to fail.
    Json organised = h.invoke_ok(
        "organize_images", Json{{"images",
                                 {{{"path", "photo.jpg"},
                                   {"name", "photo.jpg"},
                                   {"size", 3},
                                   {"exif_date", nullptr},
                                   {"fallback_date", "2020:01:02 03:04:05"},
                                   {"has_exif", false}}}},
                                {"opts", {{"destination", dir / "dated"}, {"mode", "move"}, {"structure", "YYYY"}}}}
                               .dump());
    EXPECT_EQ(organised["moved"], 0);
    EXPECT_EQ(errors_of(organised), (Errors{"photo.jpg: a path must be absolute"}));

    EXPECT_TRUE(exists(dir / "cwd/victim.txt"));
    EXPECT_TRUE(exists(dir / "cwd/sub/f.txt"));
    EXPECT_TRUE(exists(dir / "cwd/photo.jpg"));
    EXPECT_FALSE(exists(dir / "moved.txt"));
    // The destination folder is not created when no image can be moved into it.
    EXPECT_FALSE(exists(dir / "dated"));
    EXPECT_TRUE(h.app.events().empty()) << "nothing was recorded for undo";
}

TEST(PathArguments, ProblemsOfPathsAndNames) {
    // nullopt means that the text is acceptable. The check looks at the text alone: "/a/../b"
    // passes because it starts at the root, while "~/b.txt" is relative, since expanding the tilde
    // is the shell's work.
    const struct {
        std::string path;
        std::optional<std::string> problem;
    } paths[] = {
        {"/a/b.txt", std::nullopt},       {"/", std::nullopt},
        {"/a/../b", std::nullopt},        {"a/b.txt", "a path must be absolute"},
        {".", "a path must be absolute"}, {"~/b.txt", "a path must be absolute"},
        {"", "a path cannot be empty"},   {with_nul("/a/b.txt"), "a path cannot hold U+0000"},
    };
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(path_text_problem(p.path), p.problem);
    }
    // A name must be a single path component. "." and ".." are refused as whole names, while "..."
    // and ".hidden" are ordinary ones. "../../x" is reported for its slash and not for its dots.
    const struct {
        std::string name;
        std::optional<std::string> problem;
    } names[] = {
        {"photo.jpg", std::nullopt},
        {".hidden", std::nullopt},
        {"...", std::nullopt},
        {"", "a file name cannot be empty"},
        {".", "a file name cannot be \".\""},
        {"..", "a file name cannot be \"..\""},
        {"../../x", "a file name cannot hold \"/\""},
        {"a/b", "a file name cannot hold \"/\""},
        {"/", "a file name cannot hold \"/\""},
        {with_nul("a"), "a file name cannot hold U+0000"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(file_name_problem(n.name), n.problem);
    }
}
