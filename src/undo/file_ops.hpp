#pragma once
// Deleting to the trash and renaming paths the page sends. One failing item
// adds "{item}: {error}" to the result and the next item goes on.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/json_read.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

struct RenameEntry {
    std::string src;
    std::string dst;

    static RenameEntry read_json(const Json& v);
};

struct DeleteResult {
    std::uint64_t deleted = 0;
    std::vector<std::string> errors;
    // The path each error is about, in the same order: the page learns which
    // items failed without reading paths back out of the error texts.
    std::vector<std::string> failed_paths;
};

struct RenameResult {
    std::uint64_t done = 0;
    std::vector<std::string> errors;
};

std::string delete_result_json(const DeleteResult& result);
std::string rename_result_json(const RenameResult& result);

// Each path to the trash, in order; paths are not checked beforehand.
DeleteResult send_to_recycle_bin(const std::vector<std::string>& paths);

// Renames one path without ever replacing another item (a change of letter
// case only is carried out) and without copying across file systems.
// Success: done + 1 and the pair goes to `recorder` (when there is one);
// failure: "{label}: {error}". A path renamed to itself is done, and there
// is nothing to record.
void rename_one(const std::string& src, const std::string& dst, const std::string& label, RenameResult& result,
                UndoBatchRecorder* recorder);

// rename_one for each entry in order, labelled by its src.
RenameResult rename_paths(const std::vector<RenameEntry>& renames, UndoBatchRecorder* recorder = nullptr);

// The recorder of a batch of renames: one "rename" batch labelled
// "{what} — {n} files", recorded as the renames are made.
UndoBatchRecorder rename_recorder(AppHandle& app, const std::string& what);
// Ends the batch and tells the page when it recorded a rename; renames that
// could not be recorded are reported first in the result's errors.
void finish_renames(AppHandle& app, UndoBatchRecorder& recorder, RenameResult& result);

}  // namespace larkhold
