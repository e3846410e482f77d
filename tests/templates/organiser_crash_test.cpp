// kill -9 in the middle of an organiser's batch: no file is lost or left
// partial under a final name, and an undo brings back every move that the
// log recorded. The batches move between two file systems (two tmpfs
// mounts), so every move is a copy followed by removing the source.
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exif_reader/organize_images.hpp"
#include "lib/headless_app.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "templates/smart_move.hpp"
#include "templates/template_routing.hpp"
#include "undo/undo_history.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::TmpfsMount;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

constexpr int kFiles = 3000;

// Each file holds its own first path, so any copy tells where it came from.
std::string content_of(const std::string& original_path) {
    std::string text = "content of " + original_path + "\n";
    text.resize(4096, '.');
    return text;
}

struct Scene {
    TempDir dir;
    TmpfsMount src{dir / "src"};
    TmpfsMount dest{dir / "dest"};
    TmpfsMount data{dir / "data"};  // a fast log, so the batch rewrites its record often
    std::vector<std::string> originals;

    bool mounted() const { return src.mounted() && dest.mounted() && data.mounted(); }

    Scene() {
        if (!mounted()) return;
        for (int i = 0; i < kFiles; ++i) {
            originals.push_back(dir / ("src/sub" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".pdf"));
            write_file(originals.back(), content_of(originals.back()));
        }
    }

    std::size_t files_under(const std::string& root) const {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            n += it->is_regular_file(ec) && it->path().extension() == ".pdf";
        return n;
    }

    // Every regular file under src and dest (theme files aside), by content.
    std::map<std::string, std::vector<std::string>> files_by_content() const {
        std::map<std::string, std::vector<std::string>> out;
        for (const std::string& root : {src.path(), dest.path()}) {
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                if (!e.is_regular_file()) continue;
                const std::string name = e.path().filename().string();
                if (name == ".folder_icon.ico" || name == "desktop.ini") continue;
                out[read_file(e.path().string())].push_back(e.path().string());
            }
        }
        return out;
    }
};

// Runs `batch` in a child process and kills it once half the files arrived.
void kill_mid_batch(const Scene& s, const std::function<void()>& batch) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        batch();
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s.files_under(s.dest.path()) < kFiles / 2 && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the batch ended before it could be killed";
}

void check_after_kill(const Scene& s) {
    // Conservation: each original content exists, whole, under some name;
    // only the file whose copy was being named at the kill may exist twice.
    const auto by_content = s.files_by_content();
    std::size_t twice = 0;
    for (const auto& original : s.originals) {
        auto it = by_content.find(content_of(original));
        ASSERT_NE(it, by_content.end()) << "lost: " << original;
        EXPECT_LE(it->second.size(), 2u) << original;
        twice += it->second.size() == 2;
    }
    EXPECT_LE(twice, 1u);
    EXPECT_EQ(by_content.size(), s.originals.size()) << "a partial or unknown file exists";

    // The log names what moved up to its last rewrite; undo restores it all.
    const auto ops = read_undo_ops(undo_log_path(s.data.path()));
    ASSERT_EQ(ops.size(), 1u);
    const std::vector<UndoEntry> entries = ops[0].entries;
    ASSERT_FALSE(entries.empty());
    std::cout << "recorded " << entries.size() << " of " << s.files_under(s.dest.path()) << " moved files\n";
    for (const auto& e : entries) EXPECT_EQ(read_file(e.dst), content_of(e.src)) << e.dst;
    const UndoResult undone = undo_last_op(s.data.path());
    EXPECT_EQ(undone.reverted, entries.size());
    EXPECT_EQ(undone.errors, std::vector<std::string>{});
    for (const auto& e : entries) EXPECT_EQ(read_file(e.src), content_of(e.src)) << e.src;
}

}  // namespace

TEST(OrganiserCrash, SmartMoveKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    kill_mid_batch(s, [&] {
        std::vector<FileEntry> files;
        for (const auto& path : s.originals) {
            FileEntry e;
            e.path = path;
            e.name = fs::path(path).filename().string();
            e.extension = "pdf";
            e.category = "document";
            files.push_back(e);
        }
        ScanCache cache;
        cache.replace(std::move(files));
        HeadlessApp app;
        MoveRule rule{"document", {}, s.dest.path() + "/Sorted", "leaf", std::nullopt};
        smart_move_task(s.data.path(), {rule}, false, cache, app);
    });
    check_after_kill(s);
}

TEST(OrganiserCrash, TemplateRoutingKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    kill_mid_batch(s, [&] {
        TemplateFolder docs{"docs", "Docs", "", "#1a73e8", "icon-only", {"pdf"}, {}, std::nullopt, std::nullopt};
        HeadlessApp app;
        apply_template_task(s.data.path(), s.dest.path() + "/base", s.dir / "src", {docs}, true, false, app);
    });
    check_after_kill(s);
}

TEST(OrganiserCrash, OrganizeImagesKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    kill_mid_batch(s, [&] {
        std::vector<ImageDateInfo> images;
        for (const auto& path : s.originals)
            images.push_back({path, fs::path(path).filename().string(), 4096, std::nullopt, "2019:07:14 10:22:05", false});
        HeadlessApp app;
        organize_images_task(s.data.path(), images, OrganizeOptions{s.dest.path() + "/Photos", "move", "YYYY"}, app);
    });
    check_after_kill(s);
}
