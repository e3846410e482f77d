/*
 * Checks how move rules turn a list of scanned files into moves, at two levels. The rule matching
 * and target folder logic is called directly on invented paths; the rest goes through the
 * smart_move command of a Harness, whose cache is filled by hand in place of a scan. Those tests
 * set the data folder before the command runs, then compare the JSON answer with the files on
 * disk, the undo log and the events sent. A failed move has to show in all of them: reported,
 * counted as skipped, and absent from the log.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/fs_ops.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "support/unprivileged.hpp"
#include "templates/smart_move.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

// Builds a cache entry from the path text alone, so the file need not exist, which is how tests
// stand in for files deleted since the scan. Without a slash, rfind gives npos and npos + 1 wraps
// to 0, so the whole path becomes the name. The extension keeps its letter case. The size is 7
// whatever the file holds, so a 7 in a preview came from the cache and not from the disk.
FileEntry cached(const std::string& path, const std::string& category, bool is_temp = false) {
    FileEntry e;
    e.path = path;
    e.name = path.substr(path.rfind('/') + 1);
    auto dot = e.name.rfind('.');
    e.extension = dot == std::string::npos ? "" : e.name.substr(dot + 1);
    e.category = category;
    e.size = 7;
    e.is_temp = is_temp;
    return e;
}

MoveRule rule(std::string category, std::vector<std::string> extensions, std::string destination,
              std::string preserve = "none", std::optional<std::string> source_root = std::nullopt) {
    // The values are matched to MoveRule by position. Category, destination and preserve are all
    // strings, so swapping two of them would still compile.
    return {std::move(category), std::move(extensions), std::move(destination), std::move(preserve),
            std::move(source_root)};
}

Json rules_json(const std::vector<MoveRule>& rules) {
    Json list = Json::array();
    for (const auto& r : rules) {
        Json j = {{"category", r.category},
                  {"extensions", r.extensions},
                  {"destination", r.destination},
                  {"preserve_structure", r.preserve_structure}};
        // The key is left out when there is no root, since an empty string is a root of its own:
        // with "full" it makes the file's whole folder the target, where no root falls back to
        // "leaf".
        if (r.source_root) j["source_root"] = *r.source_root;
        list.push_back(j);
    }
    return list;
}

std::string smart_move_args(const std::vector<MoveRule>& rules, bool dry_run) {
    return Json{{"rules", rules_json(rules)}, {"dryRun", dry_run}}.dump();
}

// Two documents: "in/stuck/report.pdf", in a folder that lets it be copied
// but not removed, then "in/free/notes.pdf", which can move.
std::vector<FileEntry> stuck_then_free(const TempDir& dir) {
    // The stuck file comes first, so the later move of notes.pdf also proves that a failure does
    // not end the batch.
    write_file(dir / "in/stuck/report.pdf", "quarterly report");
    write_file(dir / "in/free/notes.pdf", "notes");
    return {cached(dir / "in/stuck/report.pdf", "document"), cached(dir / "in/free/notes.pdf", "document")};
}

// Smart-moves `files` into "out", then undoes the last batch twice; writes
// the answers and the undo records between them to `outcome_file`.
void move_then_undo_twice(const TempDir& dir, const std::vector<FileEntry>& files, const std::string& outcome_file) {
    // The outcome goes into a file and not into a return value, so a caller can run this under
    // another user id and still read the results afterwards.
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace(files);
    Json outcome;
    outcome["move"] = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, dir / "out")}, false));
    outcome["records"] = Json::array();
    // Read before the undo calls below, so the records show what the move itself left in the log.
    for (const UndoOp& op : read_undo_ops(undo_log_path(dir / "data"))) {
        Json entries = Json::array();
        for (const auto& e : op.entries) entries.push_back(Json::array({e.src, e.dst}));
        outcome["records"].push_back({{"source_root", op.source_root.value_or("")}, {"entries", entries}});
    }
    // A braced list is evaluated from left to right, so element 0 is the undo that reverts the
    // move and element 1 the one that finds nothing left.
    outcome["undo"] = {h.invoke_ok("undo_last"), h.invoke_ok("undo_last")};
    write_file(outcome_file, outcome.dump());
}

// The stuck document was not moved: the answer says why, it is not counted
// as moved nor recorded, no copy of it is left in the destination, and undo
// leaves it be.
void expect_not_moved(const TempDir& dir, const Json& outcome, int error) {
    const Json& move = outcome["move"];
    EXPECT_EQ(move["errors"], Json({"report.pdf: " + platform::os_error_text(error)}));
    EXPECT_EQ(move["moved"], 1);
    EXPECT_EQ(move["skipped"], 1);
    // The preview is the plan, so it keeps the stuck file even though its move failed.
    EXPECT_EQ(move["preview"].size(), 2u);
    const Json entry = Json::array({dir / "in/free/notes.pdf", dir / "out/notes.pdf"});
    // The source root is the common folder of the files that did move; counting the stuck file
    // would widen it to "in". Json::array is needed around the entry, because a lone pair of
    // strings in plain braces would be read as an object with one key.
    const Json record = {{"source_root", dir / "in/free"}, {"entries", Json::array({entry})}};
    EXPECT_EQ(outcome["records"], Json::array({record}));
    EXPECT_EQ(outcome["undo"][0], Json::parse(R"({"reverted":1,"errors":[]})"));
    EXPECT_EQ(outcome["undo"][1], Json::parse(R"({"reverted":0,"errors":["Nothing to undo."]})"));
    EXPECT_EQ(read_file(dir / "in/stuck/report.pdf"), "quarterly report");
    EXPECT_FALSE(exists(dir / "out/report.pdf"));
    EXPECT_EQ(read_file(dir / "in/free/notes.pdf"), "notes");
    EXPECT_FALSE(exists(dir / "out/notes.pdf"));
}

}  // namespace

TEST(SmartMove, FirstFittingRuleTakesTheFile) {
    const std::vector<FileEntry> files = {
        cached("/in/a.pdf", "document"),          cached("/in/b.docx", "document"), cached("/in/c.jpg", "image"),
        cached("/in/~tmp.pdf", "document", true), cached("/in/d.mp3", "audio"),
    };
    struct Case {
        const char* what;
        std::vector<MoveRule> rules;
        std::vector<std::string> destinations;  // of the matched files, in cache order
        // In a dry run the matched and the skipped files add up to the five in the cache. With the
        // pdf rule alone, a.pdf is matched, and b.docx, c.jpg, the temporary file and d.mp3 make
        // 4.
        std::uint64_t skipped;
    };
    const Case cases[] = {
        {"extension list picks", {rule("document", {"pdf"}, "/p")}, {"/p/a.pdf"}, 4},
        {"a non-fitting extension list passes the file on",
         {rule("document", {"docx"}, "/w"), rule("document", {}, "/any")},
         {"/any/a.pdf", "/w/b.docx"},
         3},
        {"rule extensions are not normalised", {rule("document", {".pdf", "PDF"}, "/p")}, {}, 5},
        {"category letter case counts", {rule("Document", {}, "/p")}, {}, 5},
        {"no rules", {}, {}, 5},
        {"temporary files are never matched",
         {rule("document", {}, "/p"), rule("image", {}, "/i")},
         {"/p/a.pdf", "/p/b.docx", "/i/c.jpg"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument asks for a dry run, so neither the sources nor the destination folders
        // have to exist.
        SmartMoveResult r = apply_move_rules(files, c.rules, true);
        std::vector<std::string> got;
        for (const auto& item : r.preview) got.push_back(item.dst);
        EXPECT_EQ(got, c.destinations);
        EXPECT_EQ(r.skipped, c.skipped);
        EXPECT_EQ(r.moved, 0u);
    }
}

// "leaf" appends the name of the folder that holds the file, and "full" the folders between the
// source root and the file: from "/src" to "/src/a/b/x.pdf" that is "a/b". Roots are compared by
// whole components, so "/src/a/bb" does not hold a file in "/src/a/b". Any other word counts as
// "none".
TEST(SmartMove, StructureModes) {
    struct Case {
        const char* preserve;
        std::optional<std::string> source_root;
        const char* file;
        const char* folder;
    };
    const Case cases[] = {
        {"none", std::nullopt, "/src/a/b/x.pdf", "/dst"},
        {"Full", "/src", "/src/a/b/x.pdf", "/dst"},  // only the exact lower-case word counts
        {"LEAF", std::nullopt, "/src/a/b/x.pdf", "/dst"},
        {"leaf", std::nullopt, "/src/a/b/x.pdf", "/dst/b"},
        {"leaf", std::nullopt, "/x.pdf", "/dst"},  // the root has no name
        {"full", "/src", "/src/a/b/x.pdf", "/dst/a/b"},
        {"full", "/src//", "/src/a/b/x.pdf", "/dst/a/b"},
        {"full", "/src/a/b", "/src/a/b/x.pdf", "/dst"},  // directly in the root
        {"full", "/other", "/src/a/b/x.pdf", "/dst/b"},  // outside the root: as leaf
        {"full", "/src/a/bb", "/src/a/b/x.pdf", "/dst/b"},
        {"full", std::nullopt, "/src/a/b/x.pdf", "/dst/b"},
        {"full", "", "/src/a/b/x.pdf", "/src/a/b"},  // the whole absolute folder replaces the destination
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preserve) + " " + c.source_root.value_or("(no root)") + " " + c.file);
        EXPECT_EQ(move_target_folder(rule("document", {}, "/dst", c.preserve, c.source_root), c.file), c.folder);
    }
}

TEST(SmartMove, DryRunPlansSameNamesAndTouchesNothing) {
    TempDir dir;
    write_file(dir / "in/one/report.pdf", "1");
    write_file(dir / "in/two/report.pdf", "2");
    write_file(dir / "in/notes.txt", "3");
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace({cached(dir / "in/one/report.pdf", "document"), cached(dir / "in/two/report.pdf", "document"),
                     cached(dir / "in/notes.txt", "other")});
    const auto rules = std::vector{rule("document", {"pdf"}, dir / "out")};

    Json dry = h.invoke_ok("smart_move", smart_move_args(rules, true));
    EXPECT_EQ(dry["moved"], 0);
    EXPECT_EQ(dry["skipped"], 1);
    EXPECT_EQ(dry["dry_run"], true);
    ASSERT_EQ(dry["preview"].size(), 2u);
    // Both plans name the same destination: a name is taken once it exists on disk, and a dry run
    // puts nothing there.
    EXPECT_EQ(dry["preview"][0]["dst"], dir / "out/report.pdf");
    EXPECT_EQ(dry["preview"][1]["dst"], dir / "out/report.pdf");
    // Comparing the dumps as text also fixes the order of the keys, which a caller sees in the
    // answer.
    EXPECT_EQ(
        dry["preview"][0].dump(),
        Json({{"src", dir / "in/one/report.pdf"}, {"dst", dir / "out/report.pdf"}, {"name", "report.pdf"}, {"size", 7}})
            .dump());
    // Not even the destination folder is made.
    EXPECT_FALSE(exists(dir / "out"));
    EXPECT_FALSE(exists(dir / "data/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());

    Json real = h.invoke_ok("smart_move", smart_move_args(rules, false));
    EXPECT_EQ(real["moved"], 2);
    // The first report already lies in "out" when the second one asks for a name, so the counter
    // sets in and neither file is overwritten.
    EXPECT_EQ(real["preview"][1]["dst"], dir / "out/report_1.pdf");
    EXPECT_EQ(read_file(dir / "out/report.pdf"), "1");
    EXPECT_EQ(read_file(dir / "out/report_1.pdf"), "2");
}

TEST(SmartMove, RealRunRecordsOneMoveOperation) {
    TempDir dir;
    write_file(dir / "in/a.pdf", "a");
    write_file(dir / "in/deep/b.jpg", "b");
    // A plain file stands where the audio rule needs a folder, so making "blocker/Music" fails
    // with ENOTDIR for whoever runs the test.
    write_file(dir / "blocker", "not a folder");
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace({
        cached(dir / "in/a.pdf", "document"),
        cached(dir / "in/gone.pdf", "document"),  // deleted since the scan
        cached(dir / "in/deep/b.jpg", "image"),
        cached(dir / "in/c.mp3", "audio"),
        cached(dir / "in/d.mp3", "audio"),
    });
    write_file(dir / "in/c.mp3", "c");
    write_file(dir / "in/d.mp3", "d");
    const auto rules =
        std::vector{rule("document", {}, dir / "Sorted/Docs"), rule("image", {}, dir / "Sorted/Images", "leaf"),
                    rule("audio", {}, dir / "blocker/Music"), rule("video", {}, dir / "Sorted/Video")};

    Json r = h.invoke_ok("smart_move", smart_move_args(rules, false));
    EXPECT_EQ(r["moved"], 2);
    // The three are gone.pdf and the two mp3 files. All five files fitted a rule, so the preview
    // still lists five.
    EXPECT_EQ(r["skipped"], 3);
    EXPECT_EQ(r["preview"].size(), 5u);
    const std::string not_a_folder = platform::os_error_text(ENOTDIR);
    // Errors come in cache order. A file that fails is named by its file name, a destination that
    // cannot be made by its full path, and the latter is repeated for each file bound for it, here
    // c.mp3 and d.mp3.
    EXPECT_EQ(r["errors"], Json({"gone.pdf: " + platform::os_error_text(ENOENT),
                                 "mkdir " + (dir / "blocker/Music") + ": " + not_a_folder,
                                 "mkdir " + (dir / "blocker/Music") + ": " + not_a_folder}));
    EXPECT_EQ(read_file(dir / "Sorted/Docs/a.pdf"), "a");
    EXPECT_EQ(read_file(dir / "Sorted/Images/deep/b.jpg"), "b");
    EXPECT_FALSE(exists(dir / "in/a.pdf"));

    auto ops = read_undo_ops(undo_log_path(dir / "data"));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, "move");
    EXPECT_EQ(ops[0].label, "Smart move — 2 files");
    // The common folder of "in/a.pdf" and "in/deep/b.jpg", the two files that moved.
    EXPECT_EQ(ops[0].source_root, dir / "in");
    EXPECT_EQ(ops[0].dest_root, dir.path());  // every rule's destination counts, matched or not
    const std::vector<UndoEntry> expected = {
        {dir / "in/a.pdf", dir / "Sorted/Docs/a.pdf", "document"},
        {dir / "in/deep/b.jpg", dir / "Sorted/Images/deep/b.jpg", "image"},
    };
    // Each entry carries the category of its file, in the order the files were moved.
    EXPECT_EQ(ops[0].entries, expected);
    // One event for the whole batch, not one per file.
    EXPECT_EQ(h.app.events(), (std::vector<std::pair<std::string, std::string>>{{"undo_changed", "null"}}));
}

TEST(SmartMove, NothingMovedRecordsNothing) {
    TempDir dir;
    Harness h;
    h.app.set_data_dir(dir / "data");
    // No scan yet.
    Json empty = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, dir / "out")}, false));
    EXPECT_EQ(empty.dump(), R"({"moved":0,"skipped":0,"dry_run":false,"preview":[],"errors":[]})");
    // Only failures.
    h.cache.replace({cached(dir / "gone.pdf", "document")});
    Json failed = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, dir / "out")}, false));
    EXPECT_EQ(failed["skipped"], 1);
    // A batch in which no move succeeded leaves no log file behind and announces no change.
    EXPECT_FALSE(exists(dir / "data/undo.jsonl"));
    EXPECT_TRUE(h.app.events().empty());
}

TEST(SmartMove, EmptySourceRootRenamesInPlace) {
    TempDir dir;
    write_file(dir / "in/a.pdf", "a");
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace({cached(dir / "in/a.pdf", "document")});
    Json r = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, dir / "out", "full", "")}, false));
    // With an empty root the target is the file's own folder. There a.pdf is still present when a
    // free name is looked for, so the file collides with itself and becomes a_1.pdf.
    EXPECT_EQ(r["preview"][0]["dst"], dir / "in/a_1.pdf");
    EXPECT_EQ(read_file(dir / "in/a_1.pdf"), "a");
    EXPECT_FALSE(exists(dir / "out"));
}

TEST(SmartMove, ArgumentErrorsNameTheMissingField) {
    Harness h;
    Answer a = h.invoke("smart_move", R"({"rules":[{"category":"image","extensions":[]}],"dryRun":true})");
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.text.find("missing field `destination`"), std::string::npos) << a.text;
    // The empty rule list is accepted as such; what is refused is the absence of dryRun, so a
    // caller has to say outright whether files may move.
    Answer b = h.invoke("smart_move", R"({"rules":[]})");
    EXPECT_FALSE(b.ok);
    EXPECT_NE(b.text.find("dryRun"), std::string::npos) << b.text;
    // Unknown keys are ignored and preserve_structure may be left out.
    Json ok = h.invoke_ok(
        "smart_move", R"({"rules":[{"category":"image","extensions":[],"destination":"/x","extra":1}],"dryRun":true})");
    EXPECT_EQ(ok["dry_run"], true);
}

TEST(SmartMove, AcrossFileSystemsTheFileIsCopiedThenRemoved) {
    TempDir dir;
    // mkdtemp writes the name it chose over the X's, so this has to be a writable array. The
    // pointer it returns points into the same array.
    char shm_template[] = "/dev/shm/larkhold-test-XXXXXX";
    const char* other = ::mkdtemp(shm_template);
    struct stat a {
    }, b{};
    // With equal device numbers a plain rename would do and the copying would go untested, so the
    // test is skipped.
    if (!other || ::stat(dir.path().c_str(), &a) != 0 || ::stat(other, &b) != 0 || a.st_dev == b.st_dev) {
        // GTEST_SKIP returns from the test at once, so the new folder has to be removed first.
        if (other) ::rmdir(other);
        GTEST_SKIP() << "no second file system to move across";
    }
    const std::string destination = std::string(other) + "/Docs";
    write_file(dir / "in/a.pdf", "across");
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace({cached(dir / "in/a.pdf", "document")});
    Json r = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, destination)}, false));
    // The results are collected before remove_all, which deletes the moved file. This folder lies
    // outside the TempDir and needs its own removal.
    const bool moved = r["moved"] == 1;
    const std::string content = exists(destination + "/a.pdf") ? read_file(destination + "/a.pdf") : "";
    const bool source_left = exists(dir / "in/a.pdf");
    std::filesystem::remove_all(other);
    EXPECT_TRUE(moved) << r.dump();
    EXPECT_EQ(content, "across");
    EXPECT_FALSE(source_left);
    EXPECT_EQ(read_undo_ops(undo_log_path(dir / "data")).size(), 1u);
}

// A write-protected card or a read-only share: the rename fails across
// mounts, and the source cannot be taken from its folder.
TEST(SmartMove, SourceOnAReadOnlyMountIsNotMoved) {
    TempDir dir;
    const std::vector<FileEntry> files = stuck_then_free(dir);
    // The files have to be written before this mount makes the folder read-only. Being declared
    // after dir, the mount is destroyed first, before the temporary folder goes.
    larkhold::testing::ReadOnlyBindMount read_only(dir / "in/stuck");
    if (!read_only.mounted()) GTEST_SKIP() << read_only.reason();
    move_then_undo_twice(dir, files, dir / "outcome.json");
    expect_not_moved(dir, Json::parse(read_file(dir / "outcome.json")), EROFS);
}

// On one mount: the rename and the removal are refused by the folder's
// permissions, the copy is not.
TEST(SmartMove, SourceInAFolderTheUserCannotWriteIsNotMoved) {
    using larkhold::testing::kUnprivilegedId;
    TempDir dir;
    const std::vector<FileEntry> files = stuck_then_free(dir);
    // Permission bits do not stop root, so a root run relies on ownership and a second user id,
    // and any other run on the folder's mode.
    if (::geteuid() == 0) {
        // The user owns everything but the stuck folder, which stays root's.
        ASSERT_EQ(::chown(dir.path().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        // chown does not descend into folders, so each path is named, and "in/stuck" is left out
        // on purpose.
        for (const char* own : {"in", "in/free", "in/free/notes.pdf"})
            ASSERT_EQ(::chown((dir / own).c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        if (const auto reason = larkhold::testing::unprivileged_user_cannot_use(dir.path()); !reason.empty())
            GTEST_SKIP() << reason;
    } else {
        // Mode 0555 still lets the file be found and read, so a copy can be made, but a file
        // cannot be renamed or removed without write permission on its folder.
        ASSERT_EQ(::chmod((dir / "in/stuck").c_str(), 0555), 0);
    }
    // Asserted, because the outcome file read next exists only if the run got to its end.
    ASSERT_TRUE(larkhold::testing::run_unprivileged([&] { move_then_undo_twice(dir, files, dir / "outcome.json"); }));
    expect_not_moved(dir, Json::parse(read_file(dir / "outcome.json")), EACCES);
}

TEST(SmartMove, FileWhosePathIsNotUnicodeIsReportedByItsPath) {
    // The scan records such a path lossily; moving by that text would fail
    // with an empty name, and undo could never find the file.
    TempDir dir;
    write_file(dir / "in/bad\xff.pdf", "bad");
    write_file(dir / "in/good.pdf", "good");
    FileEntry lossy = cached(dir / "in/bad\xEF\xBF\xBD.pdf", "document");
    lossy.name = "";  // as the scanner records a name that is not valid UTF-8
    Harness h;
    h.app.set_data_dir(dir / "data");
    h.cache.replace({lossy, cached(dir / "in/good.pdf", "document")});
    const std::string error = dir / "in/bad\xEF\xBF\xBD.pdf" +
                              ": not moved: its path is not valid Unicode, so the move could not be recorded exactly";
    // The dry run comes first, while good.pdf is still in its place.
    for (bool dry_run : {true, false}) {
        SCOPED_TRACE(dry_run ? "dry run" : "move");
        Json r = h.invoke_ok("smart_move", smart_move_args({rule("document", {}, dir / "out")}, dry_run));
        EXPECT_EQ(r["errors"], Json::array({error}));
        EXPECT_EQ(r["skipped"], 1);
        // Unlike a move that fails on the way, this file is turned down before it is planned, so
        // the preview holds good.pdf alone.
        ASSERT_EQ(r["preview"].size(), 1u);
        EXPECT_EQ(r["preview"][0]["src"], dir / "in/good.pdf");
    }
    EXPECT_EQ(read_file(dir / "in/bad\xff.pdf"), "bad");
    EXPECT_EQ(read_file(dir / "out/good.pdf"), "good");
}
