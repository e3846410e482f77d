// How the undo log recovers from processes that died or were cut off: a
// batch killed before a move that someone else then makes, a fold that
// cannot write the log, hard links, batches in PID namespaces or outliving
// their main thread, a lock file tampered with, a revert killed part way.
// Each case makes the harm with real processes; afterwards every record
// names exactly moves that were made, and undoing each batch by its id
// brings back exactly its files.
#include <algorithm>
#include <filesystem>
#include <map>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <gtest/gtest.h>

#include "lib/headless_app.hpp"
#include "other_file_system.hpp"
#include "platform/fs_ops.hpp"
#include "processes.hpp"
#include "support/loop_mount.hpp"
#include "support/unprivileged.hpp"
#include "templates/smart_move.hpp"
#include "undo/undo_log_file.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace fs = std::filesystem;

namespace {

// The moves of every record, by source: each file is in one record at most.
std::map<std::string, std::string> recorded_moves(const std::string& data) {
    std::map<std::string, std::string> moves;
    for (const auto& op : list_undo_ops(data))
        for (const auto& e : op.entries) EXPECT_TRUE(moves.emplace(e.src, e.dst).second) << "recorded twice: " << e.src;
    return moves;
}

template <class Case>
std::string named_case(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class UndoLogRecovery : public ::testing::Test {
protected:
    std::string data() const { return dir / "data"; }
    TempDir dir;
};

// ---- a dead batch's last intended move ----

// What happens between a batch's death (its second move journaled, not
// made) and the next look at the log.
struct AfterTheKill {
    const char* name;
    // Runs with the two files (f0 renamed, f1 not yet) and a third, `other`.
    std::function<void(const std::string& data, const FileSet& files, const std::string& other)> happens;
    // What each file holds at its first path once every batch is undone.
    bool other_moves_back;
};

const AfterTheKill kAfterTheKill[] = {
    {"TheWorkIsStartedAgain",
     [](const std::string& data, const FileSet& files, const std::string&) {
         ASSERT_EQ(invoke_with_log(data, "rename_files",
                                   Json{{"renames", {{{"src", files.before(1)}, {"dst", files.after(1)}}}}}.dump())
                       .text,
                   R"({"done":1,"errors":[]})");
     },
     false},
    {"ALaterBatchPutsAnotherFileAtItsDestination",
     [](const std::string& data, const FileSet& files, const std::string& other) {
         const Json renames = {{{"src", files.before(1)}, {"dst", files.folder + "/elsewhere.txt"}},
                               {{"src", other}, {"dst", files.after(1)}}};
         ASSERT_EQ(invoke_with_log(data, "rename_files", Json{{"renames", renames}}.dump()).text,
                   R"({"done":2,"errors":[]})");
     },
     true},
    {"AnotherProgramPutsAnotherFileAtItsDestination",
     [](const std::string& data, const FileSet& files, const std::string& other) {
         fs::rename(files.before(1), files.folder + "/elsewhere.txt");
         fs::rename(other, files.after(1));
         invoke_with_log(data, "list_undo_history");
     },
     false},
};

void PrintTo(const AfterTheKill& c, std::ostream* os) { *os << c.name; }

class DeadBatch : public ::testing::TestWithParam<AfterTheKill> {};

// The dead batch is credited with its first move alone, whoever moves its
// second file later and whatever they put where it was meant to go.
TEST_P(DeadBatch, IsCreditedOnlyWithTheMovesItMade) {
    TempDir dir;
    const std::string data = dir / "data";
    const FileSet files{dir / "files", 2};
    files.make();
    const std::string other = dir / "files/other.txt";
    write_file(other, other);
    leave_a_killed_batch(data, files, 1);

    GetParam().happens(data, files, other);

    bool found = false;
    for (const auto& op : list_undo_ops(data)) {
        if (op.entries.front().src != files.before(0)) continue;
        found = true;
        EXPECT_EQ(op.entries, files.entries(0, 1)) << "the dead batch holds its first move only";
    }
    EXPECT_TRUE(found) << "the dead batch is recorded";
    recorded_moves(data);
    undo_each_by_id(data);
    EXPECT_EQ(read_file(files.before(0)), files.before(0));
    if (GetParam().other_moves_back) {
        files.expect_all_back();
        EXPECT_EQ(read_file(other), other);
    } else if (exists(files.after(1))) {
        EXPECT_EQ(read_file(files.after(1)), other) << "the other file stays where it was put";
    }
}

INSTANTIATE_TEST_SUITE_P(After, DeadBatch, ::testing::ValuesIn(kAfterTheKill), named_case<AfterTheKill>);

// A smart move killed during its 50th move and run again over the same
// scan: the first run is credited with 49 files, the second with the rest.
TEST_F(UndoLogRecovery, ASmartMoveKilledAndRunAgainRecordsEachFileOnce) {
    std::vector<FileEntry> scanned;
    for (int i = 0; i < 100; ++i) {
        FileEntry e;
        e.path = dir / ("in/f" + std::to_string(i) + ".pdf");
        e.name = "f" + std::to_string(i) + ".pdf";
        e.extension = "pdf";
        e.category = "document";
        write_file(e.path, e.path);
        scanned.push_back(e);
    }
    auto run = [&] {
        ScanCache cache;
        cache.replace(scanned);
        HeadlessApp app;
        smart_move_task(data(), {MoveRule{"document", {}, dir / "out", "none", std::nullopt}}, false, cache, app);
    };
    const pid_t killed = start_process([&] {
        kill_before_move(49);
        run();
    });
    EXPECT_FALSE(wait_for(killed));
    ASSERT_TRUE(wait_for(start_process(run)));

    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].entries.size(), 49u) << "the killed run";
    EXPECT_EQ(ops[0].entries.size(), 51u) << "the run again";
    EXPECT_EQ(recorded_moves(data()).size(), 100u);
    undo_each_by_id(data());
    for (const auto& e : scanned) EXPECT_EQ(read_file(e.path), e.path);
}

// ---- a fold that cannot write the log ----

// The journal's verdict on the unsettled move goes down before its mark:
// whatever stopped the fold, the next one does not take the mark for a
// move that was made.
TEST_F(UndoLogRecovery, AFoldCutShortLeavesTheUnmadeMoveUnmade) {
    const struct {
        const char* what;
        std::function<void()> in_the_folding_process;
    } cases[] = {
        {"the log cannot grow (a full disk)",
         [] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit one_kib{1024, 1024};
             ::setrlimit(RLIMIT_FSIZE, &one_kib);
         }},
        {"killed as it writes the log",
         [] { undo_log_test_hooks().before_log_write = [] { ::kill(::getpid(), SIGKILL); }; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir scene;
        const std::string data = scene / "data";
        // A log of a few KiB, of batches whose files are long gone.
        std::vector<UndoOp> old;
        for (int i = 0; i < 20; ++i)
            old.push_back(
                UndoOp{make_undo_op_id(1704067200 + i, nullptr),
                       "rename",
                       "Rename \u2014 1 files",
                       1704067200,
                       {},
                       {},
                       {{scene / ("gone/a" + std::to_string(i)), scene / ("gone/b" + std::to_string(i)), {}}}});
        fs::create_directories(data);
        write_undo_log(undo_log_path(data), old);
        const FileSet files{scene / "files", 2};
        files.make();
        leave_a_killed_batch(data, files, 1);

        const pid_t folding = start_process([&] {
            c.in_the_folding_process();
            invoke_with_log(data, "list_undo_history");
        });
        wait_for(folding);
        EXPECT_EQ(read_undo_ops(undo_log_path(data)), old) << "the fold did not get through";

        const auto ops = list_undo_ops(data);
        ASSERT_EQ(ops.size(), old.size() + 1);
        EXPECT_EQ(ops[0].entries, files.entries(0, 1));
        const UndoResult undone = undo_op_by_id(data, ops[0].id);
        EXPECT_EQ(undone.reverted, 1u);
        EXPECT_EQ(undone.errors, std::vector<std::string>{});
        files.expect_all_back();
    }
}

// ---- hard links ----

// A move onto another hard link of the same file is refused by a rename
// that never replaces; a batch killed just before it is not credited with it.
TEST_F(UndoLogRecovery, AMoveOntoAnotherLinkOfTheSameFileIsNotMade) {
    const FileSet files{dir / "files", 2};
    files.make();
    fs::create_hard_link(files.before(1), files.after(1));
    leave_a_killed_batch(data(), files, 1);
    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, files.entries(0, 1));
    undo_each_by_id(data());
    EXPECT_EQ(read_file(files.before(0)), files.before(0));
    EXPECT_EQ(fs::hard_link_count(files.before(1)), 2u) << "both links stay";
}

// ---- a freed inode number given to a new file ----

// A batch journals a → b and dies before the rename; the user deletes a and
// saves a new file b, which the file system gives a's freed inode number.
// The new b is not the file the batch meant to move: nothing is credited,
// and no undo takes the user's file away.
TEST_F(UndoLogRecovery, ANewFileUnderAFreedInodeNumberIsNotTheMovedOne) {
    // On an ext4 drive of their own where one can be mounted, so that no
    // other process takes the freed number first.
    const LoopMount drive(dir / "files", "ext4");
    const FileSet files{dir / "files", 1};
    files.make();
    set_mtime(files.before(0), 1600000000);
    const auto journaled = moved_item_at(files.before(0));
    ASSERT_TRUE(journaled);
    leave_a_killed_batch(data(), files, 0);

    fs::remove(files.before(0));
    bool reused = false;
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        if (attempt) fs::remove(files.after(0));
        write_file(files.after(0), "the user's new file");
        reused = moved_item_at(files.after(0))->inode == journaled->inode;
    }
    if (!reused) GTEST_SKIP() << "this file system did not give the new file the freed inode number";

    EXPECT_TRUE(list_undo_ops(data()).empty()) << "the batch made no move";
    EXPECT_TRUE(journals_in(data()).empty());
    EXPECT_EQ(undo_last_op(data()).errors, std::vector<std::string>{"Nothing to undo."});
    EXPECT_EQ(read_file(files.after(0)), "the user's new file");
    EXPECT_FALSE(exists(files.before(0)));
}

// ---- a batch that dies while another runs ----

// A moment of a batch: its `count`-th step of that name.
struct BatchStep {
    std::string_view step;
    int count;
};

// Batch B renames `b` and stops at `b_waits`; then batch A renames `a` and
// is killed at `a_dies`; then B goes on to its end. Two real processes on
// one log: B finds A's journal when it records itself.
void a_dies_while_b_runs(const std::string& data, const std::string& gate_dir, const Json& b, BatchStep b_waits,
                         const Json& a, BatchStep a_dies) {
    const Gate gate(gate_dir);
    const pid_t running = start_process([&] {
        undo_log_test_hooks().batch_step = [&, n = 0](std::string_view step) mutable {
            if (step == b_waits.step && ++n == b_waits.count) gate.stop_here();
        };
        invoke_with_log(data, "rename_files", Json{{"renames", b}}.dump());
    });
    gate.wait_until_reached();
    const pid_t dying = start_process([&] {
        undo_log_test_hooks().batch_step = [&, n = 0](std::string_view step) mutable {
            if (step == a_dies.step && ++n == a_dies.count) ::kill(::getpid(), SIGKILL);
        };
        invoke_with_log(data, "rename_files", Json{{"renames", a}}.dump());
    });
    EXPECT_FALSE(wait_for(dying)) << "A was not killed";
    gate.open();
    EXPECT_TRUE(wait_for(running));
}

// One case: what B renames and where it waits, what A renames and where it
// dies, and where things stand once B's batch is undone.
struct Beside {
    const char* name;
    std::vector<std::pair<const char*, const char*>> b;
    BatchStep b_waits;
    std::vector<std::pair<const char*, const char*>> a;
    BatchStep a_dies;
    std::vector<const char*> home;  // back where they started
    const char* a_stays_at;         // where A's file stays, its move unrecorded; null: back home too
};

const Beside kBeside[] = {
    // A journals a → a2 and dies before the rename; B makes a → a2 itself:
    // the move is B's alone, in one record, undone once.
    {"TheSameMoveMadeByTheOtherIsRecordedOnce",
     {{"x", "x2"}, {"a", "a2"}},
     {"made", 1},
     {{"a", "a2"}},
     {"intended", 1},
     {"a", "x"},
     nullptr},
    // A journals a → d and dies before the rename; B moves a → z, then c → d,
    // where c looks like a whole copy of a: no undo puts c in a's place.
    {"AFileThatPassesForItsCopyIsNotTakenForIt",
     {{"a", "z"}, {"c", "d"}},
     {"intended", 1},
     {{"a", "d"}},
     {"intended", 1},
     {"a", "c"},
     nullptr},
    // A makes a → d and dies before it says so; B moves d → z and another
    // file to d. The disk cannot show A's move any more: it stays unrecorded
    // (that one move cannot be undone), and nothing is lost.
    {"AMoveTheOtherTookFurtherStaysUnrecorded",
     {{"x", "x2"}, {"d", "z"}, {"other", "d"}},
     {"made", 1},
     {{"a", "d"}},
     {"made", 1},
     {"x", "other"},
     "d"},
};

void PrintTo(const Beside& c, std::ostream* os) { *os << c.name; }

class BatchDyingBesideAnother : public ::testing::TestWithParam<Beside> {
protected:
    BatchDyingBesideAnother() {
        for (const char* name : {"a", "c", "x", "other"}) write_file(path(name), content(name));
        // c could pass for a whole copy of a: the same size and time.
        set_mtime(path("a"), 1600000000);
        set_mtime(path("c"), 1600000000);
    }
    std::string path(const std::string& name) const { return dir / ("files/" + name); }
    static std::string content(const std::string& name) { return name + std::string(7, '.'); }
    Json renames(const std::vector<std::pair<const char*, const char*>>& pairs) const {
        Json out = Json::array();
        for (const auto& [src, dst] : pairs) out.push_back({{"src", path(src)}, {"dst", path(dst)}});
        return out;
    }

    TempDir dir;
};

// Only B is credited: the log holds B's moves alone, and undoing every
// batch brings back exactly what was moved.
TEST_P(BatchDyingBesideAnother, OnlyTheBatchThatLivedIsCredited) {
    const Beside& c = GetParam();
    const std::string data = dir / "data";
    a_dies_while_b_runs(data, dir / "gate", renames(c.b), c.b_waits, renames(c.a), c.a_dies);
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), 1u);
    std::vector<UndoEntry> b_moves;
    for (const auto& [src, dst] : c.b) b_moves.push_back({path(src), path(dst), std::nullopt});
    EXPECT_EQ(ops[0].entries, b_moves);
    undo_each_by_id(data);
    for (const char* name : c.home) EXPECT_EQ(read_file(path(name)), content(name)) << name;
    if (c.a_stays_at) {
        EXPECT_EQ(read_file(path(c.a_stays_at)), content("a")) << "a is where A put it";
        EXPECT_FALSE(exists(path("a")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchDyingBesideAnother, ::testing::ValuesIn(kBeside), named_case<Beside>);

// ---- whether a batch still runs ----

// A batch whose main thread has ended, while the thread that runs the batch
// is still at work, is not folded: /proc says the main thread is a zombie.
TEST_F(UndoLogRecovery, ABatchThatOutlivesItsMainThreadIsNotFolded) {
    const FileSet files{dir / "files", 50};
    files.make();
    const Gate gate(dir / "gate");
    const pid_t child = start_process([&] {
        std::thread batch([&] {
            undo_log_test_hooks().batch_step = [&, n = 0](std::string_view step) mutable {
                if (step == "intended" && ++n == 20) gate.stop_here();
            };
            invoke_with_log(data(), "rename_files", files.rename_args());
        });
        batch.detach();
        // Ends the main thread alone, without unwinding its stack (pthread_exit
        // would unwind through the test framework): the process lives on in
        // the batch's thread.
        ::syscall(SYS_exit, 0);
    });
    gate.wait_until_reached();

    EXPECT_TRUE(list_undo_ops(data()).empty()) << "the batch still runs";
    EXPECT_EQ(journals_in(data()).size(), 1u);
    gate.open();
    EXPECT_TRUE(wait_for(child));
    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, files.entries(0, 50));
    undo_each_by_id(data());
    files.expect_all_back();
}

// Runs `work` as the first process of a PID namespace of its own, with a
// /proc of its own when asked (as `unshare --pid --fork --mount-proc` does).
// Answers the process that waits for it, which ends with 2 when no namespace
// can be made and 3 when no /proc can be mounted in it; the id of the first
// process as seen from here goes to `inner_pid_file`.
pid_t start_in_pid_namespace(bool own_proc, const std::string& inner_pid_file, const std::function<void()>& work) {
    return start_process([&] {
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(2);
        const pid_t inner = ::fork();
        if (inner == 0) {
            // /proc made private first, so the new one is not seen outside
            // (also in a chroot, whose root need not be a mount point).
            if (own_proc && (::mount(nullptr, "/proc", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                             ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0))
                ::_exit(3);
            work();
            ::_exit(0);
        }
        // Named once whole: the test may look for it at any moment.
        write_file(inner_pid_file + ".part", std::to_string(inner));
        std::filesystem::rename(inner_pid_file + ".part", inner_pid_file);
        int status = 0;
        ::waitpid(inner, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    });
}

// Why a batch cannot run so here; "" when it can.
std::string pid_namespace_refused(bool own_proc) {
    const TempDir probe;
    int status = 0;
    ::waitpid(start_in_pid_namespace(own_proc, probe / "inner", [] {}), &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 0) return "";
    return WEXITSTATUS(status) == 2 ? "this process may not make PID namespaces"
                                    : "no /proc can be mounted in a new PID namespace here";
}

class BatchInItsOwnPidNamespace : public ::testing::TestWithParam<bool> {};

// A batch in a PID namespace of its own: from outside, its journal is left
// alone while it runs, and folded once it was killed.
TEST_P(BatchInItsOwnPidNamespace, IsFoldedOnlyOnceItEnded) {
    const bool own_proc = GetParam();
    if (const auto reason = pid_namespace_refused(own_proc); !reason.empty()) GTEST_SKIP() << reason;
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "running");
        TempDir dir;
        const std::string data = dir / "data";
        const FileSet files{dir / "files", 50};
        files.make();
        const Gate gate(dir / "gate");
        const pid_t waiting = start_in_pid_namespace(own_proc, dir / "inner", [&] {
            undo_log_test_hooks().batch_step = [&, n = 0](std::string_view step) mutable {
                if (step == "intended" && ++n == 20) gate.stop_here();
            };
            invoke_with_log(data, "rename_files", files.rename_args());
        });
        gate.wait_until_reached();
        if (killed) {
            // The first process may reach the gate before the one that
            // waits for it has written its number.
            const auto deadline = Clock::now() + kPatience;
            while (!exists(dir / "inner") && Clock::now() < deadline) pause_a_moment();
            ::kill(std::stoi(read_file(dir / "inner")), SIGKILL);
            EXPECT_FALSE(wait_for(waiting));
        } else {
            EXPECT_TRUE(list_undo_ops(data).empty()) << "the batch still runs";
            EXPECT_EQ(journals_in(data).size(), 1u);
            gate.open();
            EXPECT_TRUE(wait_for(waiting));
        }
        const auto ops = list_undo_ops(data);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].entries, files.entries(0, killed ? 19 : 50));
        EXPECT_TRUE(journals_in(data).empty());
        undo_each_by_id(data);
        files.expect_all_back();
    }
}

std::string proc_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithAProcOfItsOwn" : "WithTheProcOfOutside";
}

INSTANTIATE_TEST_SUITE_P(Proc, BatchInItsOwnPidNamespace, ::testing::Bool(), proc_name);

// ---- the log's lock ----

// What happens to ".undo.jsonl.lock" (the lock file of earlier builds).
struct Tampering {
    const char* name;
    // Before the processes start: the lock file as an earlier run left it.
    std::function<void(const std::string& lock_file)> before;
    // While a revert holds the log.
    std::function<void(const std::string& lock_file)> meanwhile;
    // The processes run as an unprivileged user (a file left unreadable is
    // readable to root).
    bool unprivileged = false;
};

const Tampering kTamperings[] = {
    {"DeletedWhileHeld", [](const std::string&) {}, [](const std::string& lock) { fs::remove(lock); }},
    {"ReplacedWhileHeld", [](const std::string&) {},
     [](const std::string& lock) {
         fs::remove(lock);
         write_file(lock, "");
     }},
    {"LeftUnreadable",
     [](const std::string& lock) {
         write_file(lock, "");
         fs::permissions(lock, ::geteuid() == 0 ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
     },
     [](const std::string&) {}, true},
};

void PrintTo(const Tampering& c, std::ostream* os) { *os << c.name; }

class LockTampering : public ::testing::TestWithParam<Tampering> {};

// Another process that records while a revert runs waits for it, whatever
// was done to the lock file: the revert does not cut its record off.
TEST_P(LockTampering, DoesNotLetARecordingThroughDuringARevert) {
    TempDir dir;
    const std::string data = dir / "data";
    const FileSet reverted{dir / "reverted", 200}, renamed{dir / "renamed", 1};
    reverted.make();
    renamed.make();
    fs::create_directories(data);
    const std::string lock = data + "/.undo.jsonl.lock";
    GetParam().before(lock);
    const bool unprivileged = GetParam().unprivileged;
    const auto as_the_user = [unprivileged] {
        if (unprivileged) become_unprivileged();
    };
    if (unprivileged && ::geteuid() == 0) {
        // Everything but the lock file belongs to the user the processes run as.
        give_to_unprivileged(dir.path(), lock);
        if (const auto reason = unprivileged_user_cannot_use(data); !reason.empty()) GTEST_SKIP() << reason;
    }

    ASSERT_TRUE(wait_for(start_process([&] {
        as_the_user();
        invoke_with_log(data, "rename_files", reverted.rename_args());
    })));
    run_into(
        dir / "gate",
        [&](const Gate& gate) {
            as_the_user();
            // Stops once its files are back, before the log loses their batch.
            undo_log_test_hooks().before_log_write = [&] {
                gate.stop_here();
                undo_log_test_hooks().before_log_write = nullptr;
            };
            invoke_with_log(data, "undo_last");
        },
        [&] {
            GetParam().meanwhile(lock);
            as_the_user();
            invoke_with_log(data, "rename_files", renamed.rename_args());
        });
    reverted.expect_all_back();
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), 1u) << "the rename is recorded, the reverted batch is gone";
    EXPECT_EQ(ops[0].entries, renamed.entries(0, 1));
    undo_each_by_id(data);
    renamed.expect_all_back();
}

INSTANTIATE_TEST_SUITE_P(LockFile, LockTampering, ::testing::ValuesIn(kTamperings), named_case<Tampering>);

// A link planted where the lock file goes never makes the file it points
// at, also where folders cannot be locked and a lock file stands in.
TEST_F(UndoLogRecovery, ALinkPlantedAsTheLockFileMakesNothing) {
    for (const bool folder_locks_refused : {false, true}) {
        SCOPED_TRACE(folder_locks_refused ? "lock file" : "folder lock");
        TempDir scene;
        const std::string data = scene / "data", planted = scene / "planted";
        fs::create_directories(data);
        fs::create_symlink(planted, data + "/.undo.jsonl.lock");
        const FileSet files{scene / "files", 1};
        files.make();
        ASSERT_TRUE(wait_for(start_process([&] {
            undo_log_test_hooks().folder_locks_refused = folder_locks_refused;
            invoke_with_log(data, "rename_files", files.rename_args());
        })));
        EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << "the link's target was made";
        EXPECT_EQ(list_undo_ops(data).size(), 1u);
    }
}

// Only regular files are journals: a link planted under a journal's name
// (to a file shaped like one) and a FIFO are left alone, and reading the
// log neither folds the one nor waits on the other.
TEST_F(UndoLogRecovery, ALinkOrAFifoNamedAsAJournalIsLeftAlone) {
    const FileSet files{dir / "files", 1};
    files.make();
    fs::rename(files.before(0), files.after(0));
    std::string entry;
    append_undo_entry_json(entry, files.entries(0, 1)[0]);
    const std::string outside = dir / "outside.jsonl";
    write_file(outside, "{\"kind\":\"rename\",\"label\":\"Rename \u2014 {} files\"}\n" + entry + "\n{\"made\":true}\n");
    fs::create_directories(data());
    fs::create_symlink(outside, data() + "/.undo.jsonl.batch-99999999-0-0");
    ASSERT_EQ(::mkfifo((data() + "/.undo.jsonl.batch-99999998-0-0").c_str(), 0600), 0);

    const pid_t reading = start_process([&] { invoke_with_log(data(), "list_undo_history"); });
    const auto deadline = Clock::now() + kPatience;
    int status = 0;
    while (::waitpid(reading, &status, WNOHANG) != reading && Clock::now() < deadline) pause_a_moment();
    if (Clock::now() >= deadline) {
        ::kill(reading, SIGKILL);
        wait_for(reading);
        FAIL() << "reading the log waits on the FIFO";
    }
    EXPECT_TRUE(list_undo_ops(data()).empty());
    EXPECT_EQ(journals_in(data()).size(), 2u);
    EXPECT_TRUE(exists(outside));
}

// What another program (an editor saving it, say) does to the log while a
// revert holds it.
struct OtherWrite {
    const char* name;
    std::function<void(const std::string& log)> write;
};

const OtherWrite kOtherWrites[] = {
    {"ReplacesIt",
     [](const std::string& log) {
         write_file(log + ".saved", "\n\n\n" + read_file(log));  // blank lines before the records
         fs::rename(log + ".saved", log);
     }},
    // The same file at the same size: its records in another order.
    {"RewritesItInPlaceAtTheSameSize",
     [](const std::string& log) {
         const std::string text = read_file(log);
         const std::size_t second = text.find('\n') + 1;
         const std::string swapped = text.substr(second) + text.substr(0, second);
         ASSERT_EQ(swapped.size(), text.size());
         const int fd = ::open(log.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, swapped.data(), swapped.size(), 0), static_cast<ssize_t>(swapped.size()));
         ::close(fd);
     }},
};

void PrintTo(const OtherWrite& c, std::ostream* os) { *os << c.name; }

class LogWrittenByAnotherProgram : public ::testing::TestWithParam<OtherWrite> {};

// The revert writes the log anew instead of cutting the file at the offset
// its own reading had the record at, so no record is lost or cut short.
TEST_P(LogWrittenByAnotherProgram, DuringARevertIsWrittenWhole) {
    TempDir dir;
    const std::string data = dir / "data";
    const FileSet kept{dir / "kept", 1}, reverted{dir / "reverted", 200};
    kept.make();
    reverted.make();
    invoke_with_log(data, "rename_files", kept.rename_args());
    invoke_with_log(data, "rename_files", reverted.rename_args());
    const std::string log = undo_log_path(data);
    const Gate gate(dir / "gate");
    const pid_t reverting = start_process([&] {
        undo_log_test_hooks().before_log_write = [&] {
            undo_log_test_hooks().before_log_write = nullptr;
            gate.stop_here();
        };
        invoke_with_log(data, "undo_last");
    });
    gate.wait_until_reached();
    GetParam().write(log);
    gate.open();
    EXPECT_TRUE(wait_for(reverting));

    reverted.expect_all_back();
    const auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, kept.entries(0, 1));
    const std::string text = read_file(log);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << "one whole line";
}

INSTANTIATE_TEST_SUITE_P(Writes, LogWrittenByAnotherProgram, ::testing::ValuesIn(kOtherWrites), named_case<OtherWrite>);

// Where folders cannot be locked, the lock file holds other processes off.
TEST_F(UndoLogRecovery, TheLockFileStandsInWhereFoldersCannotBeLocked) {
    const FileSet reverted{dir / "reverted", 200}, renamed{dir / "renamed", 1};
    reverted.make();
    renamed.make();
    invoke_with_log(data(), "rename_files", reverted.rename_args());
    run_into(
        dir / "gate",
        [&](const Gate& gate) {
            undo_log_test_hooks().folder_locks_refused = true;
            undo_log_test_hooks().before_log_write = [&] { gate.stop_here(); };
            invoke_with_log(data(), "undo_last");
        },
        [&] {
            undo_log_test_hooks().folder_locks_refused = true;
            invoke_with_log(data(), "rename_files", renamed.rename_args());
        });
    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, renamed.entries(0, 1));
}

// ---- a revert killed part way ----

struct RevertKill {
    const char* name;
    const char* step = nullptr;  // "reverting" (journaled, not yet moved back) or "reverted"
    int count = 0;               // at that step's count-th time; 0: seen from outside, halfway
};

const RevertKill kRevertKills[] = {
    {"BeforeAnEntryIsMovedBack", "reverting", 700},
    {"AfterAnEntryIsMovedBack", "reverted", 700},
    {"BeforeTheFirstEntry", "reverting", 1},
    {"AfterTheLastEntry", "reverted", 2000},
    {"HalfwaySeenFromOutside"},
};

void PrintTo(const RevertKill& c, std::ostream* os) { *os << c.name; }

class KilledRevert : public ::testing::TestWithParam<RevertKill> {};

// The log keeps only what is still to undo: the next undo brings the rest
// home and reports nothing.
TEST_P(KilledRevert, LeavesInTheRecordOnlyTheEntriesItDidNotReach) {
    const RevertKill& at = GetParam();
    TempDir dir;
    const std::string data = dir / "data";
    const FileSet files{dir / "files", 2000};
    files.make();
    ASSERT_EQ(invoke_with_log(data, "rename_files", files.rename_args()).text, R"({"done":2000,"errors":[]})");

    const pid_t reverting = start_process([&] {
        if (at.step)
            undo_log_test_hooks().revert_step = [&, n = 0](std::string_view step) mutable {
                if (step == at.step && ++n == at.count) ::kill(::getpid(), SIGKILL);
            };
        invoke_with_log(data, "undo_last");
    });
    if (!at.step) {
        auto back = [&] {
            int n = 0;
            for (int i = 0; i < files.count; ++i) n += exists(files.before(i));
            return n;
        };
        const auto deadline = Clock::now() + kPatience;
        while (back() < files.count / 2 && Clock::now() < deadline) {
        }
        ::kill(reverting, SIGKILL);
    }
    EXPECT_FALSE(wait_for(reverting)) << "the revert was not killed";

    // Entries are moved back last first: the files still away are a prefix.
    int away = 0;
    while (away < files.count && exists(files.after(away))) ++away;
    for (int i = 0; i < files.count; ++i) ASSERT_NE(exists(files.before(i)), i < away) << i;
    const auto ops = list_undo_ops(data);
    if (away == 0) {
        EXPECT_TRUE(ops.empty());
        return;
    }
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, files.entries(0, away));
    EXPECT_EQ(ops[0].label, "Rename \u2014 " + std::to_string(away) + " files");
    const UndoResult undone = undo_last_op(data);
    EXPECT_EQ(undone.reverted, static_cast<std::uint64_t>(away));
    EXPECT_EQ(undone.errors, std::vector<std::string>{});
    files.expect_all_back();
    EXPECT_TRUE(list_undo_ops(data).empty());
    EXPECT_TRUE(names_starting(data, ".undo.jsonl.revert-").empty());
}

INSTANTIATE_TEST_SUITE_P(KilledAt, KilledRevert, ::testing::ValuesIn(kRevertKills), named_case<RevertKill>);

// ---- a move across file systems killed after its copy was named ----

// Smart-moves the documents of `files` into `out` (another file system).
void smart_move_all(const std::string& data, const std::vector<FileEntry>& files, const std::string& out) {
    ScanCache cache;
    cache.replace(files);
    HeadlessApp app;
    smart_move_task(data, {MoveRule{"document", {}, out, "none", std::nullopt}}, false, cache, app);
}

// Kills this process as its `n`-th copy is named, before the original goes.
void kill_once_copied(int n) {
    platform::fs_test_hooks().copy_named = [n, copied = 0]() mutable {
        if (++copied == n) ::kill(::getpid(), SIGKILL);
    };
}

class CutAcrossFileSystems : public UndoLogRecovery {
protected:
    void SetUp() override {
        if (!other.path()) GTEST_SKIP() << "no second file system (/dev/shm is not a separate tmpfs here)";
        for (int i = 0; i < 3; ++i) {
            FileEntry e;
            e.path = dir / ("in/f" + std::to_string(i) + ".pdf");
            e.name = "f" + std::to_string(i) + ".pdf";
            e.extension = "pdf";
            e.category = "document";
            write_file(e.path, e.path + std::string(100000, 'p'));
            files.push_back(e);
        }
    }
    std::string moved(int i) const { return *other.path() + "/" + files[i].name; }
    // Each file once, at its first path, holding what it held.
    void expect_all_home() const {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read_file(files[i].path), files[i].path + std::string(100000, 'p'));
            EXPECT_FALSE(exists(moved(i))) << moved(i);
        }
    }

    OtherFileSystemDir other{dir.path()};
    std::vector<FileEntry> files;
};

// A smart move killed between naming its second copy and removing that
// file's original, which it had set aside: the next look at the log
// finishes the move and records it, so the file is neither left in both
// places unrecorded nor hidden.
TEST_F(CutAcrossFileSystems, AMoveIsFinishedAndRecorded) {
    EXPECT_FALSE(wait_for(start_process([&] {
        kill_once_copied(2);
        smart_move_all(data(), files, *other.path());
    })));
    ASSERT_TRUE(exists(platform::set_aside_path(files[1].path)) && exists(moved(1)))
        << "killed between naming the copy and removing the original it set aside";

    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 2u);
    EXPECT_FALSE(exists(platform::set_aside_path(files[1].path)));
    EXPECT_FALSE(exists(files[1].path)) << "the move was finished";
    EXPECT_EQ(read_file(moved(1)), files[1].path + std::string(100000, 'p'));
    undo_each_by_id(data());
    expect_all_home();
}

// An undo killed between naming a file's copy back at its first path and
// removing the moved file: the next look at the log finishes that move
// back, and the next undo brings the rest home without an error.
TEST_F(CutAcrossFileSystems, AMoveBackIsFinished) {
    smart_move_all(data(), files, *other.path());
    ASSERT_EQ(list_undo_ops(data()).at(0).entries.size(), 3u);
    EXPECT_FALSE(wait_for(start_process([&] {
        kill_once_copied(2);  // the second entry moved back: f1
        invoke_with_log(data(), "undo_last");
    })));
    ASSERT_TRUE(exists(files[1].path) && exists(platform::set_aside_path(moved(1))))
        << "killed between naming the copy and removing the original it set aside";

    const auto ops = list_undo_ops(data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 1u) << "f0 alone is still away";
    EXPECT_FALSE(exists(moved(1)) || exists(platform::set_aside_path(moved(1)))) << "the move back was finished";
    undo_each_by_id(data());
    expect_all_home();
}

// Temporary copies that rewrites killed before their end left beside the
// log are removed by the next operation, whatever process id they name (a
// process of another PID namespace may bear any).
TEST_F(UndoLogRecovery, TheLogsTemporariesGoWithTheNextOperation) {
    const FileSet files{dir / "files", 1};
    files.make();
    fs::create_directories(data());
    const std::string ended = std::to_string([] {
        const pid_t child = start_process([] {});
        wait_for(child);
        return child;
    }());
    const std::vector<std::string> temporaries = {".undo.jsonl.tmp-1-0", ".undo.jsonl.tmp-" + ended + "-4",
                                                  ".undo.jsonl.tmp-" + std::to_string(::getpid()) + "-2"};
    for (const auto& name : temporaries) write_file(data() + "/" + name, std::string(3 << 20, 'x'));
    write_file(data() + "/.profiles.json.tmp-1-0", "not the log's");
    ASSERT_TRUE(wait_for(start_process([&] { invoke_with_log(data(), "rename_files", files.rename_args()); })));
    EXPECT_EQ(names_starting(data(), ".undo.jsonl.tmp-"), std::vector<std::string>{});
    EXPECT_TRUE(exists(data() + "/.profiles.json.tmp-1-0"));
    EXPECT_EQ(list_undo_ops(data()).size(), 1u);
}

}  // namespace
