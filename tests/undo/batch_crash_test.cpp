// kill -9 in the middle of a batch that moves or renames files, at many
// moments: once half the files have arrived as seen from outside (some runs
// make each write of the log take 0.4 s, as a busy disk does), and at chosen
// steps of the batch itself, just before a move and just after one. No file
// is lost or left partial under a final name; the record holds exactly the
// moves that were made: every file found at its destination with its source
// gone, and nothing else. An undo brings them all back. The organisers'
// batches move between two file systems (two tmpfs mounts), so every move
// is a copy followed by removing the source.
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exif_reader/organize_images.hpp"
#include "lib/headless_app.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "templates/smart_move.hpp"
#include "templates/template_routing.hpp"
#include "undo/undo_history.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::TmpfsMount;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

// When the batch is killed.
struct KillAt {
    const char* name;
    // Seen from outside: once this share of the files has arrived.
    double share = 0;
    bool slow_log_writes = false;
    // Or at the batch's own step: "intended" (journaled, not yet made) or
    // "made" (done, nothing else written yet), number `count` (1 the first;
    // 0 the last of the batch).
    const char* step = nullptr;
    std::size_t count = 0;
};

const KillAt kMoments[] = {
    {"Halfway", 0.5},
    {"HalfwaySlowLogWrites", 0.5, true},
    {"BeforeTheFirstMove", 0, false, "intended", 1},
    {"AfterTheFirstMove", 0, false, "made", 1},
    {"BeforeMove700", 0, false, "intended", 700},
    {"AfterMove700", 0, false, "made", 700},
    {"AfterTheLastMove", 0, false, "made", 0},
};

void PrintTo(const KillAt& at, std::ostream* os) { *os << at.name; }

// Runs `batch` of `total` files in a child process and kills it at `at`,
// `done()` counting from outside what has arrived.
void kill_mid_batch(const KillAt& at, std::size_t total, const std::function<std::size_t()>& done,
                    const std::function<void()>& batch) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (at.slow_log_writes)
            undo_log_test_hooks().before_log_write = [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
            };
        if (at.step) {
            const std::size_t kill_at = at.count ? at.count : total;
            undo_log_test_hooks().batch_step = [&, n = std::size_t{0}](std::string_view step) mutable {
                if (step == at.step && ++n == kill_at) ::kill(::getpid(), SIGKILL);
            };
        }
        batch();
        ::_exit(0);
    }
    if (!at.step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (done() < static_cast<std::size_t>(at.share * static_cast<double>(total)) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the batch ended before it could be killed";
}

// How many moves a kill at one of the batch's steps leaves made.
std::optional<std::size_t> moves_made(const KillAt& at, std::size_t total) {
    if (!at.step) return std::nullopt;
    const std::size_t n = at.count ? at.count : total;
    return std::string_view(at.step) == "made" ? n : n - 1;
}

// The batch the log holds once the next operation on it has folded in what
// the killed process journaled (none when it had made no move).
std::vector<UndoEntry> recorded_batch(const std::string& data_dir) {
    const auto ops = list_undo_ops(data_dir);
    EXPECT_LE(ops.size(), 1u);
    if (ops.size() != 1) return {};
    EXPECT_NE(ops[0].label.find(" " + std::to_string(ops[0].entries.size()) + " files"), std::string::npos)
        << ops[0].label;
    return ops[0].entries;
}

// ---- organisers: copies between two file systems ----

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
    TmpfsMount data{dir / "data"};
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

    void kill_mid_batch(const KillAt& at, const std::function<void()>& batch) const {
        ::kill_mid_batch(
            at, kFiles, [&] { return files_under(dest.path()); }, batch);
    }

    // Conservation: each original content exists, whole, under some name,
    // at most `twice_at_most` of them under two. Answers where each file
    // whose source is gone arrived (src -> dst).
    std::map<std::string, std::string> check_conservation(std::size_t twice_at_most) const {
        const auto by_content = files_by_content();
        std::size_t twice = 0;
        std::map<std::string, std::string> arrived;
        for (const auto& original : originals) {
            auto it = by_content.find(content_of(original));
            EXPECT_NE(it, by_content.end()) << "lost: " << original;
            if (it == by_content.end()) continue;
            EXPECT_LE(it->second.size(), 2u) << original;
            twice += it->second.size() == 2;
            if (it->second.size() == 1 && it->second[0] != original) arrived[original] = it->second[0];
        }
        EXPECT_LE(twice, twice_at_most);
        EXPECT_EQ(by_content.size(), originals.size()) << "a partial or unknown file exists";
        return arrived;
    }

    void check_after_kill(const KillAt& at) const {
        // Only the file whose copy was being named at the kill may exist
        // twice, until the next look at the log finishes its move.
        check_conservation(at.step ? 0u : 1u);

        // The record holds exactly the moves that were made.
        const std::vector<UndoEntry> entries = recorded_batch(data.path());
        const std::map<std::string, std::string> arrived = check_conservation(0);
        std::map<std::string, std::string> recorded;
        for (const auto& e : entries) recorded[e.src] = e.dst;
        EXPECT_EQ(recorded.size(), entries.size()) << "a file recorded twice";
        EXPECT_EQ(recorded, arrived);
        if (auto made = moves_made(at, kFiles)) {
            EXPECT_EQ(entries.size(), *made);
        }

        if (entries.empty()) return;  // killed before its first move
        const UndoResult undone = undo_last_op(data.path());
        EXPECT_EQ(undone.reverted, entries.size());
        EXPECT_EQ(undone.errors, std::vector<std::string>{});
        for (const auto& e : entries) EXPECT_EQ(read_file(e.src), content_of(e.src)) << e.src;
        EXPECT_LE(files_under(dest.path()), at.step ? 0u : 1u);
    }
};

class OrganiserCrash : public ::testing::TestWithParam<KillAt> {};

TEST_P(OrganiserCrash, SmartMoveKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    s.kill_mid_batch(GetParam(), [&] {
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
    s.check_after_kill(GetParam());
}

TEST_P(OrganiserCrash, TemplateRoutingKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    s.kill_mid_batch(GetParam(), [&] {
        TemplateFolder docs{"docs", "Docs", "", "#1a73e8", "icon-only", {"pdf"}, {}, std::nullopt, std::nullopt};
        HeadlessApp app;
        apply_template_task(s.data.path(), s.dest.path() + "/base", s.dir / "src", {docs}, true, false, app);
    });
    s.check_after_kill(GetParam());
}

TEST_P(OrganiserCrash, OrganizeImagesKilledMidBatch) {
    Scene s;
    if (!s.mounted()) GTEST_SKIP() << s.dest.reason();
    s.kill_mid_batch(GetParam(), [&] {
        std::vector<ImageDateInfo> images;
        for (const auto& path : s.originals)
            images.push_back(
                {path, fs::path(path).filename().string(), 4096, std::nullopt, "2019:07:14 10:22:05", false});
        HeadlessApp app;
        organize_images_task(s.data.path(), images, OrganizeOptions{s.dest.path() + "/Photos", "move", "YYYY"}, app);
    });
    s.check_after_kill(GetParam());
}

// ---- renames: many empty files renamed in one folder ----

constexpr int kRenames = 50'000;

struct RenameScene {
    TempDir dir;
    TmpfsMount files{dir / "files"};
    TmpfsMount data{dir / "data"};

    bool mounted() const { return files.mounted() && data.mounted(); }
    std::string before(int i) const { return files.path() + "/f" + std::to_string(i) + ".txt"; }
    std::string after(int i) const { return files.path() + "/r" + std::to_string(i) + ".txt"; }

    RenameScene() {
        if (!mounted()) return;
        for (int i = 0; i < kRenames; ++i) ::close(::open(before(i).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    }

    std::size_t renamed() const {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(files.path())) n += e.path().filename().string()[0] == 'r';
        return n;
    }

    // Runs `command` with `args` in a child, killed at `at`.
    void kill_mid_batch(const KillAt& at, const std::string& command, const std::string& args) const {
        ::kill_mid_batch(
            at, kRenames, [&] { return renamed(); },
            [&] {
                Harness h;
                h.app.set_data_dir(data.path());
                h.invoke(command, args);
            });
    }

    void check_after_kill(const KillAt& at) const {
        // Each file is there once, under one of its two names, and the
        // record holds exactly the renames that were made.
        const std::vector<UndoEntry> entries = recorded_batch(data.path());
        std::set<int> recorded;
        for (const auto& e : entries) {
            const int i = std::stoi(e.src.substr(e.src.rfind("/f") + 2));
            EXPECT_EQ(e.src, before(i));
            EXPECT_EQ(e.dst, after(i));
            EXPECT_TRUE(recorded.insert(i).second) << "recorded twice: " << e.src;
        }
        for (int i = 0; i < kRenames; ++i) {
            ASSERT_NE(fs::exists(before(i)), fs::exists(after(i))) << i;
            EXPECT_EQ(fs::exists(after(i)), recorded.contains(i)) << after(i);
        }
        if (auto made = moves_made(at, kRenames)) {
            EXPECT_EQ(entries.size(), *made);
        }
        if (entries.empty()) return;  // killed before its first rename
        const UndoResult undone = undo_last_op(data.path());
        EXPECT_EQ(undone.reverted, entries.size());
        EXPECT_EQ(undone.errors, std::vector<std::string>{});
        EXPECT_EQ(renamed(), 0u);
    }
};

class RenameCrash : public ::testing::TestWithParam<KillAt> {};

TEST_P(RenameCrash, RenameFilesKilledMidBatch) {
    RenameScene s;
    if (!s.mounted()) GTEST_SKIP() << s.files.reason();
    Json renames = Json::array();
    for (int i = 0; i < kRenames; ++i) renames.push_back({{"src", s.before(i)}, {"dst", s.after(i)}});
    s.kill_mid_batch(GetParam(), "rename_files", Json{{"renames", renames}}.dump());
    s.check_after_kill(GetParam());
}

TEST_P(RenameCrash, ApplyBatchRenameKilledMidBatch) {
    RenameScene s;
    if (!s.mounted()) GTEST_SKIP() << s.files.reason();
    Json previews = Json::array();
    for (int i = 0; i < kRenames; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        previews.push_back(
            {{"path", s.before(i)}, {"old_name", name}, {"new_name", "r" + name.substr(1)}, {"new_path", s.after(i)}});
    }
    s.kill_mid_batch(GetParam(), "apply_batch_rename", Json{{"previews", previews}}.dump());
    s.check_after_kill(GetParam());
}

// A batch killed while its record is being written (the log's writes are
// slow): every rename is done, and every one is recorded.
TEST(BatchCrash, RenamesKilledWhileTheirRecordIsWritten) {
    RenameScene s;
    if (!s.mounted()) GTEST_SKIP() << s.files.reason();
    const std::string waiting = s.dir / "writing";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        undo_log_test_hooks().before_log_write = [&] {
            write_file(waiting, "");
            std::this_thread::sleep_for(std::chrono::seconds(30));
        };
        Harness h;
        h.app.set_data_dir(s.data.path());
        Json renames = Json::array();
        for (int i = 0; i < 100; ++i) renames.push_back({{"src", s.before(i)}, {"dst", s.after(i)}});
        h.invoke("rename_files", Json{{"renames", renames}}.dump());
        ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(waiting) && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(s.renamed(), 100u);
    EXPECT_EQ(recorded_batch(s.data.path()).size(), 100u);
}

std::string moment_name(const ::testing::TestParamInfo<KillAt>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(KilledAt, OrganiserCrash, ::testing::ValuesIn(kMoments), moment_name);
INSTANTIATE_TEST_SUITE_P(KilledAt, RenameCrash, ::testing::ValuesIn(kMoments), moment_name);

}  // namespace
