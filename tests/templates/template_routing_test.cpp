/*
 * Applies folder templates to a source tree and checks which files land where. The tests describe
 * a template as JSON, send it through a Harness whose data folder is set beforehand, and compare
 * the answer with the disk, the undo log and the events. Folders are made first, even in a dry
 * run; then the source is walked and a file goes to the deepest folder that lists its extension.
 * As the base may be the source itself or lie inside it, many cases guard against the walk
 * treating the template's own folders, icons and moved files as new work.
 */
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "platform/fs_ops.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "templates/template_routing.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::can_bypass_permissions;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::make_dirs;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

// Folder themes also set GIO metadata; keep it away from the user's desktop.
const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

// Every field but the optional style is written out, even when empty, because a folder without its
// subfolders key is refused at any depth. The extensions go in as given, so a test can pass ".JPG"
// or "TXT" and rely on the code to normalise them.
Json folder(const std::string& name, std::vector<std::string> extensions, Json subfolders = Json::array()) {
    return {{"id", name},
            {"name", name},
            {"emoji", ""},
            {"color", "#1a73e8"},
            {"extensions", extensions},
            {"subfolders", subfolders}};
}

// Base and source are passed on exactly as spelled, which lets tests hand in links, trailing
// slashes and "..".
std::string apply_args(const std::string& base, const std::string& source, const Json& folders, bool move_files,
                       bool dry_run) {
    return Json{
        {"base", base}, {"source", source}, {"folders", folders}, {"moveFiles", move_files}, {"dryRun", dry_run}}
        .dump();
}

std::vector<TemplateFolder> read_folders(const Json& folders) {
    return read_json<std::vector<TemplateFolder>>(folders);
}

// Where the sorted table sends an extension.
std::string first_route(const RouteTable& table, const std::string& extension) {
    // Takes the first hit, so the answer is right only after sort_route_table has put deeper
    // folders in front.
    for (const auto& e : table)
        if (e.extension == extension) return e.folder;
    return "(none)";
}

// A directory walk has no fixed order, so the sources are sorted before they are compared with a
// list.
std::vector<std::string> routed_sources(const Json& result) {
    std::vector<std::string> out;
    for (const auto& r : result["routed"]) out.push_back(r["src"]);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// White space around the entry goes first, then the leading dots, then the letters are lowered: "
// .PDF " becomes ".PDF", "PDF" and "pdf". Inner dots stay, as in "tar.gz". Trimming and lowering
// also reach beyond ASCII. An entry with nothing left gives no extension, so it cannot match files
// that have none.
TEST(TemplateRouting, ExtensionEntriesAreNormalised) {
    struct Case {
        const char* entry;
        std::optional<std::string> extension;
    };
    const Case cases[] = {
        {" .PDF ", "pdf"},     {"..pdf", "pdf"},
        {"Pdf", "pdf"},        {"\xc2\xa0JPG\xe3\x80\x80", "jpg"},
        {"TAR.GZ", "tar.gz"},  {"\xc3\x89XT", "\xc3\xa9xt"},
        {"...", std::nullopt}, {"   ", std::nullopt},
        {"", std::nullopt},    {" . ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(normalise_route_extension(c.entry), c.extension);
    }
}

TEST(TemplateRouting, DeepestFolderWinsThenPreOrder) {
    Json folders = Json::array({
        folder("Docs", {"pdf", "TXT"}, Json::array({folder("Invoices", {"pdf", "xlsx"})})),
        folder("Media", {"jpg"}, Json::array({folder("Photos", {}, Json::array({folder("Raw", {".JPG"})}))})),
        folder("Other", {"xlsx", "txt"}),
        folder("Notes", {"md"}),
        folder("Drafts", {"md"}),
    });
    RouteTable table;
    build_route_table("/b", read_folders(folders), table);
    // Folders of equal depth have to keep the order in which they were built, or the txt and md
    // cases below could go either way. Photos lists no extension but still counts as a level,
    // which puts Raw at depth three.
    sort_route_table(table);
    EXPECT_EQ(first_route(table, "pdf"), "/b/Docs/Invoices");
    EXPECT_EQ(first_route(table, "jpg"), "/b/Media/Photos/Raw");
    EXPECT_EQ(first_route(table, "xlsx"), "/b/Docs/Invoices");  // deeper, though in another branch
    EXPECT_EQ(first_route(table, "txt"), "/b/Docs");            // equal depth: first in pre-order
    EXPECT_EQ(first_route(table, "md"), "/b/Notes");
}

TEST(TemplateRouting, DryRunCreatesFoldersPlansAndMovesNothing) {
    TempDir dir;
    const std::string src = dir / "src";
    // Four bytes, which the size in the routed item has to match below.
    write_file(src + "/a.pdf", "pdf!");
    write_file(src + "/sub/b.JPG", "jpg");
    write_file(src + "/README", "r");
    write_file(src + "/.gitignore", "g");
    write_file(src + "/c.xyz", "x");
    write_file(dir / "elsewhere/linked.pdf", "l");
    // Both links lead to a pdf that the template would take, so following either one would add a
    // third routed file.
    ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (src + "/link").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "elsewhere/linked.pdf").c_str(), (src + "/file-link.pdf").c_str()), 0);
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json folders = Json::array({folder("Docs", {"pdf"}), folder("Images", {"jpg"})});

    // The dry run holds back only the moving of files: the template's folders and their icons are
    // made all the same.
    Json r = h.invoke_ok("apply_template_with_routing", apply_args(dir / "out", src, folders, true, true));
    EXPECT_EQ(r["folders_created"], Json({dir / "out/Docs", dir / "out/Images"}));
    EXPECT_TRUE(exists(dir / "out/Docs/.folder_icon.ico"));
    EXPECT_FALSE(exists(dir / "out/Images/desktop.ini"));  // only Windows reads it
    // "b.JPG" fits the "jpg" entry because the file's extension is lowered too, and the answer
    // then reports it in lower case.
    EXPECT_EQ(routed_sources(r), (std::vector<std::string>{src + "/a.pdf", src + "/sub/b.JPG"}));
    EXPECT_EQ(r["skipped"], 3);  // README, .gitignore, c.xyz; links are passed over uncounted
    // The walk's order is not fixed, so the items are told apart by name. Comparing dumps also
    // checks the order of the keys.
    for (const auto& item : r["routed"]) {
        if (item["name"] == "a.pdf")
            EXPECT_EQ(item.dump(), Json({{"src", src + "/a.pdf"},
                                         {"dst", dir / "out/Docs/a.pdf"},
                                         {"name", "a.pdf"},
                                         {"size", 4},
                                         {"extension", "pdf"}})
                                       .dump());
        else
            EXPECT_EQ(item["extension"], "jpg");
    }
    EXPECT_TRUE(exists(src + "/a.pdf"));
    EXPECT_FALSE(exists(dir / "out/Docs/a.pdf"));
    EXPECT_FALSE(exists(dir / "data/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());
}

TEST(TemplateRouting, WalkStaysOnTheSourcesFileSystem) {
    TempDir dir;
    const std::string src = dir / "src";
    write_file(src + "/a.pdf", "a");
    // Declared after dir, so it is destroyed first and the mount is gone before the temporary
    // folder is.
    larkhold::testing::TmpfsMount mounted(src + "/sub/mounted");
    if (!mounted.mounted()) GTEST_SKIP() << mounted.reason();
    // Written after the mount, so the file lies on the other file system and not hidden beneath
    // the mount point.
    write_file(src + "/sub/mounted/b.pdf", "b");
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json r = h.invoke_ok("apply_template_with_routing",
                         apply_args(dir / "out", src, Json::array({folder("Docs", {"pdf"})}), true, false));
    // Nothing of b.pdf may appear here, although its path lies below the source.
    EXPECT_EQ(routed_sources(r), (std::vector<std::string>{src + "/a.pdf"}));
    EXPECT_TRUE(exists(src + "/sub/mounted/b.pdf"));
    EXPECT_TRUE(exists(dir / "out/Docs/a.pdf"));
}

TEST(TemplateRouting, MoveRecordsOneTemplateOperation) {
    TempDir dir;
    const std::string src = dir / "src";
    write_file(src + "/a.pdf", "a");
    write_file(src + "/deep/er/b.pdf", "b");
    write_file(src + "/Docs/photo.jpg", "p");         // in another template folder: routed
    write_file(src + "/Images/x/in-place.jpg", "i");  // below its own target: in place
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json folders = Json::array({folder("Docs", {"pdf"}), folder("Images", {"jpg"})});

    // The base is the source itself, so moved files may be met again.
    Json r = h.invoke_ok("apply_template_with_routing", apply_args(src, src, folders, true, false));
    EXPECT_EQ(r["route_errors"], Json::array());
    EXPECT_EQ(routed_sources(r),
              (std::vector<std::string>{src + "/Docs/photo.jpg", src + "/a.pdf", src + "/deep/er/b.pdf"}));
    // A file lands directly in its template folder: "deep/er/b.pdf" becomes "Docs/b.pdf" and the
    // folders in between are not rebuilt.
    EXPECT_EQ(read_file(src + "/Docs/a.pdf"), "a");
    EXPECT_EQ(read_file(src + "/Docs/b.pdf"), "b");
    // Lying in a template folder is not enough to stay. Docs takes only pdf, so the photo moves on
    // to Images.
    EXPECT_EQ(read_file(src + "/Images/photo.jpg"), "p");
    EXPECT_TRUE(exists(src + "/Images/x/in-place.jpg"));
    EXPECT_FALSE(exists(src + "/a.pdf"));
    EXPECT_EQ(r["skipped"], 1);  // in-place.jpg

    auto ops = read_undo_ops(undo_log_path(dir / "data"));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, "template");
    EXPECT_EQ(ops[0].label, "Apply template — 3 files routed");
    // Unlike a smart move, a template operation records neither roots nor categories. Its entries
    // alone have to lead undo back.
    EXPECT_FALSE(ops[0].source_root.has_value());
    EXPECT_FALSE(ops[0].dest_root.has_value());
    ASSERT_EQ(ops[0].entries.size(), 3u);
    for (const auto& e : ops[0].entries) {
        EXPECT_FALSE(e.category.has_value());
        // Each recorded destination exists and its source is gone, so every entry stands for a
        // move that was finished.
        EXPECT_TRUE(exists(e.dst)) << e.dst;
        EXPECT_FALSE(exists(e.src)) << e.src;
    }
    EXPECT_EQ(h.app.events().size(), 1u);

    // Everything is now in place.
    Json again = h.invoke_ok("apply_template_with_routing", apply_args(src, src, folders, true, false));
    EXPECT_TRUE(again["routed"].empty());
    // These are a.pdf, b.pdf, photo.jpg and in-place.jpg, now met inside their own target folders.
    EXPECT_EQ(again["skipped"], 4);  // the four files; the folders' icons are the template's own
    // Still one operation: a run that moves nothing adds no record.
    EXPECT_EQ(read_undo_ops(undo_log_path(dir / "data")).size(), 1u);
}

TEST(TemplateRouting, CopyModeKeepsSourcesAndRecordsNothing) {
    TempDir dir;
    write_file(dir / "src/a.pdf", "a");
    // Takes the wanted name beforehand, so the copy has to become a_1.pdf and this text has to
    // survive.
    write_file(dir / "out/Docs/a.pdf", "older");
    Harness h;
    h.app.set_data_dir(dir / "data");
    // A source that is itself a link is followed.
    ASSERT_EQ(::symlink((dir / "src").c_str(), (dir / "src-link").c_str()), 0);
    Json r =
        h.invoke_ok("apply_template_with_routing",
                    apply_args(dir / "out", dir / "src-link", Json::array({folder("Docs", {"pdf"})}), false, false));
    // The file is reported under the link's name as it was passed in, not under the folder the
    // link leads to.
    EXPECT_EQ(r["routed"][0]["src"], dir / "src-link/a.pdf");
    EXPECT_EQ(r["routed"][0]["dst"], dir / "out/Docs/a_1.pdf");
    EXPECT_EQ(read_file(dir / "out/Docs/a_1.pdf"), "a");
    EXPECT_EQ(read_file(dir / "out/Docs/a.pdf"), "older");
    EXPECT_TRUE(exists(dir / "src/a.pdf"));
    EXPECT_FALSE(exists(dir / "data/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());
}

TEST(TemplateRouting, SourceThatCannotBeDeletedIsReportedNotRecorded) {
    if (can_bypass_permissions()) GTEST_SKIP() << "root can delete from a read-only folder";
    TempDir dir;
    write_file(dir / "src/a.pdf", "a");
    // Without write permission on the folder the file can still be read and copied, but not
    // removed from it.
    ASSERT_EQ(::chmod((dir / "src").c_str(), 0555), 0);
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json r = h.invoke_ok("apply_template_with_routing",
                         apply_args(dir / "out", dir / "src", Json::array({folder("Docs", {"pdf"})}), true, false));
    ::chmod((dir / "src").c_str(), 0755);
    // The error text is that of the refused removal, put behind the file's name.
    EXPECT_EQ(r["route_errors"], Json({"a.pdf: " + platform::os_error_text(EACCES)}));
    EXPECT_EQ(r["skipped"], 1);
    // The routed list keeps the planned item although its move failed; the failure shows in the
    // errors and in the skipped count.
    EXPECT_EQ(r["routed"].size(), 1u);
    EXPECT_TRUE(exists(dir / "src/a.pdf"));
    EXPECT_FALSE(exists(dir / "out/Docs/a.pdf")) << "no copy is left where it was not moved";
    EXPECT_FALSE(exists(dir / "data/undo.jsonl"));
}

TEST(TemplateRouting, FailedFolderIsReportedOnceAndPerRoutedFile) {
    TempDir dir;
    // A plain file holds the name of the template folder, so neither Docs nor anything below it
    // can be made, whoever runs the test.
    write_file(dir / "out/Docs", "a file where the folder should be");
    write_file(dir / "src/a.pdf", "a");
    write_file(dir / "src/b.pdf", "b");
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json folders = Json::array({folder("Docs", {"pdf"}, Json::array({folder("Sub", {})})), folder("Images", {})});
    Json r = h.invoke_ok("apply_template_with_routing", apply_args(dir / "out", dir / "src", folders, true, false));
    // Images comes after the failed branch and is still made, so one bad folder does not end the
    // work.
    EXPECT_EQ(r["folders_created"], Json({dir / "out/Images"}));
    ASSERT_EQ(r["folder_errors"].size(), 2u);  // Docs, then its subfolder on its own
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // system's error text after the prefix is left open.
    EXPECT_EQ(r["folder_errors"][0].get<std::string>().rfind("Docs: ", 0), 0u);
    EXPECT_EQ(r["folder_errors"][1].get<std::string>().rfind("Sub: ", 0), 0u);
    // The folder is tried again for each file bound for it, so a.pdf and b.pdf give one error
    // apiece.
    ASSERT_EQ(r["route_errors"].size(), 2u);
    for (const auto& e : r["route_errors"])
        EXPECT_EQ(e.get<std::string>().rfind("mkdir " + (dir / "out/Docs") + ": ", 0), 0u) << e;
    EXPECT_EQ(r["skipped"], 2);
    EXPECT_TRUE(exists(dir / "src/a.pdf"));
}

TEST(TemplateRouting, NothingToRouteCreatesOnlyTheFolders) {
    TempDir dir;
    write_file(dir / "src/a.pdf", "a");
    Harness h;
    h.app.set_data_dir(dir / "data");
    const Json with_pdf = Json::array({folder("Docs", {"pdf"})});
    struct Case {
        const char* what;
        std::string source;
        Json folders;
    };
    const Case cases[] = {
        {"no source", "", with_pdf},
        {"missing source", dir / "nowhere", with_pdf},
        {"no extensions listed", dir / "src", Json::array({folder("Docs", {})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three cases share one "out" folder, so from the second on Docs already exists and is
        // still expected among the created folders.
        Json r = h.invoke_ok("apply_template_with_routing", apply_args(dir / "out", c.source, c.folders, true, false));
        // Nothing is counted as skipped even where the source holds a.pdf: with no extension
        // listed, its files are not counted at all.
        EXPECT_EQ(r.dump(), Json({{"folders_created", {dir / "out/Docs"}},
                                  {"folder_errors", Json::array()},
                                  {"routed", Json::array()},
                                  {"skipped", 0},
                                  {"route_errors", Json::array()}})
                                .dump());
    }
    EXPECT_TRUE(exists(dir / "src/a.pdf"));
}

TEST(TemplateRouting, CreateFolderStructureMakesTheTreeInPreOrder) {
    TempDir dir;
    Harness h;
    Json folders =
        Json::array({folder("A", {"pdf"}, Json::array({folder("A1", {}), folder("A2", {})})), folder("B", {})});
    // folder() leaves the style out, so B alone carries one and the other folders show that the
    // key is optional.
    folders[1]["style"] = "icon-only";
    Json r = h.invoke_ok("create_folder_structure", Json{{"base", dir.path()}, {"folders", folders}}.dump());
    // A parent comes before its subfolders and a whole branch before the next one: A, A1, A2, then
    // B.
    EXPECT_EQ(
        r.dump(),
        Json({{"created", {dir / "A", dir / "A/A1", dir / "A/A2", dir / "B"}}, {"errors", Json::array()}}).dump());
    EXPECT_TRUE(exists(dir / "A/A2/.folder_icon.ico"));
    EXPECT_TRUE(h.app.events().empty());
}

TEST(TemplateRouting, ArgumentErrorsAtAnyDepth) {
    Harness h;
    Json folders = Json::array({folder("A", {}, Json::array({folder("B", {})}))});
    // Only the inner folder loses its key, so the check has to reach the second level to notice.
    folders[0]["subfolders"][0].erase("subfolders");
    Answer a = h.invoke("create_folder_structure", Json{{"base", "/tmp"}, {"folders", folders}}.dump());
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.text.find("missing field `subfolders`"), std::string::npos) << a.text;
    // Everything but dryRun is given, and the empty source and empty folder list are no errors in
    // themselves.
    Answer b = h.invoke("apply_template_with_routing", R"({"base":"/tmp","source":"","folders":[],"moveFiles":true})");
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.text.find("dryRun"), std::string::npos) << b.text;
}

TEST(TemplateRouting, AbnormalEndAnswersTaskPanicked) {
    // The answer has the same five keys as an ordinary one, so a caller can read it in the same
    // way and finds the message among the folder errors.
    EXPECT_EQ(template_task_panicked().to_json(),
              R"({"folders_created":[],"folder_errors":["Task panicked"],"routed":[],"skipped":0,"route_errors":[]})");
}

TEST(TemplateRouting, ThemeFilesStayWithTheirFolders) {
    TempDir dir;
    write_file(dir / "src/logo.ico", "i");
    write_file(dir / "src/old/desktop.ini", "[x]");
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json folders = Json::array({folder("Docs", {"pdf"}), folder("Icons", {"ico"}), folder("Settings", {"ini"})});
    // Base and source are the same folder, so the walk meets the icons the template has just made,
    // and the Icons folder lists their extension.
    Json r = h.invoke_ok("apply_template_with_routing", apply_args(dir / "src", dir / "src", folders, true, false));
    EXPECT_EQ(routed_sources(r), (std::vector<std::string>{dir / "src/logo.ico"}));
    // Icons made by this template do not add to the count; the desktop.ini of the folder "old"
    // does.
    EXPECT_EQ(r["skipped"], 1);  // another folder's desktop.ini, left with it
    EXPECT_TRUE(exists(dir / "src/Docs/.folder_icon.ico"));
    EXPECT_TRUE(exists(dir / "src/old/desktop.ini"));
    // Routing another folder's icon into Icons would clash with the icon already there and leave
    // this numbered name behind.
    EXPECT_FALSE(exists(dir / "src/Icons/.folder_icon_1.ico"));
}

// A folder of mixed files sorted into a nested template inside itself: only
// the files no folder takes are skipped, never the folders' icon files nor
// files the walk meets again after moving or copying them, however the base
// is spelled.
TEST(TemplateRouting, OwnWorkIsNeverCountedAsSkipped) {
    struct Case {
        const char* what;
        bool move_files;
        const char* base;  // under the test folder
    };
    const Case cases[] = {
        {"move", true, "src"},
        {"copy", false, "src"},
        {"move, base through a link", true, "link-to-src"},
        {"move, base with a trailing slash", true, "src/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string src = dir / "src";
        for (const char* ext : {"jpg", "pdf", "mp3", "txt", "zip"})
            for (int i = 0; i < 4; ++i) write_file(src + "/f" + std::to_string(i) + "." + ext, ext);
        ASSERT_EQ(::symlink(src.c_str(), (dir / "link-to-src").c_str()), 0);
        // Another name of a moved file is still the user's file to sort.
        ASSERT_EQ(::link((src + "/f0.pdf").c_str(), (src + "/f0 again.pdf").c_str()), 0);
        Harness h;
        h.app.set_data_dir(dir / "data");
        Json folders = Json::array({
            folder("Pictures", {"jpg"}, Json::array({folder("Camera Roll", {"jpg"}), folder("Screenshots", {})})),
            folder("Music", {"mp3"}, Json::array({folder("Playlists", {})})),
            folder("Documents", {"pdf"}, Json::array({folder("Finance", {}), folder("Health", {})})),
            folder("Downloads", {"zip"}),
        });
        Json r =
            h.invoke_ok("apply_template_with_routing", apply_args(dir / c.base, src, folders, c.move_files, false));
        // Four top folders and five subfolders.
        EXPECT_EQ(r["folders_created"].size(), 9u);
        // All 21 files but the four .txt files. A moved or copied file met again by the walk would
        // raise this number or the skipped count.
        EXPECT_EQ(r["routed"].size(), 17u);
        EXPECT_EQ(r["skipped"], 4);  // the .txt files
        EXPECT_EQ(r["route_errors"], Json::array());
        // Pictures lists jpg as well, but the deeper Camera Roll wins.
        EXPECT_EQ(read_file(src + "/Pictures/Camera Roll/f0.jpg"), "jpg");
        EXPECT_TRUE(exists(src + "/Music/.folder_icon.ico"));
        EXPECT_EQ(read_file(src + "/Documents/f0 again.pdf"), "pdf");
        EXPECT_EQ(exists(src + "/f0.mp3"), !c.move_files);
    }
}

TEST(TemplateRouting, FolderNamesMustBeOnePlainName) {
    // ".." or "/" once made folders above the base and routed files there.
    TempDir dir;
    // The base lies two levels below the test folder, so a name that climbs out of it still ends
    // where the checks after the loop can see it.
    const std::string base = dir / "root/base";
    write_file(dir / "src/a.pdf", "a");
    write_file(dir / "src/b.txt", "b");
    // Built by length, because a string literal converted to std::string would end at its first
    // zero byte.
    const std::string nul(1, '\0');
    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {"..", "..: a file name cannot be \"..\""},    {"../../up", "../../up: a file name cannot hold \"/\""},
        {"a/b", "a/b: a file name cannot hold \"/\""}, {"", ": a file name cannot be empty"},
        {".", ".: a file name cannot be \".\""},       {"x" + nul, "x" + nul + ": a file name cannot hold U+0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.app.set_data_dir(dir / "data");
        // The bad folder lists pdf, and so does a subfolder below it.
        Json folders =
            Json::array({folder(c.name, {"pdf"}, Json::array({folder("Inner", {"pdf"})})), folder("Text", {"txt"})});
        Json r = h.invoke_ok("apply_template_with_routing", apply_args(base, dir / "src", folders, true, false));
        // One error stands for the whole branch: Inner is neither made nor reported on its own,
        // unlike a subfolder whose parent could not be made on disk.
        EXPECT_EQ(r["folder_errors"], Json::array({c.error}));
        EXPECT_EQ(r["folders_created"], Json::array({base + "/Text"}));
        // With the bad branch dropped no folder lists pdf any more, so a.pdf is left alone without
        // an error.
        EXPECT_EQ(r["route_errors"], Json::array());
        EXPECT_EQ(read_file(base + "/Text/b.txt"), "b");
        EXPECT_EQ(read_file(dir / "src/a.pdf"), "a") << "no folder of the bad branch receives files";
        // The move took b.txt away and made the base, so both are put back as they were for the
        // next name.
        write_file(dir / "src/b.txt", "b");
        std::filesystem::remove_all(base);
    }
    EXPECT_FALSE(exists(dir / "root/up"));
    // From "root/base", the name "../../up" leads to "up" in the test folder, and ".." with its
    // subfolder leads to "root/Inner".
    EXPECT_FALSE(exists(dir / "up"));
    EXPECT_FALSE(exists(dir / "root/Inner"));
    EXPECT_FALSE(exists(dir / "root/base/Inner"));
}

TEST(TemplateRouting, FileWhosePathIsNotUnicodeIsReportedAndLeftInPlace) {
    TempDir dir;
    const std::string bad = dir / "src/bad\xff.pdf";
    write_file(bad, "bad");
    write_file(dir / "src/good.pdf", "good");
    Harness h;
    h.app.set_data_dir(dir / "data");
    Json folders = Json::array({folder("Docs", {"pdf"})});
    // The order matters: the move takes good.pdf out of the source, after which a dry run would
    // have nothing to plan.
    for (bool dry_run : {true, false}) {
        SCOPED_TRACE(dry_run ? "dry run" : "move");
        Json r =
            h.invoke_ok("apply_template_with_routing", apply_args(dir / "out", dir / "src", folders, true, dry_run));
        // JSON text has to be valid UTF-8, so the message shows the replacement character where
        // the real name holds another byte.
        EXPECT_EQ(r["route_errors"],
                  Json::array({dir / "src/bad\xEF\xBF\xBD.pdf: not moved: its path is not valid Unicode, so the move "
                                     "could not be recorded exactly"}));
        ASSERT_EQ(r["routed"].size(), 1u);
        EXPECT_EQ(r["routed"][0]["src"], dir / "src/good.pdf");
        EXPECT_EQ(read_file(bad), "bad");
    }
    // What moved is recorded exactly, so undo brings it back.
    Json undone = h.invoke_ok("undo_last");
    // One file reverted: neither the dry run nor the refused file left anything in the log.
    EXPECT_EQ(undone, Json({{"reverted", 1}, {"errors", Json::array()}}));
    EXPECT_EQ(read_file(dir / "src/good.pdf"), "good");
}

namespace {

// Lists one folder without descending, icon included. The iterator's order is unspecified, so
// sorting is what makes two listings comparable.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The undo log's text, or nothing when there is none.
std::optional<std::string> undo_log_text(const std::string& data_dir) {
    // Keeping "no log" apart from an empty one lets two readings be compared directly: any record
    // added or rewritten in between changes the text.
    const std::string path = undo_log_path(data_dir);
    return exists(path) ? std::optional(read_file(path)) : std::nullopt;
}

}  // namespace

// Applied again, a template finds every file in its folder already, however
// the base and the source name the folders: nothing moves or is copied onto
// itself under a new name, and nothing is recorded.
TEST(TemplateRouting, AppliedAgainLeavesSortedFilesWhereverThePathsLead) {
    struct Case {
        const char* what;
        const char* base;  // under the test folder, as is the source
        const char* source;
    };
    // deep/src holds the files; link names it; side is a folder beside it.
    const Case cases[] = {
        {"base through a link", "link", "deep/src"},
        {"source through a link", "deep/src", "link"},
        {"base with a trailing slash", "deep/src/", "deep/src"},
        {"base through a link with a trailing slash", "link/", "deep/src"},
        {"base through ..", "deep/side/../src", "deep/src"},
        {"source through ..", "deep/src", "deep/side/../src"},
        {"source through .. out of the template folder", "deep/src", "deep/src/Pictures/.."},
        {"base through a link, then ..", "link/../src", "deep/src"},  // ".." of the link's target, not "src"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string src = dir / "deep/src";
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) write_file(src + "/" + name, name);
        // The paths through "side/.." can be resolved on disk only if this folder exists.
        make_dirs(dir / "deep/side");
        ASSERT_EQ(::symlink(src.c_str(), (dir / "link").c_str()), 0);
        Harness h;
        h.app.set_data_dir(dir / "data");
        const Json folders = Json::array({folder("Pictures", {"jpg"})});

        // Where the source is "deep/src/Pictures/..", the Pictures folder does not exist until
        // this call has made it, so on disk that path leads nowhere before the folder step is
        // done.
        Json first =
            h.invoke_ok("apply_template_with_routing", apply_args(dir / c.base, dir / c.source, folders, true, false));
        ASSERT_EQ(first["routed"].size(), 3u);
        // Taken after the first run as the state that both later runs have to leave untouched.
        const std::vector<std::string> sorted = names_in(src + "/Pictures");
        EXPECT_EQ(read_file(src + "/Pictures/a.jpg"), "a.jpg");
        EXPECT_FALSE(exists(src + "/a.jpg"));
        const std::optional<std::string> log = undo_log_text(dir / "data");
        // The first run announced its move, so the list is emptied to let the checks below see
        // only what the repeated runs send.
        h.app.clear_events();

        // Neither run may change anything, so the copy starts from the same state as the move
        // before it.
        for (bool move_files : {true, false}) {
            SCOPED_TRACE(move_files ? "move" : "copy");
            Json again = h.invoke_ok("apply_template_with_routing",
                                     apply_args(dir / c.base, dir / c.source, folders, move_files, false));
            EXPECT_EQ(again["routed"], Json::array());
            // The three pictures, now in their target folder. The folder's own icon is not
            // counted.
            EXPECT_EQ(again["skipped"], 3);
            EXPECT_EQ(again["route_errors"], Json::array());
            // The folder is there: created counts a folder already present.
            EXPECT_EQ(again["folders_created"], first["folders_created"]);
            // A file moved or copied onto its own folder would get a counter and show up here as
            // a_1.jpg.
            EXPECT_EQ(names_in(src + "/Pictures"), sorted);
            EXPECT_EQ(undo_log_text(dir / "data"), log);
            EXPECT_TRUE(h.app.events().empty());
        }
    }
}
