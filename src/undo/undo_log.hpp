#pragma once
// The undo log: "undo.jsonl" in the data folder, one recorded batch of
// renames or moves per line, oldest first, at most MAX_UNDO_OPS lines.
//
// Commands that rename or move files call record_undo_op with entries made
// by one of the builders below, then emit_undo_changed (lib/dispatcher.hpp).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/json_read.hpp"
#include "undo/moved_item.hpp"

namespace larkhold {

// One file of a batch: where it was (`src`) and where the batch put it.
struct UndoEntry {
    std::string src;
    std::string dst;
    std::optional<std::string> category;  // kind "move" only

    static UndoEntry read_json(const Json& v);
    bool operator==(const UndoEntry&) const = default;
};

// One recorded batch.
struct UndoOp {
    std::string id;
    std::string kind;   // "rename", "move", "template", "organize"
    std::string label;  // e.g. "Rename — 3 files"
    std::int64_t timestamp = 0;
    std::optional<std::string> source_root;  // kind "move" only
    std::optional<std::string> dest_root;    // kind "move" only
    std::vector<UndoEntry> entries;

    static UndoOp read_json(const Json& v);
    bool operator==(const UndoOp&) const = default;
};

using PathPairs = std::vector<std::pair<std::string, std::string>>;  // (src, dst)

inline constexpr std::size_t MAX_UNDO_OPS = 100;
inline constexpr std::string_view kUndoLogName = "undo.jsonl";

// Serialises every read-modify-write of the log in this process. Taken
// through UndoLogGuard, never alone.
inline constinit std::mutex UNDO_LOG_LOCK;

// Holds the log of one data folder against every other holder: threads of
// this process through UNDO_LOG_LOCK, other processes (a second window,
// larkhold-invoke) through flock on the data folder itself, which the kernel
// lets go when a process dies and which no file deleted, replaced or planted
// in the folder can take away. Where the file system refuses locks on
// folders, a lock file beside the log, ".undo.jsonl.lock", stands in
// (opened without following links). Held by record_undo_op, by a batch as
// it opens its journal and as it is recorded, and by the undo commands for
// their whole length (reverts, folds of journals and every rewrite
// included); nothing else is locked while it is held. Without a data folder
// there is no log to guard and only the process's lock is taken.
//
// Whoever takes it removes the temporary copies of the log that a rewrite
// killed before its end left: every writer of the log holds the guard.
class UndoLogGuard {
public:
    explicit UndoLogGuard(const std::string& data_dir);
    ~UndoLogGuard();
    UndoLogGuard(const UndoLogGuard&) = delete;
    UndoLogGuard& operator=(const UndoLogGuard&) = delete;

private:
    std::unique_lock<std::mutex> in_process_;
    int lock_fd_ = -1;  // the locked folder or lock file; -1: this process's lock alone
};

inline constexpr std::string_view kUndoLockName = ".undo.jsonl.lock";

// Appends one batch to the log in `data_dir` (the caller's resolve_data_dir),
// dropping the oldest records beyond MAX_UNDO_OPS. Does nothing for an empty
// batch. Never fails: a log that cannot be written loses the record.
void record_undo_op(const std::string& data_dir, std::string kind, std::string label, std::vector<UndoEntry> entries,
                    std::optional<std::string> source_root = std::nullopt,
                    std::optional<std::string> dest_root = std::nullopt);

class UndoJournal;

// Records one batch while it runs, so that a crash (or a shutdown that stops
// waiting for the batch) leaves every move that was made revertible, and
// none that was not. Each move goes to a journal beside the log before it is
// made (see undo_journal.hpp); the batch becomes a record of the log when it
// ends, or, when its process died first, at the next operation on the log.
// Before its first move the batch folds the journals of batches that died,
// so that their last moves are judged on the disk as those batches left it.
//
// For each file: intend() before the move, then made() or not_made() once
// it is known. set_roots() before intend() gives the roots the batch has once
// that move is made.
class UndoBatchRecorder {
public:
    // `label` is the record's label with "{}" where the number of entries
    // goes, e.g. "Smart move — {} files".
    UndoBatchRecorder(std::string data_dir, std::string kind, std::string label);
    // Records what finish() would have, when it was not called (the batch
    // ended abnormally): moves that were made stay revertible.
    ~UndoBatchRecorder();
    UndoBatchRecorder(const UndoBatchRecorder&) = delete;
    UndoBatchRecorder& operator=(const UndoBatchRecorder&) = delete;

    void set_roots(std::optional<std::string> source_root, std::optional<std::string> dest_root);
    // The move about to be made, journaled before it is.
    void intend(UndoEntry entry);
    // The intended move was made: it is part of the batch.
    void made();
    // It was not: the batch forgets it.
    void not_made();
    // Records the batch with every entry. True when the log took its record
    // (the caller then sends undo_changed; the page offers the newest record
    // for undo). When some of its moves could be kept neither in the log nor
    // in its journal, they cannot be undone: a text saying so goes first in
    // `errors`, if given.
    bool finish(std::vector<std::string>* errors = nullptr);

    std::size_t size() const { return entries_.size(); }

private:
    using Roots = std::pair<std::optional<std::string>, std::optional<std::string>>;

    void open_journal();

    std::string data_dir_;
    std::string kind_;
    std::string label_;
    Roots roots_;                    // as of the last move made
    std::optional<Roots> proposed_;  // once the next move is made
    std::optional<UndoEntry> intended_;
    std::optional<MovedItem> intended_item_;  // what stood at its source
    std::vector<UndoEntry> entries_;
    std::unique_ptr<UndoJournal> journal_;
    bool journal_tried_ = false;
    bool finished_ = false;
};

// The label with the number of entries in place of its "{}".
std::string undo_label(std::string_view label, std::size_t entries);

// One entry per (src, dst) pair in order.
std::vector<UndoEntry> undo_entries_from_pairs(PathPairs&& pairs);

// "YYYYMMDDTHHMMSS-xxxxx" for a record made at `seconds` (since 1970 UTC):
// the five hex digits come from the second and the process id and are
// stepped on until the id is not `taken` (ids in the log), so that undo by
// id finds exactly the batch that was chosen.
std::string make_undo_op_id(std::int64_t seconds, const std::function<bool(std::string_view)>& taken);

// Whole seconds since 1970 UTC, 0 before then: the time a record is made.
std::int64_t undo_clock_seconds();

// What tests change to see the log under other conditions. Empty members
// leave the usual behaviour.
struct UndoLogTestHooks {
    std::function<std::int64_t()> clock;     // seconds since 1970, in place of the system clock
    std::function<void()> before_log_write;  // runs before each write of "undo.jsonl" (a slow disk)
    std::function<void()> after_log_write;   // runs after each change of "undo.jsonl" that took effect
    // A batch's steps: "intended" once a move is journaled, "made" once it
    // is done (before anything else is written).
    std::function<void(std::string_view step)> batch_step;
    // A revert's steps: "reverting" once an entry is journaled, "reverted"
    // once it is moved back (before anything else is written).
    std::function<void(std::string_view step)> revert_step;
    // Folders refuse flock, as on some network file systems.
    bool folder_locks_refused = false;
};
UndoLogTestHooks& undo_log_test_hooks();

// ---- The file itself; callers hold an UndoLogGuard. ----

// The log's path inside a data folder.
std::string undo_log_path(const std::string& data_dir);

// Every readable record of the file in file order; lines that do not read
// are skipped, and a file that cannot be opened is an empty log. (The file
// alone: batches still in journals are not folded in.)
std::vector<UndoOp> read_undo_ops(const std::string& path);
// The next readable record of `in`, or nullopt at the end.
std::optional<UndoOp> next_undo_op(std::istream& in);
// One line judged by the reading rules; nullopt when it is rejected.
std::optional<UndoOp> parse_undo_line(std::string_view line);

// Rewrites the file with `ops`. The new content goes to a temporary file in
// the same folder that then replaces the log, so a crash or a full disk
// leaves either the old or the new log whole; temporary files that a crash
// left behind are removed. False when the file could not be replaced.
bool write_undo_log(const std::string& path, const std::vector<UndoOp>& ops);

// The record as one compact JSON object (no line feed), keys in field order,
// absent optional fields left out. Also the form of list_undo_history.
std::string undo_op_json(const UndoOp& op);
void append_undo_op_json(std::string& out, const UndoOp& op);
void append_undo_entry_json(std::string& out, const UndoEntry& entry);

}  // namespace larkhold
