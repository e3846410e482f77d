/*
 * Runs the scan command on real folder trees and checks its answer, its progress events and the
 * cache it leaves behind. A test builds a tree in a temporary folder, invokes the command through
 * a harness and compares the files found with a plain walk or a list written by hand. Further
 * commands then read the same cache, so a scan has to come first. The cancel flag is shared by the
 * whole process and outlives a harness, which matters to the tests that set it.
 */
#include <algorithm>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "scanner/classify.hpp"
#include "scanner/insights.hpp"
#include "scanner/records.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "support/tree_fixture.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

const char* kNoFilter = R"({"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":[]})";
// Turns on the three built-in filters but excludes no folder by name.
const char* kDefaultFilter = R"({"skip_system":true,"skip_hidden":true,"skip_temp":true,"extra_exclude":[]})";

// The path goes through the JSON serialiser so that special characters are escaped. The options
// are pasted in as they are and must already be valid JSON.
std::string scan_args(const std::string& path, const char* opts = kNoFilter) {
    return R"({"path":)" + Json(path).dump() + R"(,"opts":)" + opts + "}";
}

// Events keep the order in which they were recorded, so the last element is the one that ends the
// scan.
std::vector<Json> progress_events(const Harness& h) {
    std::vector<Json> out;
    for (const auto& [name, payload] : h.app.events())
        if (name == "scan_progress") out.push_back(Json::parse(payload));
    return out;
}

// Keeps the order of the answer, which is itself under test; callers that do not care about order
// sort or use a set.
std::vector<std::string> paths_of(const Json& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f["path"]);
    return out;
}

// Checks every total of a ScanResult against its own file list.
void expect_totals_match_files(const Json& r) {
    // Maps a category to its file count and its bytes. Looking up a category with no files creates
    // a pair of zeros, which is what the result must report for it.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> by_category;
    std::uint64_t total = 0, temp_count = 0, temp_size = 0;
    for (const auto& f : r["files"]) {
        std::uint64_t size = f["size"];
        total += size;
        auto& pair = by_category[f["category"]];
        pair.first += 1, pair.second += size;
        // A temporary file is counted here in addition to its category, not instead of it, so the
        // temporary totals overlap the others.
        if (f["is_temp"]) temp_count += 1, temp_size += size;
    }
    EXPECT_EQ(r["total_files"], r["files"].size());
    EXPECT_EQ(r["total_size"], total);
    // The result's keys are mostly plurals while records carry singular names, so the two are
    // paired by hand. A new category needs a row here, or its totals go unchecked.
    const std::pair<const char*, const char*> keys[] = {{"images", "image"},     {"videos", "video"},
                                                        {"audio", "audio"},      {"documents", "document"},
                                                        {"archives", "archive"}, {"others", "other"}};
    for (const auto& [key, category] : keys) {
        EXPECT_EQ(r[key], by_category[category].first) << key;
        EXPECT_EQ(r[std::string(key) + "_size"], by_category[category].second) << key;
    }
    EXPECT_EQ(r["temp_files"], temp_count);
    EXPECT_EQ(r["temp_size"], temp_size);
}

// A tree with one big top-level folder, fanned out and nested, so the walk
// is split across many units of work.
void build_lopsided_tree(TreeBuilder& t) {
    t.file("z_top.bin", 3);
    // Makes 72 folders with five text files and one deeper picture each, 432 files under "big".
    // With z_top.bin and small/one.mp3 the tree has 434.
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 6; ++b) {
            std::string dir = "big/a" + std::to_string(a) + "/b" + std::to_string(b);
            // Sizes run from 1 to 11 bytes and vary between neighbours, so a record paired with
            // the wrong file is likely to show.
            for (int f = 0; f < 5; ++f) t.file(dir + "/f" + std::to_string(f) + ".txt", 1 + (a * 7 + b * 3 + f) % 11);
            t.file(dir + "/c/d/leaf.png", 2);
        }
    t.file("small/one.mp3", 9);
}

}  // namespace

TEST(ScanDirectory, OrderMatchesAOneThreadDepthFirstWalk) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    build_awkward_tree(t, /*with_unreadable=*/false);
    build_lopsided_tree(t);

    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    // Compared without sorting: walkers may finish in any order, but the answer must be put
    // together in walk order.
    EXPECT_EQ(paths_of(r["files"]), reference_walk(tmp.path()));
    EXPECT_FALSE(r["cancelled"]);
    expect_totals_match_files(r);

    // The same tree again gives the same answer, whatever the threads did.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(h.invoke_ok("scan_directory", scan_args(tmp.path())), r);
}

// What the listing reports for a file, read on its own: the data a record
// of it must carry.
ListedData listed_data(const std::string& path) {
    // The link itself is described, not its target, since a listed link carries its own size and
    // times.
    struct statx sx {};
    EXPECT_EQ(::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx), 0);
    // Times before 1970 become 0, the same value as an unknown time.
    auto seconds = [](const struct statx_timestamp& t) {
        return t.tv_sec < 0 ? std::int64_t{0} : std::int64_t{t.tv_sec};
    };
    // A file system need not record birth times. The mask tells whether this one did; without that
    // bit the field must not be used, and 0 is given.
    return {sx.stx_size, seconds(sx.stx_mtime), (sx.stx_mask & STATX_BTIME) ? seconds(sx.stx_btime) : 0};
}

TEST(ScanDirectory, RecordsMatchThoseOfAOneThreadWalkByteForByte) {
    // Names and folders of every kind (texts that need escapes, other
    // scripts, upper-case and long extensions, temporary names, and invalid
    // UTF-8, which is left out), enough files for the answer to be written
    // in parallel pieces.
    const std::string names[] = {"plain.txt",  "Photo.JPG",   "q\"uote.png", "back\\slash.md", "tab\tx.TXT",
                                 "\x01ctl",    "café.Jpeg",   kBadName,      ".hidden",        "noext",
                                 "trail.",     "~$lock.docx", "x.TMP",       "Thumbs.db",      "a.LongExtension",
                                 "del\x7f.gz", "İSTANBUL.İMG"};
    // Everything below "bad\xfe" is left out because the folder's own name is not valid UTF-8,
    // even where the file's name is fine.
    const std::string folders[] = {"plain", "q\"dir", "back\\dir", "ümlaut", "bad\xfe", "ctl\x02/sub", "plain/deeper"};
    TempDir tmp;
    TreeBuilder t(tmp.path());
    for (std::size_t i = 0; i < 5000; ++i) {
        // Every ninth file goes directly into the root, so top-level files and folders are mixed.
        std::string folder = i % 9 == 0 ? "" : folders[i % std::size(folders)] + "/";
        // The leading number keeps the paths unique although the names repeat every 17 files.
        // Every eleventh file is dated before 1970, which its record must show as 0.
        t.file_at(folder + std::to_string(i) + names[i % std::size(names)], i % 7,
                  i % 11 == 0 ? -5 : 1'700'000'000 + i);
    }

    // The reference has to leave out the same names as the scan does, since each path here becomes
    // one expected record.
    std::vector<std::string> walk = reference_walk(tmp.path());
    // Guards against a tree that came out mostly empty, with which the comparison below would
    // prove little.
    ASSERT_GT(walk.size(), 4000u);
    Json expected = Json::array();
    for (const auto& path : walk) {
        // Built from the path and a separate statx call, so nothing in the expected data comes
        // from the scan itself.
        FileEntry e = make_file_entry(path, path.substr(path.rfind('/') + 1), listed_data(path));
        expected.push_back(Json{{"path", e.path},
                                {"name", e.name},
                                {"size", e.size},
                                {"extension", e.extension},
                                {"category", e.category},
                                {"modified", e.modified},
                                {"created", e.created},
                                {"is_temp", e.is_temp}});
    }

    Harness h;
    Answer answer = h.invoke("scan_directory", scan_args(tmp.path()));
    ASSERT_TRUE(answer.ok) << answer.text;
    // The opening quote matters: "total_files" and "temp_files" also end in files, but have no
    // quote directly before that word.
    const std::string files_key = "\"files\":";
    std::size_t files_at = answer.text.find(files_key);
    ASSERT_NE(files_at, std::string::npos);
    // The list is the last key, so after it only the closing brace of the result remains.
    EXPECT_EQ(answer.text.substr(files_at + files_key.size()), expected.dump() + "}");
    expect_totals_match_files(Json::parse(answer.text));

    // A caller that takes streamed answers gets the same text in pieces,
    // even when the cache has read the records before it is written.
    Answer streamed = h.invoke("scan_directory", scan_args(tmp.path()), /*takes_streamed_answer=*/true);
    // A streamed answer carries a function in place of its text. It must be present before it is
    // called below.
    ASSERT_TRUE(streamed.ok && streamed.write_text);
    EXPECT_EQ(streamed.text, "");
    // Asks for up to 5000 records, more than were found, so the cache reads all of them between
    // the scan and the writing.
    EXPECT_EQ(h.invoke_ok("find_large_files", R"({"n":5000})").size(), walk.size());
    std::string written;
    streamed.write_text([&](std::string_view piece) { written += piece; });
    // The tree has not changed since the first scan, so the joined pieces must equal the earlier
    // answer exactly.
    EXPECT_EQ(written, answer.text);
}

TEST(ScanDirectory, InsightsAreTheSameBeforeAndAfterTheCachedListIsAssembled) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    // The times are 400'000 seconds apart, under five days. Over 300 files this spans about 45
    // months and still fits an int: 1'600'000'000 + 299 * 400'000 = 1'719'600'000.
    for (int i = 0; i < 300; ++i)
        t.file_at("d" + std::to_string(i % 7) + "/f" + std::to_string(i), i,
                  i % 13 == 0 ? -5 : 1'600'000'000 + i * 400'000);
    Harness h;
    h.invoke_ok("scan_directory", scan_args(tmp.path()));
    // Read from the scan's own records: the list is not assembled for these.
    const std::vector<SizeAndTime> early = h.cache.snapshot().sizes_and_times();
    const Json timeline = h.invoke_ok("get_storage_timeline");
    const Json largest = h.invoke_ok("find_large_files", R"({"n":40})");
    // More than the 300 files there are, so this ranks the whole list, ties included.
    const Json all = h.invoke_ok("find_large_files", R"({"n":1000})");

    // Reading the list assembles it, so the answers to compare must be taken before this line. The
    // same commands below then answer from the list.
    const ScanCache::FileList files = h.cache.files();
    std::vector<SizeAndTime> from_list;
    for (const auto& f : *files) from_list.push_back({f.size, f.modified});
    EXPECT_EQ(early, from_list);
    EXPECT_EQ(Json::parse(timeline_json(storage_timeline(*files))), timeline);
    EXPECT_EQ(h.invoke_ok("get_storage_timeline"), timeline);
    // Makes sure that the equal timelines above cover many months and are not merely both empty.
    EXPECT_GT(timeline.size(), 20u);
    EXPECT_EQ(h.invoke_ok("find_large_files", R"({"n":40})"), largest);
    EXPECT_EQ(h.invoke_ok("find_large_files", R"({"n":1000})"), all);
    EXPECT_EQ(largest.size(), 40u);
    EXPECT_EQ(all.size(), files->size());
}

TEST(ScanDirectory, AwkwardEntries) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    build_awkward_tree(t, /*with_unreadable=*/false);
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    std::map<std::string, Json> by_path;
    for (const auto& f : r["files"]) by_path[f["path"]] = f;
    // Gives null for a path that is not listed. Checking count() first keeps the lookup from
    // adding an empty entry to the map.
    auto at = [&](const std::string& rel) { return by_path.count(t.path(rel)) ? by_path[t.path(rel)] : Json(); };

    // A link to a file at the top is listed with the link's own size.
    struct stat link_stat {};
    // lstat describes the link itself, whose size is the length of its target text.
    ASSERT_EQ(::lstat(t.path("link_to_top").c_str(), &link_stat), 0);
    EXPECT_EQ(at("link_to_top")["size"], static_cast<std::uint64_t>(link_stat.st_size));
    // A link at the top into the tree itself is not walked again; links
    // deeper down are neither listed nor entered (the loop ends there).
    EXPECT_TRUE(at("link_to_docs/a.pdf").is_null());
    // The file appears under its real folder, while the link to that folder adds nothing.
    EXPECT_EQ(at("docs/a.pdf")["size"], 100);
    EXPECT_TRUE(at("docs/deep/link_deep").is_null());
    EXPECT_TRUE(at("docs/deep/loop/notes.md").is_null());
    EXPECT_TRUE(at("broken").is_null());
    EXPECT_EQ(at("docs/deep/notes.md")["category"], "document");
    // Dot files are files; the hidden filter only prunes folders.
    EXPECT_EQ(at("docs/.gitignore")["extension"], "");
    // The prefix makes the file temporary; the category still follows from the extension, so the
    // file counts in both totals.
    EXPECT_TRUE(at("docs/~$x.docx")["is_temp"]);
    EXPECT_EQ(at("docs/~$x.docx")["category"], "document");
    EXPECT_EQ(at("docs/old.txt")["modified"], 0);
    EXPECT_EQ(at("media/clip.MP4")["extension"], "mp4");
    EXPECT_EQ(at("media/clip.MP4")["category"], "video");
    // Names that are not valid UTF-8 are left out, and counted.
    for (const auto& f : r["files"]) EXPECT_NE(f["name"], "") << f["path"];
    // The last event carries the final counts.
    EXPECT_EQ(progress_events(h).back()["skipped_files"], 2);
    // Times: modified from the listing; created is the birth time or 0.
    std::int64_t modified = at("top.txt")["modified"];
    // The file was written moments ago, so its time must be a recent count of seconds.
    EXPECT_GT(modified, 1'600'000'000);
    std::int64_t created = at("top.txt")["created"];
    EXPECT_TRUE(created == 0 || created > 1'600'000'000) << created;
    expect_totals_match_files(r);
}

// A link at the top is walked like a folder only where its files are listed
// nowhere else: a link to the root ("."), to a folder around it (".."), into
// it, or into or onto another link's folder would list files twice.
TEST(ScanDirectory, TopLevelLinksListEachFileOnce) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    // Sizes 1 to 5 are each used once across the five files, so the total size shows whether one
    // is missing or listed twice.
    t.file("root/a.txt", 1).file("root/sub/b.txt", 2);
    // These lie outside the scanned root and can be reached only through the links made below.
    t.file("elsewhere/x.txt", 3).file("elsewhere/inner/y.txt", 4).file("other/z.txt", 5);
    // None of these four may be walked: three lead to the root or the folder around it, and "into"
    // leads to a folder that is walked anyway.
    t.link("root/self", ".").link("root/self_abs", t.path("root")).link("root/up", "..").link("root/into", "sub");
    // Both lead to the same folder, so just one of them may be walked.
    t.link("root/outside", "../elsewhere").link("root/outside_again", "../elsewhere");
    // "outside_inner" points inside a folder that another link already covers, so y.txt must not
    // appear a second time. "to_other" is the only way to its folder and is walked.
    t.link("root/outside_inner", "../elsewhere/inner").link("root/to_other", t.path("other"));
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(t.path("root")));
    std::vector<std::string> found;
    for (const auto& p : paths_of(r["files"])) found.push_back(p.substr(t.path("root").size() + 1));
    // The order in which a folder lists its entries depends on the file system, so the paths are
    // sorted before the comparison.
    std::sort(found.begin(), found.end());
    // Of two links to one folder, the first listed is walked.
    const std::string via = found.size() > 3 && found[2].starts_with("outside_again/") ? "outside_again/" : "outside/";
    EXPECT_EQ(found,
              (std::vector<std::string>{"a.txt", via + "inner/y.txt", via + "x.txt", "sub/b.txt", "to_other/z.txt"}));
    EXPECT_EQ(r["total_files"], 5);
    EXPECT_EQ(r["total_size"], 1 + 2 + 3 + 4 + 5);
    EXPECT_EQ(progress_events(h).back()["scanned"], 5);
    // Links that are passed over do not count as skipped folders.
    EXPECT_EQ(progress_events(h).back()["skipped_dirs"], 0);
}

// A name that is not valid UTF-8 has no text of its own: its lossy text
// (U+FFFD for the bad bytes) may be another file's real name, and a path
// listed twice would let one file stand for the other. Such files and
// folders are left out and counted; every listed path names its own file.
TEST(ScanDirectory, NamesThatAreNotUtf8AreLeftOutAndCounted) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    const std::string lossy = "caf\xEF\xBF\xBD.txt";  // a valid name: U+FFFD is a character like any other
    // The byte E9 alone is not valid UTF-8, and replacing it with U+FFFD gives exactly the name of
    // the twin. The sizes are equal too, so only the path tells the two apart.
    t.file("caf\xE9.txt", 4).file(lossy, 4).file("deep/caf\xE9.txt", 4).file("deep/" + lossy, 4);
    // The same for folders: the two files have sizes 7 and 8, so the wrong one would change the
    // totals.
    t.file("bad\xFE/inside.txt", 7).file("bad\xEF\xBF\xBD/inside.txt", 8);
    t.file("deep/bad\xFE/inside.txt", 7);
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    std::vector<std::string> found;
    for (const auto& p : paths_of(r["files"])) found.push_back(p.substr(tmp.path().size() + 1));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"bad\xEF\xBF\xBD/inside.txt", lossy, "deep/" + lossy}));
    for (const auto& f : r["files"]) {
        std::string path = f["path"];
        // Name and path must be made from the same text, or the last part of the path would differ
        // from the name.
        EXPECT_EQ(f["name"], path.substr(path.rfind('/') + 1));
    }
    expect_totals_match_files(r);
    Json last = progress_events(h).back();
    EXPECT_EQ(last["scanned"], 3);
    // One at the top and one in "deep". The files inside the two bad folders are not counted,
    // because those folders are not entered.
    EXPECT_EQ(last["skipped_files"], 2);
    // Here the folder at the top counts as well, unlike a folder that a filter prunes at the top.
    EXPECT_EQ(last["skipped_dirs"], 2);

    // Equal content under both names is one copy, not two of one path; a
    // delete through the listed path takes the file of that name only.
    EXPECT_EQ(h.invoke_ok("find_duplicates").size(), 1u);
    // The two copies are the valid name at the top and the same name in "deep".
    EXPECT_EQ(h.invoke_ok("find_duplicates")[0]["count"], 2);
    EXPECT_EQ(h.invoke_ok("list_folder_files", Json{{"folder", tmp.path()}}.dump()).size(), 1u);
}

TEST(ScanDirectory, FiltersPruneFoldersAndCountThemBelowTheTop) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("Windows/system.dll")
        .file("Windows.old/keep.dll")
        .file("work/windows/skip.dll")
        .file("work/node_modules/lib.js")
        .file("work/.cache/x.bin")
        .file("work/.env")
        .file("work/src/main.c")
        .file(".hidden_top/y.txt");
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path(), kDefaultFilter));
    std::set<std::string> found;
    for (const auto& p : paths_of(r["files"])) found.insert(p.substr(tmp.path().size() + 1));
    // "Windows.old" stays because the filter compares the whole folder name, not its beginning.
    // "work/.env" stays because it is a file.
    EXPECT_EQ(found, (std::set<std::string>{"Windows.old/keep.dll", "work/.env", "work/src/main.c"}));
    auto events = progress_events(h);
    // Must hold before back() is called, which is undefined on an empty vector.
    ASSERT_FALSE(events.empty());
    // Top-level folders are pruned without being counted.
    EXPECT_EQ(events.back()["skipped_dirs"], 3);

    // The excluded text has other letter case and a backslash, yet must match the folder work/src.
    // In the JSON the backslash is doubled.
    Json excluded = h.invoke_ok(
        "scan_directory",
        scan_args(tmp.path(),
                  R"({"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":["WORK\\SRC"]})"));
    for (const auto& p : paths_of(excluded["files"])) EXPECT_EQ(p.find("/work/src"), std::string::npos) << p;
    // Eight files less work/src/main.c. The built-in filters are off here, so the files pruned
    // above are listed again.
    EXPECT_EQ(excluded["total_files"], 7);
}

TEST(ScanDirectory, StaysOnTheFileSystemItStartedOn) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("top.txt").file("keep/a.txt").file("keep/deeper/z.txt");
    TmpfsMount at_top(t.path("mounted")), deeper(t.path("keep/deeper/mounted"));
    // Mounting can be refused where the rights for it are lacking; the test is then skipped with
    // the reason.
    if (!at_top.mounted() || !deeper.mounted()) GTEST_SKIP() << at_top.reason() << deeper.reason();
    // Written only after mounting, so these files lie on the mounted file systems and not in the
    // folders beneath them.
    t.file("mounted/g.txt").file("mounted/sub/h.txt").file("keep/deeper/mounted/inside.txt");
    t.link("link_to_mounted", "mounted");  // no way onto another drive either

    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    std::set<std::string> found;
    for (const auto& p : paths_of(r["files"])) found.insert(p.substr(tmp.path().size() + 1));
    EXPECT_EQ(found, (std::set<std::string>{"top.txt", "keep/a.txt", "keep/deeper/z.txt"}));
    expect_totals_match_files(r);
    // A mount is not a pruned folder: nothing is counted for it.
    EXPECT_EQ(progress_events(h).back()["skipped_dirs"], 0);

    // Scanned as a drive of its own, the mounted file system is walked whole.
    Json own = h.invoke_ok("scan_directory", scan_args(t.path("mounted")));
    found.clear();
    // Cuts off the path of the temporary folder, not of the scanned one, so "mounted/" stays in
    // the expected names.
    for (const auto& p : paths_of(own["files"])) found.insert(p.substr(tmp.path().size() + 1));
    EXPECT_EQ(found, (std::set<std::string>{"mounted/g.txt", "mounted/sub/h.txt"}));
}

TEST(ScanDirectory, UnreadableFolderIsSkippedSilently) {
    // Such a user can read a folder whatever its permission bits say, so nothing would be refused.
    if (can_bypass_permissions()) GTEST_SKIP() << "running as root: every folder stays readable";
    TempDir tmp;
    TreeBuilder t(tmp.path());
    build_awkward_tree(t, /*with_unreadable=*/true);
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    for (const auto& p : paths_of(r["files"])) EXPECT_EQ(p.find("/locked/"), std::string::npos);
    EXPECT_FALSE(r["cancelled"]);
    // A folder that refuses its listing does not end the scan or mark it as cancelled.
    EXPECT_EQ(progress_events(h).back()["current_path"], "Done");
}

TEST(ScanDirectory, ProgressEveryFiveHundredFilesThenDone) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    // Three files at the top and 997 in one folder make exactly 1000, so the last report falls on
    // the very last file and "Done" still follows as a third event.
    for (int i = 0; i < 3; ++i) t.file("top" + std::to_string(i));
    for (int i = 0; i < 997; ++i) t.file("sub/f" + std::to_string(i));
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    auto events = progress_events(h);
    ASSERT_EQ(events.size(), 3u);
    // Collected in a set, so the test does not depend on which of the two events is delivered
    // first.
    std::set<std::uint64_t> counts{events[0]["scanned"], events[1]["scanned"]};
    EXPECT_EQ(counts, (std::set<std::uint64_t>{500, 1000}));
    // One walker lists "sub", so counting order is walk order: each event
    // names the file whose count reached it.
    for (int i = 0; i < 2; ++i) {
        std::size_t reached = events[i]["scanned"];
        // Counts start at 1 and positions at 0: the event for 500 names files[499].
        EXPECT_EQ(events[i]["current_path"], r["files"][reached - 1]["path"]);
    }
    EXPECT_EQ(events[2], Json::parse(R"({"scanned":1000,"skipped_dirs":0,"current_path":"Done","skipped_files":0})"));
    EXPECT_EQ(r["total_files"], 1000);
}

TEST(ScanDirectory, ProgressCountsAcrossManyWalkers) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    // The forty folders are spread over four top-level ones, ten each, and hold 40 files apiece:
    // 1600 files, which pass 500, 1000 and 1500.
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 40; ++f)
            t.file("d" + std::to_string(d % 4) + "/s" + std::to_string(d) + "/f" + std::to_string(f));
    Harness h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    auto events = progress_events(h);
    // Three reports and "Done". If two walkers both reported the same count, there would be one
    // more.
    ASSERT_EQ(events.size(), 4u);
    std::set<std::uint64_t> counts;
    // Leaves out the last event, whose count is the total and not a multiple of 500.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) counts.insert(std::uint64_t(events[i]["scanned"]));
    EXPECT_EQ(counts, (std::set<std::uint64_t>{500, 1000, 1500}));
    EXPECT_EQ(events.back()["scanned"], r["total_files"]);
    EXPECT_EQ(r["total_files"], 1600);
}

TEST(ScanDirectory, EmptyMissingAndFileRoots) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.folder("empty").file("plain.txt");
    Harness h;
    // An empty folder is a proper scan that finds nothing, so it still sends its "Done" event.
    Json zero = h.invoke_ok("scan_directory", scan_args(t.path("empty")));
    EXPECT_EQ(zero["total_files"], 0);
    EXPECT_EQ(zero["total_size"], 0);
    EXPECT_FALSE(zero["cancelled"]);
    EXPECT_EQ(zero["files"], Json::array());
    EXPECT_EQ(
        progress_events(h),
        (std::vector<Json>{Json::parse(R"({"scanned":0,"skipped_dirs":0,"current_path":"Done","skipped_files":0})")}));

    // A root that is missing or is a file gives the same answer as an empty folder, but without
    // any event.
    for (const std::string& root : {t.path("missing"), t.path("plain.txt")}) {
        // Filled with a record first, so that the check below shows the cache being emptied rather
        // than having been empty all along.
        h.cache.replace({FileEntry{"/x", "x", 1, "", "other", 0, 0, false}});
        // The harness is shared by the scans in this test, so earlier events would otherwise be
        // found again.
        h.app.clear_events();
        Json r = h.invoke_ok("scan_directory", scan_args(root));
        EXPECT_EQ(r, zero) << root;
        EXPECT_TRUE(progress_events(h).empty()) << root;
        EXPECT_TRUE(h.cache.files()->empty()) << root;
    }
}

TEST(ScanDirectory, CancelKeepsWhatWasFoundAndTheNextScanRunsToDone) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    for (int d = 0; d < 8; ++d)
        for (int f = 0; f < 500; ++f) t.file("d" + std::to_string(d) + "/f" + std::to_string(f));

    // The handler needs the harness that it is itself passed to, so it goes through a pointer that
    // is set once the harness exists and before the scan starts.
    Harness* hp = nullptr;
    Harness h([&](std::string_view name, std::string_view payload) {
        // Reacts to reports sent during the walk only. The closing events are left out, since
        // cancelling after the end would have nothing left to stop.
        if (name == "scan_progress" && Json::parse(payload)["current_path"] != "Done" &&
            Json::parse(payload)["current_path"] != "Cancelled")
            hp->invoke("cancel_scan");
    });
    hp = &h;
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    EXPECT_TRUE(r["cancelled"]);
    // There are 8 * 500 = 4000 files, so a scan that stopped early must have fewer.
    EXPECT_LT(r["total_files"], 4000);
    // The first report comes when the count reaches 500, and files found up to then are kept.
    EXPECT_GE(r["total_files"], 500);
    auto events = progress_events(h);
    EXPECT_EQ(events.back()["current_path"], "Cancelled");
    EXPECT_EQ(events.back()["scanned"], r["total_files"]);
    // A cancelled scan still installs its partial list, the same one that it answers with.
    EXPECT_EQ(file_entries_json(*h.cache.files()), r["files"].dump());
    expect_totals_match_files(r);

    // The flag stays set until the next scan clears it.
    EXPECT_TRUE(scan_cancel_flag().load());
    h.app.clear_events();
    hp = nullptr;
    // A fresh harness with no handler. The flag belongs to the process, so it is still set here
    // and the scan has to clear it itself.
    Harness quiet;
    Json again = quiet.invoke_ok("scan_directory", scan_args(tmp.path()));
    EXPECT_FALSE(again["cancelled"]);
    EXPECT_EQ(again["total_files"], 4000);
}

TEST(ScanDirectory, CancelBeforeAnyScanAnswersNull) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("a/b.txt");
    Harness h;
    // Cancelling with nothing running is no error, but it does set the flag, so the scan below
    // must not start out cancelled.
    EXPECT_EQ(h.invoke_ok("cancel_scan"), Json());
    Json r = h.invoke_ok("scan_directory", scan_args(tmp.path()));
    EXPECT_FALSE(r["cancelled"]);
    EXPECT_EQ(progress_events(h).back()["current_path"], "Done");
}

TEST(ScanDirectory, EachScanReplacesTheCache) {
    TempDir one, two;
    // The first tree's files would outrank the second's by size or add to them, so a leftover
    // record would show in the later answers.
    TreeBuilder(one.path()).file("a/big.bin", 50).file("small.txt", 5);
    TreeBuilder(two.path()).file("only.txt", 7);
    Harness h;
    h.invoke_ok("scan_directory", scan_args(one.path()));
    Json large = h.invoke_ok("find_large_files", R"({"n":1})");
    EXPECT_EQ(large[0]["path"], one.path() + "/a/big.bin");
    h.invoke_ok("scan_directory", scan_args(two.path()));
    EXPECT_EQ(h.invoke_ok("find_large_files", R"({"n":5})"), Json::parse(file_entries_json(*h.cache.files())));
    // Must hold before the record at position 0 is read.
    ASSERT_EQ(h.cache.files()->size(), 1u);
    EXPECT_EQ(h.cache.files()->at(0).path, two.path() + "/only.txt");
}

TEST(ScanDirectory, FailedWorkAnswersAnEmptyCancelledResultAndEmptiesTheCache) {
    // A copy of the real command with only its name and body changed, so what answers after the
    // failure is the real command's own handler.
    CommandSpec failing;
    for (const auto& spec : all_commands())
        if (spec.name == "scan_directory") failing = spec;
    // Also fails if the loop found no such command, since the copy would then have no handler.
    ASSERT_TRUE(failing.on_abnormal_end);
    failing.name = "scan_directory_failing";
    failing.body = [](CommandCall&) -> Answer { throw std::runtime_error("disk gone"); };
    Harness h(CommandList{failing});
    // Gives the failed scan an older list to remove.
    h.cache.replace({FileEntry{"/x", "x", 1, "", "other", 0, 0, false}});
    Json r = h.invoke_ok("scan_directory_failing", "{}");
    // Compared as text, so key order counts too. "cancelled" is true here, which sets a failed
    // scan apart from an empty folder.
    EXPECT_EQ(r.dump(), R"({"total_files":0,"total_size":0,"images":0,"images_size":0,"videos":0,"videos_size":0,)"
                        R"("audio":0,"audio_size":0,"documents":0,"documents_size":0,"archives":0,"archives_size":0,)"
                        R"("others":0,"others_size":0,"temp_files":0,"temp_size":0,"cancelled":true,"files":[]})");
    EXPECT_TRUE(h.cache.files()->empty());
}

TEST(ScanCommands, ArgumentErrors) {
    Harness h;
    // One record that a wrongly accepted scan would replace.
    h.cache.replace({FileEntry{"/x", "x", 1, "", "other", 5, 0, false}});
    struct Case {
        const char* command;
        const char* args;
        // The complete message, compared word for word, so a change of wording in the argument
        // checks shows up here.
        const char* expected;
    } cases[] = {
        {"find_large_files", R"({"n":-1})",
         "invalid args `n` for command `find_large_files`: invalid value: integer `-1`, expected u64"},
        {"find_large_files", R"({"n":2.5})",
         "invalid args `n` for command `find_large_files`: invalid type: floating point `2.5`, expected u64"},
        {"find_large_files", R"({})",
         "invalid args `n` for command `find_large_files`: command find_large_files missing required key n"},
        {"get_recent_files", R"({"days":"7"})",
         "invalid args `days` for command `get_recent_files`: invalid type: string \"7\", expected i64"},
        {"get_stale_files", R"({"days":1.5})",
         "invalid args `days` for command `get_stale_files`: invalid type: floating point `1.5`, expected i64"},
        {"scan_directory", R"({"path":"/tmp"})",
         "invalid args `opts` for command `scan_directory`: command scan_directory missing required key opts"},
        {"scan_directory", R"({"opts":[true,true,true,[]]})",
         "invalid args `path` for command `scan_directory`: command scan_directory missing required key path"},
        {"scan_directory", R"({"path":"/tmp","opts":{"skip_system":true,"skip_hidden":true,"skip_temp":true}})",
         "invalid args `opts` for command `scan_directory`: missing field `extra_exclude`"},
        {"scan_directory", R"({"path":"/tmp","opts":[true,true,true]})",
         "invalid args `opts` for command `scan_directory`: invalid length 3, expected struct ScanOptions with 4 elements"},
        {"find_empty_folders",
         R"({"path":"/tmp","opts":{"skip_system":1,"skip_hidden":true,"skip_temp":true,"extra_exclude":[]}})",
         "invalid args `opts` for command `find_empty_folders`: invalid type: integer `1`, expected a boolean"},
        {"get_folder_stats", R"({"folder":"/tmp"})",
         "invalid args `path` for command `get_folder_stats`: command get_folder_stats missing required key path"},
        {"list_folder_files", R"({"path":"/tmp"})",
         "invalid args `folder` for command `list_folder_files`: command list_folder_files missing required key folder"},
    };
    // Set on purpose: a scan clears the flag when it starts, so finding it still set afterwards
    // shows that no scan began.
    scan_cancel_flag().store(true);
    for (const auto& c : cases) {
        Answer a = h.invoke(c.command, c.args);
        EXPECT_FALSE(a.ok) << c.command << " " << c.args;
        EXPECT_EQ(a.text, c.expected) << c.args;
    }
    // A rejected scan touches neither the cache nor the cancel flag.
    EXPECT_EQ(h.cache.files()->size(), 1u);
    EXPECT_TRUE(scan_cancel_flag().load());
    EXPECT_TRUE(h.app.events().empty());
    // The flag outlives this test's harness, so it is put back by hand.
    scan_cancel_flag().store(false);

    // Extra keys in the options are ignored.
    TempDir tmp;
    Answer extra = h.invoke(
        "scan_directory",
        R"({"path":)" + Json(tmp.path()).dump() +
            R"(,"opts":{"skip_system":true,"skip_hidden":true,"skip_temp":true,"extra_exclude":[],"more":1}})");
    EXPECT_TRUE(extra.ok) << extra.text;
    // Names match exactly.
    EXPECT_EQ(h.invoke("Cancel_scan").text, "Command Cancel_scan not found");
    // The trailing space belongs to the name, which is why the message has two spaces before
    // "not".
    EXPECT_EQ(h.invoke("cancel_scan ").text, "Command cancel_scan  not found");
}
