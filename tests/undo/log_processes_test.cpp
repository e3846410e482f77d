// Two processes on one undo log (a second window, larkhold-invoke beside
// the window): whatever they do at the same moment, no batch is lost and
// none is recorded twice, and undoing each batch by its id brings back
// exactly its files. Each case stops one process at the moment that used to
// do harm, lets the other one run into it, and only then lets the first go.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "processes.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

class UndoLogProcesses : public ::testing::Test {
protected:
    std::string data() const { return dir / "data"; }

    // Runs a command with the log in data(), as a second process would.
    void invoke(const std::string& command, const std::string& args = "{}") const {
        invoke_with_log(data(), command, args);
    }

    std::vector<UndoOp> batches() const { return list_undo_ops(data()); }
    void undo_each_by_id() const { larkhold::testing::undo_each_by_id(data()); }

    void run_into(const std::function<void(const Gate&)>& first, const std::function<void()>& second) const {
        larkhold::testing::run_into(dir / "gate", first, second);
    }

    TempDir dir;
};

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
