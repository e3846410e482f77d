#pragma once
// The journal of a batch that records as it goes: a hidden file beside the
// log, ".undo.jsonl.batch-PID-START-N" (the process id, when that process
// started, and a count), written one line per move, before the move is
// made. A line is one write of a few hundred bytes to the page cache, so a
// kill at any moment leaves every move that was made on record. Lines, each
// ending with "\n":
//   {"kind":"move","label":"Smart move — {} files"}   first: the batch
//   {"roots":["…",null]}                              the roots once the next move is made
//   {"src":"…","dst":"…","category":"…"}              a move about to be made, as in the log
//   {"not_made":true}                                 the move before it failed
//   {"recorded_as":"20240101T000000-00a3f"}           the record is being written
// A move is made unless "not_made" follows it; only the last one can be
// unsettled (its process died before it said), and it counts when the disk
// shows it made. When the batch ends its record is appended to the log and
// the journal removed; the journal of a process that died first is folded
// into the log by the next operation on it (any process's), which marks it
// "recorded_as" first, so a fold cut short is never recorded twice.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "undo/undo_log.hpp"

namespace larkhold {

class UndoLogFile;

class UndoJournal {
public:
    // A new journal in `data_dir` (created with its parents); null when the
    // file cannot be made (the batch is then recorded only when it ends).
    static std::unique_ptr<UndoJournal> create(const std::string& data_dir, std::string_view kind,
                                               std::string_view label);
    // Closes the file and leaves it for the next operation on the log.
    ~UndoJournal();
    UndoJournal(const UndoJournal&) = delete;
    UndoJournal& operator=(const UndoJournal&) = delete;

    // The move about to be made.
    void add(const UndoEntry& entry);
    // The move added last was not made.
    void not_made();
    void set_roots(const std::optional<std::string>& source_root, const std::optional<std::string>& dest_root);
    // Says which record of the log the batch is about to become, so that a
    // crash between writing it and removing the journal records it once.
    void recording_as(std::string_view id);
    // Removes the journal: its batch is in the log.
    void remove();

private:
    UndoJournal(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void write_line();

    int fd_;
    std::string path_;
    std::string line_;
    bool failed_ = false;
};

// Folds into `log` every journal in `data_dir` whose process has ended,
// oldest first, and removes it. Called with the log's UndoLogGuard held, before any
// operation reads or changes the log.
void fold_ended_batches(const std::string& data_dir, UndoLogFile& log);

// Removes the journals of ended processes (clearing the log forgets them).
void remove_ended_batches(const std::string& data_dir);

// True when the disk shows the move from `src` to `dst` made: something at
// `dst`, and nothing at `src` (or the same item, renamed in letter case only).
bool undo_move_was_made(const std::string& src, const std::string& dst);

}  // namespace larkhold
