#include "undo/undo_history.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include <unistd.h>

#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "platform/fs_ops.hpp"
#include "undo/undo_journal.hpp"
#include "undo/undo_log_file.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

std::string revert_error(const UndoEntry& e, const std::string& error) {
    return e.src + " \u2190 " + e.dst + ": " + error;
}

std::string revert_error(const UndoEntry& e, int err) { return revert_error(e, platform::os_error_text(err)); }

void make_parent_folder(const std::string& path) {
    std::error_code ec;
    auto parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
}

// The log of `data_dir` with the batches of ended processes folded in. The
// caller holds the log's guard.
UndoLogFile read_log(const std::string& data_dir) {
    UndoLogFile log = UndoLogFile::read(undo_log_path(data_dir));
    fold_ended_journals(data_dir, log);
    return log;
}

// "…/undo.jsonl: the undo history cannot be read{consequence}: {reason}"
std::string unreadable_log_text(const std::string& data_dir, int err, std::string_view consequence = "") {
    return undo_log_path(data_dir) + ": the undo history cannot be read" + std::string(consequence) + ": " +
           platform::os_error_text(err);
}

// The answer of an undo whose log could not be read whole: which record is
// newest, or has the id, is not known, and a revert could not be taken out.
UndoResult nothing_moved_back(const std::string& data_dir, const UndoLogFile& log) {
    return UndoResult{0, {unreadable_log_text(data_dir, log.read_error(), ", so nothing was moved back")}};
}

// Reverts record `i`, then takes it out of the log (the others keep their
// order), whatever the outcome. The caller holds the log's guard. The
// revert is journaled as it goes: when it is killed, the next operation on
// the log leaves in the record only the entries it had not come to. What
// both need of the disk is made sure of before anything moves: a log that
// cannot lose the record (a read-only data folder, a full disk) or a
// journal without room moves nothing back, since the record would stay and
// name files that are no longer away.
UndoResult revert_and_remove(const std::string& data_dir, UndoLogFile& log, std::size_t i) {
    const std::string log_path = undo_log_path(data_dir);
    const auto refused = [&](int err) {
        return UndoResult{0,
                          {log_path + ": the undo log cannot be changed, so nothing was moved back: " +
                           platform::os_error_text(err)}};
    };
    if (const int err = log.prepare_removal(i)) return refused(err);
    const UndoOp op = log.op(i);
    const auto journal = RevertJournal::create(data_dir, op.id, op.entries.size());
    if (journal && !journal->whole()) {
        const int err = journal->error();
        journal->remove();
        return refused(err);
    }
    UndoResult result = revert_undo_entries(op.entries, journal.get());
    if (log.remove(i)) {
        if (journal) journal->remove();
        return result;
    }
    // The next operation that can write the log takes the record out, when
    // the journal says so.
    if (journal) journal->all_handled();
    result.errors.push_back(log_path + ": the files were moved back, but the undo log still lists them: " +
                            platform::os_error_text(log.error() ? log.error() : EIO));
    return result;
}

void revert_step(std::string_view step) {
    if (auto& hook = undo_log_test_hooks().revert_step) hook(step);
}

}  // namespace

std::string undo_result_json(const UndoResult& result) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("reverted");
    w.value(result.reverted);
    w.key("errors");
    w.value(result.errors);
    w.end_object();
    return out;
}

std::vector<UndoOp> list_undo_ops(const std::string& data_dir) {
    const UndoLogGuard guard(data_dir);
    const UndoLogFile log = read_log(data_dir);
    std::vector<UndoOp> ops;
    ops.reserve(log.size());
    for (std::size_t i = log.size(); i-- > 0;) ops.push_back(log.op(i));
    return ops;
}

Answer undo_history_json(const std::string& data_dir) {
    const UndoLogGuard guard(data_dir);
    const UndoLogFile log = read_log(data_dir);
    if (log.read_error()) return Answer::error(unreadable_log_text(data_dir, log.read_error()));
    return Answer::json(log.list_json());
}

Answer undo_batches_json(const std::string& data_dir) {
    const UndoLogGuard guard(data_dir);
    const UndoLogFile log = read_log(data_dir);
    if (log.read_error()) return Answer::error(unreadable_log_text(data_dir, log.read_error()));
    return Answer::json(log.batches_json());
}

UndoResult undo_last_op(const std::string& data_dir) {
    const UndoLogGuard guard(data_dir);
    UndoLogFile log = read_log(data_dir);
    if (log.read_error()) return nothing_moved_back(data_dir, log);
    if (log.empty()) return UndoResult{0, {"Nothing to undo."}};
    return revert_and_remove(data_dir, log, log.size() - 1);
}

UndoResult undo_op_by_id(const std::string& data_dir, const std::string& id) {
    const UndoLogGuard guard(data_dir);
    UndoLogFile log = read_log(data_dir);
    if (log.read_error()) return nothing_moved_back(data_dir, log);
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log.id(i) == id) return revert_and_remove(data_dir, log, i);
    return UndoResult{0, {"Operation " + id + " not found."}};
}

std::optional<std::string> clear_undo_log(const std::string& data_dir) {
    const UndoLogGuard guard(data_dir);
    const std::string path = undo_log_path(data_dir);
    const int err = ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    remove_ended_journals(data_dir);
    if (err == 0) return std::nullopt;
    return path + ": the undo history could not be cleared: " + platform::os_error_text(err);
}

UndoResult revert_undo_entries(const std::vector<UndoEntry>& entries, RevertJournal* journal) {
    UndoResult result;
    for (std::size_t index = entries.size(); index-- > 0;) {
        const UndoEntry& e = entries[index];
        // A record edited by hand could name a path the system would cut short.
        auto problem = path_text_problem(e.src);
        if (!problem) problem = path_text_problem(e.dst);
        if (problem) {
            result.errors.push_back(revert_error(e, *problem));
            continue;
        }
        // What stands at dst is journaled before it moves, so that a fold
        // after a kill can tell whether it is back. A link is moved back as
        // itself, as it was moved, even one whose target is gone.
        const std::optional<MovedItem> item = moved_item_at(e.dst);
        if (journal) journal->back(index, item);
        revert_step("reverting");
        if (!item) {
            result.errors.push_back("missing: " + e.dst);
            continue;
        }
        // The folder that held the file is made again only when it is gone.
        int err = platform::rename_no_replace(e.dst, e.src);
        if (err == ENOENT) {
            make_parent_folder(e.src);
            err = platform::rename_no_replace(e.dst, e.src);
        }
        if (err == 0) {
            revert_step("reverted");
            ++result.reverted;
            continue;
        }
        // Another file system (or a refused rename): copy back, then remove
        // the file at dst if it did not change meanwhile. A taken src fails
        // here with the copy's error.
        make_parent_folder(e.src);
        if (err = platform::move_by_copy(e.dst, e.src); err != 0) {
            result.errors.push_back(revert_error(e, err));
            continue;
        }
        revert_step("reverted");
        ++result.reverted;
    }
    return result;
}

}  // namespace larkhold
