// Two processes on one undo log (a second window, larkhold-invoke beside
// the window): whatever they do at the same moment, no batch is lost and
// none is recorded twice, and undoing each batch by its id brings back
// exactly its files. Each case stops one process at the moment that used to
// do harm, lets the other one run into it, and only then lets the first go.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/undo_history.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(60);  // only a hung test waits this long

void pause_a_moment() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Runs `work` in a child process, which ends when it returns.
pid_t start_process(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    return child;
}

// Waits for a child; true when it ended by itself.
bool wait_for(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True while process `pid` waits for a file lock another process holds
// (a line "N: -> FLOCK ... PID ..." in /proc/locks).
bool waits_for_a_lock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, arrow, type, advisory, mode;
        pid_t holder = 0;
        if (words >> number >> arrow >> type >> advisory >> mode >> holder && arrow == "->" && holder == pid)
            return true;
    }
    return false;
}

// Waits until `child` has ended (its answer given) or waits for the log,
// which the other process holds. True when it ended.
bool ended_or_waiting(pid_t child) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        if (waits_for_a_lock(child)) return false;
        pause_a_moment();
    }
    ADD_FAILURE() << "process " << child << " neither ended nor waited for the log";
    return false;
}

// A place in a child process where it stops until the test lets it go on.
class Gate {
public:
    explicit Gate(std::string dir) : arrived_(dir + "/arrived"), open_(dir + "/open") {}
    // In the child: says it is here, then waits.
    void stop_here() const {
        write_file(arrived_, "");
        while (!exists(open_)) pause_a_moment();
    }
    // In the test.
    void wait_until_reached() const {
        const auto deadline = Clock::now() + kPatience;
        while (!exists(arrived_) && Clock::now() < deadline) pause_a_moment();
        ASSERT_TRUE(exists(arrived_)) << "the process never reached the gate";
    }
    void open() const { write_file(open_, ""); }

private:
    std::string arrived_, open_;
};

// Files that start at "NAME/fI.txt" and are renamed to "NAME/rI.txt".
struct FileSet {
    std::string folder;
    int count;

    std::string before(int i) const { return folder + "/f" + std::to_string(i) + ".txt"; }
    std::string after(int i) const { return folder + "/r" + std::to_string(i) + ".txt"; }
    void make() const {
        for (int i = 0; i < count; ++i) write_file(before(i), before(i));
    }
    std::string rename_args() const {
        Json renames = Json::array();
        for (int i = 0; i < count; ++i) renames.push_back({{"src", before(i)}, {"dst", after(i)}});
        return Json{{"renames", renames}}.dump();
    }
    // Every file where it started, holding what it started with.
    void expect_all_back() const {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(exists(before(i))) << before(i);
            EXPECT_EQ(read_file(before(i)), before(i));
            EXPECT_FALSE(exists(after(i))) << after(i);
        }
    }
};

class UndoLogProcesses : public ::testing::Test {
protected:
    std::string data() const { return dir / "data"; }

    // Runs a command with the log in data(), as a second process would.
    void invoke(const std::string& command, const std::string& args = "{}") const {
        Harness h;
        h.app.set_data_dir(data());
        h.invoke(command, args);
    }

    // The log's batches, each once: for each, the number of its entries.
    std::vector<UndoOp> batches() const { return list_undo_ops(data()); }

    // Undoes every batch by its id; each brings back all of its files.
    void undo_each_by_id() const {
        for (const UndoOp& op : batches()) {
            const UndoResult undone = undo_op_by_id(data(), op.id);
            EXPECT_EQ(undone.reverted, op.entries.size()) << op.label;
            EXPECT_EQ(undone.errors, std::vector<std::string>{}) << op.label;
        }
        EXPECT_TRUE(batches().empty());
    }

    // Runs `first` in a process until it reaches `gate`, then `second` in
    // another; lets the first go on once the second has ended or waits for
    // the log, and waits for both.
    void run_into(const std::function<void(const Gate&)>& first, const std::function<void()>& second) const {
        const Gate gate(dir / "gate");
        const pid_t one = start_process([&] { first(gate); });
        gate.wait_until_reached();
        const pid_t two = start_process(second);
        const bool two_ended = ended_or_waiting(two);
        gate.open();
        EXPECT_TRUE(wait_for(one));
        if (!two_ended) {
            EXPECT_TRUE(wait_for(two));
        }
    }

    TempDir dir;
};

// Kills the process as it is about to make its move number `n` + 1.
void kill_before_move(int n) {
    undo_log_test_hooks().batch_step = [n, intended = 0](std::string_view step) mutable {
        if (step == "intended" && ++intended > n) ::kill(::getpid(), SIGKILL);
    };
}

// A batch killed part way leaves its journal (its first `made` moves).
void leave_a_killed_batch(const std::string& data_dir, const FileSet& files, int made) {
    const pid_t child = start_process([&] {
        kill_before_move(made);
        Harness h;
        h.app.set_data_dir(data_dir);
        h.invoke("rename_files", files.rename_args());
    });
    EXPECT_FALSE(wait_for(child)) << "the batch was not killed";
}

}  // namespace

// Another process records while a revert runs: its record stays.
TEST_F(UndoLogProcesses, ARecordingDuringARevertIsKept) {
    const FileSet reverted{dir / "reverted", 2000}, renamed{dir / "renamed", 1};
    reverted.make();
    renamed.make();
    invoke("rename_files", reverted.rename_args());
    run_into(
        [&](const Gate& gate) {
            // Stops once its files are back, before the log loses their batch.
            undo_log_test_hooks().before_log_write = [&] { gate.stop_here(); };
            invoke("undo_last");
        },
        [&] { invoke("rename_files", renamed.rename_args()); });
    reverted.expect_all_back();
    const auto ops = batches();
    ASSERT_EQ(ops.size(), 1u) << "the rename is recorded, the reverted batch is gone";
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{{renamed.before(0), renamed.after(0), std::nullopt}}));
    undo_each_by_id();
    renamed.expect_all_back();
}

// Two processes record at once with the log full: both records stay.
TEST_F(UndoLogProcesses, TwoRecordingsAtOnceOnAFullLogAreBothKept) {
    std::vector<UndoOp> full;
    for (int i = 0; i < static_cast<int>(MAX_UNDO_OPS); ++i) {
        UndoOp op;
        op.id = "20240101T000000-" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i);
        op.kind = "rename";
        op.label = "old " + std::to_string(i);
        op.entries = {UndoEntry{dir / ("gone/a" + std::to_string(i)), dir / ("gone/b" + std::to_string(i)), {}}};
        full.push_back(op);
    }
    write_undo_log(undo_log_path(data()), full);
    const FileSet first{dir / "first", 300}, second{dir / "second", 300};
    first.make();
    second.make();
    run_into(
        [&](const Gate& gate) {
            undo_log_test_hooks().before_log_write = [&] { gate.stop_here(); };
            invoke("rename_files", first.rename_args());
        },
        [&] { invoke("rename_files", second.rename_args()); });

    const auto ops = batches();
    ASSERT_EQ(ops.size(), MAX_UNDO_OPS);
    std::size_t of_first = 0, of_second = 0;
    for (const auto& op : ops) {
        of_first += op.entries.front().src == first.before(0);
        of_second += op.entries.front().src == second.before(0);
    }
    EXPECT_EQ(of_first, 1u);
    EXPECT_EQ(of_second, 1u);
    for (const auto& op : ops)
        if (op.label.starts_with("old ")) undo_op_by_id(data(), op.id);  // their files are long gone
    undo_each_by_id();
    first.expect_all_back();
    second.expect_all_back();
}

// Two processes meet the journal of a killed batch at once: it becomes one
// record.
TEST_F(UndoLogProcesses, AKilledBatchFoldedByTwoProcessesAtOnceIsRecordedOnce) {
    const FileSet files{dir / "files", 500};
    files.make();
    leave_a_killed_batch(data(), files, 200);
    run_into(
        [&](const Gate& gate) {
            undo_log_test_hooks().before_log_write = [&] { gate.stop_here(); };
            invoke("list_undo_history");
        },
        [&] { invoke("list_undo_history"); });
    const auto ops = batches();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 200u);
    undo_each_by_id();
    files.expect_all_back();
}

// A process dies once it has written a killed batch's record, before it
// removed the journal: the next process does not record it again.
TEST_F(UndoLogProcesses, AFoldCutShortAfterItsRecordIsNotRecordedAgain) {
    const FileSet files{dir / "files", 500};
    files.make();
    leave_a_killed_batch(data(), files, 200);
    const pid_t folding = start_process([&] {
        undo_log_test_hooks().after_log_write = [] { ::kill(::getpid(), SIGKILL); };
        invoke("list_undo_history");
    });
    EXPECT_FALSE(wait_for(folding)) << "the fold was not killed";
    const auto ops = batches();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 200u);
    undo_each_by_id();
    files.expect_all_back();
}

// A batch whose process was killed and not yet waited for (a zombie) has
// ended: its journal is recorded.
TEST_F(UndoLogProcesses, TheBatchOfAZombieIsRecorded) {
    const FileSet files{dir / "files", 100};
    files.make();
    const pid_t child = start_process([&] {
        kill_before_move(40);
        invoke("rename_files", files.rename_args());
    });
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);  // dead, not reaped
    const auto ops = batches();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 40u);
    EXPECT_FALSE(wait_for(child));
    undo_each_by_id();
    files.expect_all_back();
}
