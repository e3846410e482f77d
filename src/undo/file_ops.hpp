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
    PathPairs renamed;  // (src, dst) in rename order; not part of the answer
};

std::string delete_result_json(const DeleteResult& result);
std::string rename_result_json(const RenameResult& result);

// Each path to the trash, in order; paths are not checked beforehand.
DeleteResult send_to_recycle_bin(const std::vector<std::string>& paths);

// Renames one path without ever replacing another item (a change of letter
// case only is carried out) and without copying across file systems.
// Success: done + 1 and the pair remembered; failure: "{label}: {error}".
void rename_one(const std::string& src, const std::string& dst, const std::string& label, RenameResult& result);

// rename_one for each entry in order, labelled by its src.
RenameResult rename_paths(const std::vector<RenameEntry>& renames);

// Records the renamed pairs as one "rename" batch labelled "{what} — {n} files"
// and tells the page; nothing when no pair was renamed.
void record_renames(AppHandle& app, const std::string& what, PathPairs renamed);

}  // namespace larkhold
