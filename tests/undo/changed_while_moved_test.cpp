// A file that the user's programs change while a move to another file
// system copies it is never removed. Every command that moves across file
// systems (smart move, routing and image organising in move mode, an undo
// whose entry crosses file systems) runs in a child process that stops at
// a gate as the second file's bytes are copied; the test, as the user's
// program, saves that file again the way editors save or writes to it in
// place, then lets the move go on. Afterwards every byte written exists in
// exactly one file, the changed file is where the user had it and is
// neither counted nor recorded as moved, nothing of it is left at the
// destination, and undoing every batch brings back exactly its files.
// A move killed while it held the original set aside, the original written
// to after that, is settled the same way by the next look at the log.
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "exif_reader/organize_images.hpp"
#include "lib/headless_app.hpp"
#include "platform/fs_ops.hpp"
#include "processes.hpp"
#include "support/tmpfs_mount.hpp"
#include "templates/smart_move.hpp"
#include "templates/template_routing.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 3;
constexpr int kChanged = 1;  // the second file moved, and the second moved back (entries go back last first)

const std::string kChangedText = platform::os_error_text(platform::kChangedWhileMoving);

// How the user's program changes the file while it is copied.
struct Change {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::function<std::string(const std::string& before)> content_after;
};

void PrintTo(const Change& change, std::ostream* os) { *os << change.name; }

const Change kChanges[] = {
    {"SavedAgainAsEditorsSave",
     [](const std::string& path) {
         write_file(path + ".new~", "saved again");
         fs::rename(path + ".new~", path);
     },
     [](const std::string&) { return std::string("saved again"); }},
    {"WrittenInPlace",
     [](const std::string& path) {
         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::write(fd, "appended", 8), 8);
         ::close(fd);
     },
     [](const std::string& before) { return before + "appended"; }},
};

// Files on one file system moved into a destination on another.
struct Scene {
    TempDir dir;
    TmpfsMount dest{dir / "dest"};
    std::string data = dir / "data";

    std::string original(int i) const { return dir / ("in/f" + std::to_string(i) + ".pdf"); }
    // Each file holds its own first path, and more than one read's worth.
    static std::string content_of(const std::string& original_path) {
        return "content of " + original_path + "\n" + std::string(300000, '.');
    }

    Scene() {
        if (!dest.mounted()) return;
        for (int i = 0; i < kFiles; ++i) write_file(original(i), content_of(original(i)));
    }

    // Every regular file under the source folder and the destination, by
    // what it holds: the first line, and what was written after the dots.
    std::map<std::string, std::vector<std::string>> files_by_content() const {
        std::map<std::string, std::vector<std::string>> out;
        for (const std::string& root : {dir / "in", dest.path()}) {
            for (const auto& e : fs::recursive_directory_iterator(root)) {
                const std::string name = e.path().filename().string();
                if (!e.is_regular_file() || name == ".folder_icon.ico" || name == "desktop.ini") continue;
                out[summary(read_file(e.path().string()))].push_back(e.path().string());
            }
        }
        return out;
    }
    static std::string summary(const std::string& content) {
        const std::size_t dots = content.find_last_of('.');
        return content.substr(0, content.find('\n')) + " … " +
               (dots == std::string::npos ? "" : content.substr(dots + 1)) + " (" + std::to_string(content.size()) +
               " bytes)";
    }

    // Each file's content in exactly one place, under a name of its own:
    // `changed_path` holding `changed_content`, the others where `where`
    // puts them.
    void expect_each_once(const std::string& changed_path, const std::string& changed_content,
                          const std::function<std::string(int)>& where) const {
        std::map<std::string, std::vector<std::string>> expected;
        for (int i = 0; i < kFiles; ++i) {
            if (i == kChanged)
                expected[summary(changed_content)].push_back(changed_path);
            else
                expected[summary(content_of(original(i)))].push_back(where(i));
        }
        EXPECT_EQ(files_by_content(), expected);
    }
};

// A move across file systems: run(scene) moves every file, once a
// `kChanged`'s original is `stands_at(scene)`; it answers what counted as
// moved and the errors in a JSON object {"moved":N,"errors":[…]}.
struct Mover {
    const char* name;
    std::function<Json(const Scene&)> run;
    std::function<std::string(const Scene&, int)> destination;
    // The error that names the changed file.
    std::function<std::string(const Scene&)> error;
};

Json smart_move_all(const Scene& s) {
    std::vector<FileEntry> files;
    for (int i = 0; i < kFiles; ++i) {
        FileEntry e;
        e.path = s.original(i);
        e.name = fs::path(e.path).filename().string();
        e.extension = "pdf";
        e.category = "document";
        files.push_back(e);
    }
    ScanCache cache;
    cache.replace(std::move(files));
    HeadlessApp app;
    const SmartMoveResult r = smart_move_task(
        s.data, {MoveRule{"document", {}, s.dest.path() + "/Sorted", "none", std::nullopt}}, false, cache, app);
    return {{"moved", r.moved}, {"errors", r.errors}};
}

Json route_all(const Scene& s) {
    TemplateFolder docs{"docs", "Docs", "", "#1a73e8", "icon-only", {"pdf"}, {}, std::nullopt, std::nullopt};
    HeadlessApp app;
    const TemplateApplyResult r =
        apply_template_task(s.data, s.dest.path() + "/base", s.dir / "in", {docs}, true, false, app);
    return {{"moved", r.routed.size() - r.skipped}, {"errors", r.route_errors}};
}

Json organise_all(const Scene& s) {
    std::vector<ImageDateInfo> images;
    for (int i = 0; i < kFiles; ++i)
        images.push_back({s.original(i), fs::path(s.original(i)).filename().string(), 0, std::nullopt,
                          "2019:07:14 10:22:05", false});
    HeadlessApp app;
    const OrganizeResult r =
        organize_images_task(s.data, images, OrganizeOptions{s.dest.path() + "/Photos", "move", "YYYY"}, app);
    return {{"moved", r.moved}, {"errors", r.errors}};
}

void PrintTo(const Mover& mover, std::ostream* os) { *os << mover.name; }

const Mover kMovers[] = {
    {"SmartMove", smart_move_all,
     [](const Scene& s, int i) { return s.dest.path() + "/Sorted/f" + std::to_string(i) + ".pdf"; },
     [](const Scene&) { return "f1.pdf: " + kChangedText; }},
    {"RoutingInMoveMode", route_all,
     [](const Scene& s, int i) { return s.dest.path() + "/base/Docs/f" + std::to_string(i) + ".pdf"; },
     [](const Scene&) { return "f1.pdf: " + kChangedText; }},
    {"ImageOrganisingInMoveMode", organise_all,
     [](const Scene& s, int i) { return s.dest.path() + "/Photos/2019/f" + std::to_string(i) + ".pdf"; },
     [](const Scene&) { return "f1.pdf: " + kChangedText; }},
};

// Runs `work` in a child that stops as the bytes of `path` are copied; the
// test then makes `change` to `path` and lets it go on. The child's answer
// comes back through a file.
Json run_changing(const Scene& s, const std::function<Json()>& work, const Change& change, const std::string& path) {
    const std::string answer = s.dir / "answer.json";
    const Gate gate(s.dir / "gate");
    fs::create_directories(s.dir / "gate");
    const pid_t child = start_process([&] {
        platform::fs_test_hooks().copy_written = [&](const std::string& from) {
            if (from == path) gate.stop_here();
        };
        write_file(answer, work().dump());
    });
    gate.wait_until_reached();
    change.make(path);
    gate.open();
    EXPECT_TRUE(wait_for(child));
    return Json::parse(read_file(answer));
}

class ChangedWhileMoved : public ::testing::TestWithParam<std::tuple<Mover, Change>> {};

TEST_P(ChangedWhileMoved, IsLeftWhereItWasAndNotRecorded) {
    const auto& [mover, change] = GetParam();
    Scene s;
    if (!s.dest.mounted()) GTEST_SKIP() << s.dest.reason();
    const std::string before = Scene::content_of(s.original(kChanged));

    const Json answer = run_changing(
        s, [&] { return mover.run(s); }, change, s.original(kChanged));
    EXPECT_EQ(answer["moved"], kFiles - 1);
    EXPECT_EQ(answer["errors"], Json::array({mover.error(s)}));
    s.expect_each_once(s.original(kChanged), change.content_after(before),
                       [&](int i) { return mover.destination(s, i); });
    EXPECT_FALSE(exists(platform::set_aside_path(s.original(kChanged))));

    const auto ops = list_undo_ops(s.data);
    ASSERT_EQ(ops.size(), 1u);
    std::vector<std::string> recorded;
    for (const auto& e : ops[0].entries) recorded.push_back(e.src);
    std::sort(recorded.begin(), recorded.end());  // routing goes in the order the folder lists
    EXPECT_EQ(recorded, (std::vector<std::string>{s.original(0), s.original(2)}));
    undo_each_by_id(s.data);
    s.expect_each_once(s.original(kChanged), change.content_after(before), [&](int i) { return s.original(i); });
}

std::string mover_and_change_name(const ::testing::TestParamInfo<std::tuple<Mover, Change>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Each, ChangedWhileMoved,
                         ::testing::Combine(::testing::ValuesIn(kMovers), ::testing::ValuesIn(kChanges)),
                         mover_and_change_name);

// An undo copies each file back across file systems and removes it at the
// destination only when it did not change there meanwhile.
class ChangedWhileMovedBack : public ::testing::TestWithParam<Change> {};

TEST_P(ChangedWhileMovedBack, StaysWhereItIsAndIsReported) {
    const Change& change = GetParam();
    Scene s;
    if (!s.dest.mounted()) GTEST_SKIP() << s.dest.reason();
    smart_move_all(s);
    const auto moved = [&](int i) { return kMovers[0].destination(s, i); };
    const std::string before = Scene::content_of(s.original(kChanged));
    const std::string id = list_undo_ops(s.data).at(0).id;

    const Json answer = run_changing(
        s,
        [&] {
            const UndoResult r = undo_op_by_id(s.data, id);
            return Json{{"moved", r.reverted}, {"errors", r.errors}};
        },
        change, moved(kChanged));
    EXPECT_EQ(answer["moved"], kFiles - 1);
    EXPECT_EQ(answer["errors"],
              Json::array({s.original(kChanged) + " \u2190 " + moved(kChanged) + ": " + kChangedText}));
    s.expect_each_once(moved(kChanged), change.content_after(before), [&](int i) { return s.original(i); });
    EXPECT_FALSE(exists(platform::set_aside_path(moved(kChanged))));
    EXPECT_TRUE(list_undo_ops(s.data).empty());
}

std::string change_name(const ::testing::TestParamInfo<Change>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Each, ChangedWhileMovedBack, ::testing::ValuesIn(kChanges), change_name);

// ---- a kill while the original is set aside, then a write to it ----

// Kills this process as its `n`-th copy is named, the original set aside.
void kill_once_named(int n) {
    platform::fs_test_hooks().copy_named = [n, named = 0]() mutable {
        if (++named == n) ::kill(::getpid(), SIGKILL);
    };
}

// A program that holds the file open (a download or a recording still
// being written) goes on writing after the move was killed: the next look
// at the log puts the original back under its name and takes away the
// copy, which lacks what was written; the move was not made.
TEST(ChangedAfterAKill, AMoveIsUndoneWhenTheOriginalGrew) {
    Scene s;
    if (!s.dest.mounted()) GTEST_SKIP() << s.dest.reason();
    const std::string before = Scene::content_of(s.original(kChanged));
    const int writer = ::open(s.original(kChanged).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(wait_for(start_process([&] {
        kill_once_named(kChanged + 1);
        smart_move_all(s);
    })));
    ASSERT_TRUE(exists(platform::set_aside_path(s.original(kChanged))));
    ASSERT_EQ(::write(writer, "appended", 8), 8);
    ::close(writer);

    const auto ops = list_undo_ops(s.data);
    ASSERT_EQ(ops.size(), 1u);
    ASSERT_EQ(ops[0].entries.size(), 1u);
    EXPECT_EQ(ops[0].entries[0].src, s.original(0));
    const auto moved = [&](int i) { return kMovers[0].destination(s, i); };
    s.expect_each_once(s.original(kChanged), before + "appended",
                       [&](int i) { return i == 0 ? moved(i) : s.original(i); });
    undo_each_by_id(s.data);
    s.expect_each_once(s.original(kChanged), before + "appended", [&](int i) { return s.original(i); });
}

// The same for an undo: the entry whose file grew at the destination after
// the kill stays in the record, its file where the batch put it.
TEST(ChangedAfterAKill, AMoveBackIsUndoneWhenTheFileGrew) {
    Scene s;
    if (!s.dest.mounted()) GTEST_SKIP() << s.dest.reason();
    smart_move_all(s);
    const auto moved = [&](int i) { return kMovers[0].destination(s, i); };
    const std::string before = Scene::content_of(s.original(kChanged));
    const int writer = ::open(moved(kChanged).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(wait_for(start_process([&] {
        kill_once_named(2);  // f2 went back, then f1
        invoke_with_log(s.data, "undo_last");
    })));
    ASSERT_TRUE(exists(platform::set_aside_path(moved(kChanged))));
    ASSERT_EQ(::write(writer, "appended", 8), 8);
    ::close(writer);

    const auto ops = list_undo_ops(s.data);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 2u) << "f0 and f1 are still away";
    s.expect_each_once(moved(kChanged), before + "appended", [&](int i) { return i == 2 ? s.original(i) : moved(i); });
    undo_each_by_id(s.data);
    s.expect_each_once(s.original(kChanged), before + "appended", [&](int i) { return s.original(i); });
}

}  // namespace
