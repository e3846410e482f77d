#pragma once
// Journals beside the log: hidden files that a running operation writes one
// line per step, each line before its step is taken, so that a kill at any
// moment leaves the log's next reader enough to record exactly what was
// done. A line is one write of a few hundred bytes to the page cache.
//
//   ".undo.jsonl.batch-XXXXXXXXXXXXXXXX"   a batch of renames or moves that
//                                          becomes a record when it ends
//   ".undo.jsonl.revert-XXXXXXXXXXXXXXXX"  an undo under way
//
// Whether a journal's writer still runs is told by the journal itself: the
// writer holds a flock on it from its creation (made under the log's guard,
// so no fold ever sees it unlocked) to its removal, and the kernel lets go
// of that lock only once the writer's last thread is gone, in whatever PID
// namespace it ran. A journal whose lock can be taken has no writer: the
// next operation on the log folds it in, oldest first. On a file system
// that refuses the lock no journal is kept, since no one could tell.
//
// Batch journal lines, each ending with "\n":
//   {"kind":"move","label":"Smart move — {} files","log":[…]}
//                                                     first: the batch, and
//                                                     how the log stood then
//   {"roots":["…",null]}                              the roots once the next move is made
//   {"item":[dev,ino,type,size,s,ns]}                 what stands at the next move's source
//   {"src":"…","dst":"…","category":"…"}              a move about to be made, as in the log
//   {"not_made":true}                                 the move before it was not made
//   {"made":true}                                     it was
//   {"recorded_as":"20240101T000000-00a3f"}           the batch is being recorded under this id
// A move followed by another move (or roots or item line) was made: its
// writer went on. Only the last can be unsettled, when its writer died
// before it said; the fold asks the disk (settle_move, which also settles
// a move to another file system cut short while it held the original set
// aside) and
// writes its verdict down before its "recorded_as" mark, so a fold cut
// short is neither recorded twice nor judged again later. A mark never
// settles a move. The disk is asked only while no one else can have moved
// anything since that move was journaled: no other journal is running or
// has a later line, and the log is as the batch found it or was last
// changed before. Otherwise the move counts as not made: a batch that ran
// meanwhile may have made the same move itself, or put another file where
// the dead batch meant to put its own. An original the move set aside then
// goes back under its name all the same.
//
// Revert journal lines:
//   {"revert":"ID","entries":N}   first: the record being reverted, and its size
//   {"back":J,"item":[…]}         entry J (from 0) is about to be moved back; item: what stands at its dst
//   {"left":K}                    the verdict: entries 0 … K-1 are still to undo
// A revert goes from the last entry to the first, so a revert that died
// leaves the record's first entries to undo: the fold shortens the record
// to them (or takes it out), and the next undo reports only real problems.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "undo/moved_item.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

class UndoLogFile;

// One journal file, held by its writer's lock until removed.
class JournalFile {
public:
    // A new locked journal "PREFIX<16 random hex digits>" in `data_dir`;
    // null when it cannot be made or locked. The caller holds the guard.
    static std::unique_ptr<JournalFile> create(const std::string& data_dir, std::string_view prefix);
    // Closes the file (the lock goes with it) and leaves it for a fold.
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Writes `lines` (each ending with "\n") in one write. After a failed
    // write (a full disk) the journal may end in a cut line: nothing more
    // is written to it.
    void write(std::string_view lines);
    // Makes sure of room on the disk for the journal's first `bytes`, where
    // the file system can tell; a failure counts as a failed write.
    void reserve(std::uint64_t bytes);
    // True while every write went through; else why not (an errno).
    bool whole() const { return error_ == 0; }
    int error() const { return error_; }
    // Removes the journal: what it says is in the log.
    void remove();

private:
    JournalFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_;
    std::string path_;
    int error_ = 0;
};

// The journal of a batch that records as it goes.
class UndoJournal {
public:
    // Null when no journal can be kept. The caller holds the guard.
    static std::unique_ptr<UndoJournal> create(const std::string& data_dir, std::string_view kind,
                                               std::string_view label);

    // The move about to be made, with what stands at its source.
    void add(const UndoEntry& entry, const std::optional<MovedItem>& item);
    // The move added last was not made.
    void not_made();
    void set_roots(const std::optional<std::string>& source_root, const std::optional<std::string>& dest_root);
    // Says which record of the log the batch is about to become (every move
    // settled, the last as made unless not_made said otherwise), so that a
    // crash between writing it and removing the journal records it once.
    void recording_as(std::string_view id);
    bool whole() const { return file_->whole(); }
    // Removes the journal: its batch is in the log.
    void remove() { file_->remove(); }

private:
    explicit UndoJournal(std::unique_ptr<JournalFile> file) : file_(std::move(file)) {}

    std::unique_ptr<JournalFile> file_;
    bool last_unsettled_ = false;  // a move written with nothing after it
    std::string line_;
};

// The journal of a revert, for record `id` of `entries` entries.
class RevertJournal {
public:
    // Null when no journal can be kept. The caller holds the guard. Room for
    // every line the revert and a fold may write is made sure of first: a
    // journal that is not whole() (a full disk) would let a kill leave the
    // record listing files that are back, so the revert must not begin.
    static std::unique_ptr<RevertJournal> create(const std::string& data_dir, std::string_view id, std::size_t entries);

    // Entry `index` is about to be moved back; `item` stands at its dst.
    void back(std::size_t index, const std::optional<MovedItem>& item);
    // Every entry was handled (the record could not be taken out: the next
    // fold does it).
    void all_handled();
    bool whole() const { return file_->whole(); }
    int error() const { return file_->error(); }
    void remove() { file_->remove(); }

private:
    explicit RevertJournal(std::unique_ptr<JournalFile> file) : file_(std::move(file)) {}

    std::unique_ptr<JournalFile> file_;
    std::string line_;
};

// Folds into `log` every journal in `data_dir` whose writer has ended,
// oldest first, and removes it. Called with the log's guard held, before
// any operation reads or changes the log.
void fold_ended_journals(const std::string& data_dir, UndoLogFile& log);
// The same, reading the log only when there is a journal to fold.
void fold_ended_journals(const std::string& data_dir);

// Removes the journals whose writer has ended (clearing the log forgets them).
void remove_ended_journals(const std::string& data_dir);

// The label with the number of entries `from` in it changed to `to`
// ("Rename — 20000 files" to "Rename — 281 files"); unchanged when it holds
// no such number.
std::string relabel(std::string_view label, std::size_t from, std::size_t to);

}  // namespace larkhold
