#pragma once
// Smart move: sorts the files of the last scan into folders by category
// rules, or only plans it (a dry run).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/json_read.hpp"
#include "scanner/records.hpp"

namespace larkhold {

class AppHandle;
class UndoBatchRecorder;

struct MoveRule {
    std::string category;                 // compared exactly with the file's category
    std::vector<std::string> extensions;  // empty: any; otherwise compared exactly
    std::string destination;
    std::string preserve_structure = "none";  // "full", "leaf", anything else: flat
    std::optional<std::string> source_root;   // where "full" keeps the structure from

    static MoveRule read_json(const Json& v);
};

struct MovePreviewItem {
    std::string src;
    std::string dst;
    std::string name;
    std::uint64_t size = 0;
};

struct SmartMoveResult {
    std::uint64_t moved = 0;
    std::uint64_t skipped = 0;
    bool dry_run = false;
    std::vector<MovePreviewItem> preview;
    std::vector<std::string> errors;

    std::string to_json() const;
};

// The folder a matched file goes to under `rule`, before a free name is
// chosen in it.
std::string move_target_folder(const MoveRule& rule, const std::string& file_path);

// The core: plans (dry run) or carries out the moves of `files`. Each move
// goes to `recorder` as it is made (with the file's category and the
// batch's roots). A file whose path cannot be recorded exactly is not moved.
// Across mounts a file is copied and its source removed; when the removal
// fails the copy stays, and the file counts as skipped with the error.
SmartMoveResult apply_move_rules(const std::vector<FileEntry>& files, const std::vector<MoveRule>& rules, bool dry_run,
                                 UndoBatchRecorder* recorder = nullptr);

// The blocking work of smart_move: moves the cached files and records a real
// run that moved files as one undo operation, then tells the page.
SmartMoveResult smart_move_task(const std::string& data_dir, const std::vector<MoveRule>& rules, bool dry_run,
                                const ScanCache& cache, AppHandle& app);

}  // namespace larkhold
