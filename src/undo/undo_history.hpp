#pragma once
// Listing, reverting and clearing the undo log. Each operation holds the
// log's UndoLogGuard for its whole length, file moves of a revert included,
// against other threads and other processes alike.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/answer.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

// The answer of an undo: entries moved back and one text per failure.
struct UndoResult {
    std::uint64_t reverted = 0;
    std::vector<std::string> errors;
};

std::string undo_result_json(const UndoResult& result);

// The log of `data_dir`, newest first (what could be read of it).
std::vector<UndoOp> list_undo_ops(const std::string& data_dir);
// The same as the JSON array list_undo_history answers, taken from the
// log's lines without reading their records apart. A log that is there but
// cannot be read whole is no empty history: the answer is then an error
// that names the log and the reason.
Answer undo_history_json(const std::string& data_dir);
// The batches of the log without their entries (each with their number
// instead), newest first: what shows a long log at once. The same error.
Answer undo_batches_json(const std::string& data_dir);
// Reverts the newest record; the record leaves the log whatever the outcome.
// A log that cannot be read whole moves nothing and says why.
UndoResult undo_last_op(const std::string& data_dir);
// Reverts the oldest record with this exact id; it leaves the log likewise.
UndoResult undo_op_by_id(const std::string& data_dir, const std::string& id);
// Deletes the log file (and the journals of batches whose process ended).
// A log that stays (a read-only data folder) gives the text saying why.
std::optional<std::string> clear_undo_log(const std::string& data_dir);

class RevertJournal;

// Moves each entry's file from `dst` back to `src`, last entry first, never
// replacing anything; across file systems by copy and delete. Each entry
// goes to `journal`, if given, before it is touched.
UndoResult revert_undo_entries(const std::vector<UndoEntry>& entries, RevertJournal* journal = nullptr);

}  // namespace larkhold
