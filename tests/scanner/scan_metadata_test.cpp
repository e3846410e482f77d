// A scan with its folders read ahead through io_uring gives the answer of
// one without, also when a folder changes between its listing and the
// queries of its entries.
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/headless_app.hpp"
#include "lib/utf8.hpp"
#include "scanner/metadata_ring.hpp"
#include "scanner/scanner.hpp"
#include "support/temp_dir.hpp"
#include "support/tree_fixture.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

using Metadata = ScanTuning::Metadata;
const Metadata kEveryWay[] = {Metadata::synchronous, Metadata::read_ahead};

const char* way_name(Metadata m) { return m == Metadata::synchronous ? "synchronous" : "read-ahead"; }

Json scan(const std::string& root, const ScanTuning& tuning) {
    HeadlessApp app;
    std::atomic<bool> cancel{false};
    ScanOptions opts{false, false, false, {}};
    return Json::parse(scan_tree(root, opts, cancel, app, tuning).json());
}

std::vector<std::string> paths_of(const Json& answer) {
    std::vector<std::string> out;
    for (const auto& f : answer["files"]) out.push_back(f["path"]);
    return out;
}

std::size_t open_descriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

// Folders big enough to be read in several blocks, and many folders to
// read ahead, beside the awkward cases: both ways give the one-thread
// walk's answer, record for record.
TEST(ScanMetadata, EveryWayGivesTheSameAnswer) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    build_awkward_tree(t, /*with_unreadable=*/false);
    for (int i = 0; i < 3000; ++i) t.file("big/file_with_a_longish_name_" + std::to_string(i) + ".txt", i % 7);
    for (int d = 0; d < 30; ++d)
        for (int f = 0; f < 12; ++f) t.file("many/d" + std::to_string(d) + "/sub/f" + std::to_string(f) + ".jpg", f);
    std::vector<std::string> expected;
    for (const auto& p : reference_walk(tmp.path())) expected.push_back(utf8_lossy(p));

    Json first;
    for (Metadata way : kEveryWay) {
        SCOPED_TRACE(way_name(way));
        Json r = scan(tmp.path(), ScanTuning{way, {}});
        EXPECT_EQ(paths_of(r), expected);
        if (first.is_null())
            first = r;
        else
            EXPECT_EQ(r, first);
    }
}

// A folder changed after a read of its listing: a file gone, files
// replaced by a folder and by a FIFO, a file replaced by another of a new
// size. The listing's types no longer hold; the queries decide. Each entry
// is changed right after the read that listed it: a folder may take
// several reads, a big one always, a small one when the kernel ends a read
// early.
TEST(ScanMetadata, FolderChangedBetweenListingAndQueries) {
    struct Case {
        const char* name;
        int fillers;  // more files in the folder, to spread its listing over several reads
    };
    for (const Case& c : {Case{"one read", 0}, Case{"several reads", 2000}}) {
        for (Metadata way : kEveryWay) {
            SCOPED_TRACE(std::string(c.name) + ", " + way_name(way));
            TempDir tmp;
            TreeBuilder t(tmp.path());
            for (const char* name : {"gone.txt", "now_folder.txt", "now_fifo.txt", "rewritten.txt", "kept.txt"})
                t.file(std::string("churn/") + name, 10);
            t.file("churn/sub/inner.txt", 3);
            std::map<std::string, std::uint64_t> expected{{t.path("churn/rewritten.txt"), 77},
                                                          {t.path("churn/kept.txt"), 10},
                                                          {t.path("churn/sub/inner.txt"), 3}};
            for (int i = 0; i < c.fillers; ++i) {
                std::string filler = "churn/filler_with_a_longish_name_" + std::to_string(i) + ".txt";
                t.file(filler, 1);
                expected[t.path(filler)] = 1;
            }

            std::map<std::string, std::function<void()>> change{
                {"gone.txt", [&] { ::unlink(t.path("churn/gone.txt").c_str()); }},
                {"now_folder.txt",
                 [&] {
                     ::unlink(t.path("churn/now_folder.txt").c_str());
                     t.file("churn/now_folder.txt/hidden_inside.txt", 5);
                 }},
                {"now_fifo.txt",
                 [&] {
                     ::unlink(t.path("churn/now_fifo.txt").c_str());
                     ::mkfifo(t.path("churn/now_fifo.txt").c_str(), 0644);
                 }},
                {"rewritten.txt",
                 [&] {
                     std::string tmp_name = t.path("churn/rewritten.new");
                     write_file(tmp_name, std::string(77, 'x'));
                     ::rename(tmp_name.c_str(), t.path("churn/rewritten.txt").c_str());
                 }},
            };
            int reads = 0;
            std::set<std::string> changed;
            bool folder_listed_again = false;
            ScanTuning tuning{way, {}};
            // Other folders are walked on other threads meanwhile: only "churn"'s
            // calls touch the state here, all on the one thread walking it.
            tuning.after_listing = [&](const std::string& folder, std::span<const DirListing::Entry> listed) {
                if (folder != t.path("churn")) return;
                ++reads;
                for (const auto& e : listed) {
                    std::string name(e.name);
                    if (changed.contains(name)) folder_listed_again |= name == "now_folder.txt";
                    auto it = change.find(name);
                    if (it == change.end()) continue;
                    it->second();
                    change.erase(it);
                    changed.insert(name);
                }
            };
            Json r = scan(tmp.path(), tuning);
            EXPECT_TRUE(change.empty()) << "some entries to change were never listed";
            if (c.fillers > 0) {
                EXPECT_GE(reads, 2);
            }
            // Some file systems list a name made anew after a read again in a
            // later one; that listing shows the new folder, which is walked.
            if (folder_listed_again) expected[t.path("churn/now_folder.txt/hidden_inside.txt")] = 5;
            std::map<std::string, std::uint64_t> found;
            for (const auto& f : r["files"]) found[f["path"]] = f["size"];
            EXPECT_EQ(found, expected);
            EXPECT_EQ(r["total_files"], r["files"].size());
        }
    }
}

// Read-ahead only looks names up: it opens nothing that stays open, follows
// no link and changes nothing, even where the name it looks up exists.
TEST(MetadataRing, ReadAheadLeavesNothingOpenOrChanged) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("plain/a.txt")
        .file("has_the_name/.larkhold-read-ahead", 4)
        .folder("has_the_name_as_folder/.larkhold-read-ahead");
    t.link("link_to_plain", "plain");
    std::size_t before = open_descriptors();
    {
        auto ring = MetadataRing::open();
        if (!ring) GTEST_SKIP() << "io_uring is not available here (kernel or sandbox)";
        int dir = ::open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir, 0);
        std::vector<std::string_view> folders{"plain", "has_the_name", "has_the_name_as_folder", "link_to_plain",
                                              "missing"};
        for (int round = 0; round < 50; ++round) ring->read_ahead(dir, folders);
        ::close(dir);
    }  // the ring takes every answer before it goes
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(read_file(t.path("has_the_name/.larkhold-read-ahead")).size(), 4u);
    EXPECT_EQ(reference_walk(tmp.path()).size(), 2u);  // a.txt and the file bearing the name
}
