#pragma once
// Real processes around one undo log: children that run commands as a
// second window or larkhold-invoke would, gates that stop one at a chosen
// moment, and files whose whereabouts tell what was undone. No test waits
// for time to pass; kPatience only ends a test that hangs.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/undo_history.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

// How a failed test shows an entry.
inline void PrintTo(const UndoEntry& e, std::ostream* os) { *os << e.src << " \u2192 " << e.dst; }

}  // namespace larkhold

namespace larkhold::testing {

using Clock = std::chrono::steady_clock;
inline constexpr auto kPatience = std::chrono::seconds(60);

inline void pause_a_moment() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Runs `work` in a child process, which ends when it returns.
inline pid_t start_process(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    return child;
}

// Waits for a child; true when it ended by itself.
inline bool wait_for(pid_t child) {
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True while process `pid` waits for a file lock another process holds
// (a line "N: -> FLOCK ... PID ..." in /proc/locks).
inline bool waits_for_a_lock(pid_t pid) {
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
// which another process holds. True when it ended.
inline bool ended_or_waiting(pid_t child) {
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

// Files that start at "FOLDER/fI.txt", each holding its own first path, and
// are renamed to "FOLDER/rI.txt".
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
    std::vector<UndoEntry> entries(int first, int end) const {
        std::vector<UndoEntry> out;
        for (int i = first; i < end; ++i) out.push_back({before(i), after(i), std::nullopt});
        return out;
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

// The names in `folder` that start with `prefix`.
inline std::vector<std::string> names_starting(const std::string& folder, std::string_view prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path().filename().string());
    return out;
}

// The batch journals beside the log.
inline std::vector<std::string> journals_in(const std::string& data_dir) {
    return names_starting(data_dir, ".undo.jsonl.batch-");
}

// Runs a command with the log in `data_dir`, as a second process would.
inline Answer invoke_with_log(const std::string& data_dir, const std::string& command, const std::string& args = "{}") {
    Harness h;
    h.app.set_data_dir(data_dir);
    return h.invoke(command, args);
}

// Kills the process as it is about to make its move number `n` + 1.
inline void kill_before_move(int n) {
    undo_log_test_hooks().batch_step = [n, intended = 0](std::string_view step) mutable {
        if (step == "intended" && ++intended > n) ::kill(::getpid(), SIGKILL);
    };
}

// Runs `first` in a process until it reaches its gate, then `second` in
// another; lets the first go on once the second has ended or waits for the
// log, and waits for both.
inline void run_into(const std::string& gate_dir, const std::function<void(const Gate&)>& first,
                     const std::function<void()>& second) {
    const Gate gate(gate_dir);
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

// A batch killed part way leaves its journal (its first `made` moves).
inline void leave_a_killed_batch(const std::string& data_dir, const FileSet& files, int made) {
    const pid_t child = start_process([&] {
        kill_before_move(made);
        invoke_with_log(data_dir, "rename_files", files.rename_args());
    });
    EXPECT_FALSE(wait_for(child)) << "the batch was not killed";
}

// Undoes every batch of the log by its id: each brings back all of its
// files, without an error, and the log is empty afterwards.
inline void undo_each_by_id(const std::string& data_dir) {
    for (const UndoOp& op : list_undo_ops(data_dir)) {
        const UndoResult undone = undo_op_by_id(data_dir, op.id);
        EXPECT_EQ(undone.reverted, op.entries.size()) << op.label;
        EXPECT_EQ(undone.errors, std::vector<std::string>{}) << op.label;
    }
    EXPECT_TRUE(list_undo_ops(data_dir).empty());
}

}  // namespace larkhold::testing
