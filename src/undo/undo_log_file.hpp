#pragma once
// "undo.jsonl" as one read of the file, and the changes that write it back.
//
// A batch of a million moves is one line of some 150 MB, so the log is never
// taken apart into records to be listed or rewritten: each line is checked
// once, in a single pass, against the form the log is written in, and kept
// as its text. Lines in any other readable form (written by hand, or by
// another program) go through the full reader and are kept in the written
// form. Changes append, cut off the end, or, only where neither does,
// rewrite the file whole from those texts.
//
// Every function here is called with the log's UndoLogGuard held.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "platform/fs_ops.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

// Which file a path led to and when it last changed: a file another
// program replaced, or wrote in place (even at the same size), differs.
struct FileStamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;

    static FileStamp of(const struct stat& st);
    bool operator==(const FileStamp&) const = default;
};

// A file of the log's folder read whole; an absent file is empty.
// `complete` is false when a read failed part way (what was read is kept).
// The buffer is not cleared first and asks for huge pages: a log of a
// million entries is 120 MB, and touching it a small page at a time costs
// more than reading it.
class LogFolderFile {
public:
    static LogFolderFile read(const std::string& path, bool& complete);
    // The same from an open file, from where its offset stands.
    static LogFolderFile read_fd(int fd, bool& complete);
    std::string_view bytes() const { return {data_.get(), size_}; }
    // The file as it was read; none when there was no file.
    const std::optional<FileStamp>& stamp() const { return stamp_; }
    // Why the file could not be read whole (an errno); 0 when it was, or
    // when there is none.
    int error() const { return error_; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::optional<FileStamp> stamp_;
    int error_ = 0;
};

class UndoLogFile {
public:
    // Reads the file at `path`; an absent one is an empty log, and one that
    // cannot be read whole holds what was read (see read_error()).
    static UndoLogFile read(std::string path);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // The record as compact JSON in the written form (no line feed).
    std::string_view json(std::size_t i) const { return records_[i].json; }
    const std::string& id(std::size_t i) const { return records_[i].id; }
    // The record itself.
    UndoOp op(std::size_t i) const;
    // True when some record has this id.
    bool has_id(std::string_view id) const;

    // The list_undo_history answer: a JSON array, newest first.
    std::string list_json() const;
    // The list_undo_batches answer: the same records without their entries,
    // each with "entry_count" in their place, newest first.
    std::string batches_json() const;

    // Adds a record (compact JSON in the written form, valid UTF-8) at the
    // end, dropping the oldest beyond MAX_UNDO_OPS. False when the file was
    // not changed.
    bool append(std::string id, std::string record_json);
    // Takes record `i` out. False when the file was not changed.
    bool remove(std::size_t i);
    // Puts `record_json` (the same rules as append) in the place of record
    // `i`. False when the file was not changed.
    bool replace(std::size_t i, std::string record_json);
    // The errno of the last change that failed.
    int error() const { return error_; }
    // Why the file is there but could not be read whole (an errno); 0 when
    // it was read, or is absent.
    int read_error() const { return read_error_; }
    // Makes sure that record `i` can be taken out of the file, before an
    // undo moves anything back, so that no revert leaves behind a record of
    // files that are no longer away: the newest record of a clean log that
    // may be written is cut off in place, which needs no room; otherwise the
    // file without it is written beside the log now, and remove(i) only
    // puts it in place. 0, or the errno of why not (ENOSPC on a full disk).
    int prepare_removal(std::size_t i);

private:
    struct Record {
        std::string_view json;
        std::string id;
        std::size_t offset = 0;  // where its line starts in the file (clean files)
    };

    // The whole file as `records` (their offsets set), written beside it.
    struct Rewrite {
        std::vector<Record> records;
        std::size_t size = 0;
        platform::PreparedReplacement file;
    };

    // Replaces the whole file with `records`, in order, through a new file
    // put in its place: also where the file itself may not be written (left
    // by another user) while its folder may.
    bool rewrite(std::vector<Record> records);
    // The two halves of rewrite(): 0 or the errno of the failure.
    int prepare_rewrite(std::vector<Record> records, Rewrite& out) const;
    bool commit_rewrite(Rewrite& rewrite);
    // Opens the file to append to it or cut it short in place: only while
    // it is the file as read or last written (the same file, of the same
    // size, unchanged since). -1 when it cannot be opened or is not that
    // file any more (another program replaced or wrote it meanwhile): the
    // log is then written anew.
    int open_as_read(int flags);
    // Notes the file as this reader left it after changing it through `fd`.
    void note_written(int fd, std::size_t size);

    std::string path_;
    LogFolderFile file_;               // as read
    std::deque<std::string> written_;  // texts of records not taken from file_
    std::vector<Record> records_;
    // The file is exactly the records' texts, each ending with "\n": it can
    // be appended to and cut short without a rewrite.
    bool clean_ = true;
    std::size_t size_ = 0;            // of the file, while clean
    std::optional<FileStamp> stamp_;  // as read or last written by this reader
    int read_error_ = 0;              // the file exists but could not be read whole: it is never rewritten
    int error_ = 0;
    // The file without record `first`, written by prepare_removal.
    std::optional<std::pair<std::size_t, Rewrite>> prepared_removal_;
};

// The number of entries of a record in the written form, counted without
// reading it apart.
std::size_t written_entry_count(std::string_view record_json);

// Reads one line in the form the log is written in (keys in field order,
// nothing left out or added, strings escaped as the writer escapes them).
// nullopt when it is in any other form, readable or not.
std::optional<UndoOp> read_written_undo_line(std::string_view line);

// Reads an UndoEntry object in its written form; nullopt otherwise.
std::optional<UndoEntry> read_written_undo_entry(std::string_view text);

// Asks for huge pages for the whole 2 MiB pages inside [at, at + size).
void advise_huge_pages(const void* at, std::size_t size);

}  // namespace larkhold
