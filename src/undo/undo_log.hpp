#pragma once
// The undo log: "undo.jsonl" in the data folder, one recorded batch of
// renames or moves per line, oldest first, at most MAX_UNDO_OPS lines.
//
// Commands that rename or move files call record_undo_op with entries made
// by one of the builders below, then emit_undo_changed (lib/dispatcher.hpp).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/json_read.hpp"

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

// Serialises every read-modify-write of the log in this process. Held by
// record_undo_op and the undo commands for their whole length; nothing else
// is locked while it is held.
inline constinit std::mutex UNDO_LOG_LOCK;

// Appends one batch to the log in `data_dir` (the caller's resolve_data_dir),
// dropping the oldest records beyond MAX_UNDO_OPS. Does nothing for an empty
// batch. Never fails: a log that cannot be written loses the record.
void record_undo_op(const std::string& data_dir, std::string kind, std::string label, std::vector<UndoEntry> entries,
                    std::optional<std::string> source_root = std::nullopt,
                    std::optional<std::string> dest_root = std::nullopt);

// Records one batch of an organiser while the batch runs, so that a crash
// (or a shutdown that stops waiting for the batch) loses at most the moves
// of its last moments from the log, never the whole batch. The record is
// written with the first entry and rewritten in its place, under the same
// id, every thousand entries or two seconds (less often while rewriting it
// would take a noticeable share of the time); finish() writes it complete.
// A record that left the log meanwhile (undone or cleared) keeps its
// entries out of the log: only later entries are recorded again.
class UndoBatchRecorder {
public:
    // `label` gives the record's label for a number of entries.
    UndoBatchRecorder(std::string data_dir, std::string kind, std::function<std::string(std::size_t)> label);
    // Writes what finish() would have, when it was not called (the batch
    // ended abnormally): moves that were made stay revertible.
    ~UndoBatchRecorder();
    UndoBatchRecorder(const UndoBatchRecorder&) = delete;
    UndoBatchRecorder& operator=(const UndoBatchRecorder&) = delete;

    void set_roots(std::optional<std::string> source_root, std::optional<std::string> dest_root);
    // One more file of the batch, moved just now.
    void add(UndoEntry entry);
    // Writes the record with every entry. True when the batch has entries
    // (the caller then sends undo_changed).
    bool finish();

    std::size_t size() const { return entries_.size(); }

private:
    void write();

    std::string data_dir_;
    std::string kind_;
    std::function<std::string(std::size_t)> label_;
    std::optional<std::string> source_root_, dest_root_;
    std::vector<UndoEntry> entries_;
    std::string id_;
    std::size_t in_log_ = 0;   // entries of the record as last written
    bool finished_ = false;
    std::chrono::steady_clock::time_point last_write_{};
    std::chrono::steady_clock::time_point cost_gate_{};  // no rewrite before this
};

// One entry per (src, dst) pair in order.
std::vector<UndoEntry> undo_entries_from_pairs(PathPairs&& pairs);

// "YYYYMMDDTHHMMSS-xxxxx" from the clock and the process id; not unique
// within one second.
std::string make_undo_op_id();

// ---- The file itself; callers hold UNDO_LOG_LOCK. ----

// The log's path inside a data folder.
std::string undo_log_path(const std::string& data_dir);

// Every readable record of the file in file order; lines that do not read
// are skipped, and a file that cannot be opened is an empty log.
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

}  // namespace larkhold
