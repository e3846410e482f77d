/*
 * Matches each scanned file to a rule, works out its folder and a free name there, and then either
 * lists the move or makes it. smart_move_task takes the files from the scan cache and, for a real
 * run, sets up the undo recorder; apply_move_rules does the work file by file, and one failure
 * does not stop the rest. For each move the order is fixed: announce it to the recorder, move the
 * file, then report it as made or not made.
 */
#include "templates/smart_move.hpp"

#include <algorithm>
#include <string_view>

#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "platform/fs_ops.hpp"
#include "templates/free_names.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

MoveRule MoveRule::read_json(const Json& v) {
    RecordReader r(v, "MoveRule", 5);
    MoveRule rule;
    rule.category = r.field<std::string>("category");
    rule.extensions = r.field<std::vector<std::string>>("extensions");
    rule.destination = r.field<PathText>("destination").value;
    // A missing value becomes "none", which move_target_folder treats like any unknown text: files
    // go straight into the destination.
    rule.preserve_structure = r.optional_field<std::string>("preserve_structure").value_or("none");
    // "" is a root of its own: every folder lies below it.
    if (auto root = r.optional_field<PathTextOrEmpty>("source_root")) rule.source_root = std::move(root->value);
    r.finish();
    return rule;
}

std::string SmartMoveResult::to_json() const {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key("moved");
    w.value(moved);
    w.key("skipped");
    w.value(skipped);
    w.key("dry_run");
    w.value(dry_run);
    w.key("preview");
    w.begin_array();
    for (const auto& item : preview) {
        w.begin_object();
        w.key("src");
        w.value(item.src);
        w.key("dst");
        w.value(item.dst);
        w.key("name");
        w.value(item.name);
        w.key("size");
        w.value(item.size);
        w.end_object();
    }
    w.end_array();
    w.key("errors");
    w.value(errors);
    w.end_object();
    return out;
}

namespace {

// The first rule in list order wins, so a rule with extensions must stand before one without for
// the same category, or it is never reached.
const MoveRule* first_fitting_rule(const FileEntry& file, const std::vector<MoveRule>& rules) {
    for (const auto& rule : rules) {
        if (rule.category != file.category) continue;
        if (rule.extensions.empty() ||
            std::find(rule.extensions.begin(), rule.extensions.end(), file.extension) != rule.extensions.end())
            return &rule;
    }
    return nullptr;
}

// The folder's own name, or nullopt for the root or a path without names.
std::optional<std::string> last_folder_name(const std::string& folder) {
    auto parts = path_components(folder);
    if (parts.empty() || parts.back() == "/" || parts.back() == "..") return std::nullopt;
    return parts.back();
}

// With destination "/dst" and parent "/src/photos" the result is "/dst/photos". A parent without a
// usable name gives the destination itself.
std::string leaf_target(const std::string& destination, const std::optional<std::string>& parent) {
    if (!parent) return destination;
    auto leaf = last_folder_name(*parent);
    return leaf ? join_os_path(destination, *leaf) : destination;
}

}  // namespace

std::string move_target_folder(const MoveRule& rule, const std::string& file_path) {
    const std::optional<std::string> parent = parent_path(file_path);
    if (rule.preserve_structure == "full") {
        // With root "/src", destination "/dst" and file "/src/2023/may/a.jpg", the parent's first
        // two components ("/" and "src") are dropped and the target is "/dst/2023/may". A file
        // directly in the root goes to "/dst".
        if (rule.source_root && parent && path_starts_with(*parent, *rule.source_root)) {
            auto below = path_components(*parent);
            below.erase(below.begin(),
                        below.begin() + static_cast<std::ptrdiff_t>(path_components(*rule.source_root).size()));
            // Below an empty root lies the whole (absolute) folder path,
            // which then replaces the destination.
            return below.empty() ? rule.destination : join_os_path(rule.destination, path_from_components(below));
        }
        // A file outside the root, or a rule without one, has no structure to keep, so "full"
        // falls back to the last folder name.
        return leaf_target(rule.destination, parent);
    }
    if (rule.preserve_structure == "leaf") return leaf_target(rule.destination, parent);
    return rule.destination;
}

SmartMoveResult apply_move_rules(const std::vector<FileEntry>& files, const std::vector<MoveRule>& rules, bool dry_run,
                                 UndoBatchRecorder* recorder) {
    SmartMoveResult result;
    result.dry_run = dry_run;
    // Holds the parents of files that were really moved; files skipped or failed do not widen it.
    CommonParentDir sources;
    std::optional<std::string> dest_root;
    if (recorder) {
        std::vector<std::string> destinations;
        for (const auto& rule : rules) destinations.push_back(rule.destination);
        // This is the folder shared by the parents of the destinations, so a single rule to
        // "/d/Pics" gives "/d". Rules that match no file count too.
        dest_root = common_parent_dir(destinations);
    }
    for (const auto& file : files) {
        const MoveRule* rule = file.is_temp ? nullptr : first_fitting_rule(file, rules);
        if (!rule) {
            ++result.skipped;
            continue;
        }
        if (auto problem = unrecordable_path_problem(file.path)) {
            result.errors.push_back(file.path + ": " + *problem);
            ++result.skipped;
            continue;
        }
        const std::string folder = move_target_folder(*rule, file.path);
        // In a real run the earlier moves are already on disk, so a second "a.txt" bound for the
        // same folder becomes "a_1.txt".
        std::optional<std::string> destination = unique_destination(folder, file.name);
        if (!destination) {
            result.errors.push_back(file.name + ": " + kNoFreeNameText);
            ++result.skipped;
            continue;
        }
        // Added before the move is tried, so in a real run a file that then fails is in the
        // preview as well as in the errors.
        result.preview.push_back({file.path, *destination, file.name, file.size});
        // A planned file counts as neither moved nor skipped: in a dry run moved stays 0. Leaving
        // here also keeps the plan from creating folders.
        if (dry_run) continue;

        if (int err = make_folder_path(folder)) {
            result.errors.push_back("mkdir " + folder + ": " + platform::os_error_text(err));
            ++result.skipped;
            continue;
        }
        // Journaled before it is made, with the roots the batch has once it is.
        std::optional<CommonParentDir> sources_then;
        if (recorder) {
            // Works on a copy, so a move that fails leaves the roots as they were for the next
            // file.
            sources_then = sources;
            sources_then->add(file.path);
            recorder->set_roots(sources_then->result(), dest_root);
            recorder->intend(UndoEntry{file.path, *destination, file.category});
        }
        // Any failure of the rename leads to the copy, not just a move across mounts, and the
        // error reported is the copy's.
        if (platform::rename_no_replace(file.path, *destination) != 0) {
            // A source that cannot be removed (a read-only card or share), or
            // that changed while it was copied, was not moved.
            if (int err = platform::move_by_copy(file.path, *destination); err != 0) {
                // Each intend is closed by not_made or made before the next file is taken up.
                if (recorder) recorder->not_made();
                result.errors.push_back(file.name + ": " + platform::os_error_text(err));
                ++result.skipped;
                continue;
            }
        }
        if (recorder) {
            recorder->made();
            sources = std::move(*sources_then);
        }
        ++result.moved;
    }
    return result;
}

SmartMoveResult smart_move_task(const std::string& data_dir, const std::vector<MoveRule>& rules, bool dry_run,
                                const ScanCache& cache, AppHandle& app) {
    const ScanCache::FileList cached = cache.files();  // held, not copied: a scan never edits it
    // A dry run returns before a recorder exists, so it leaves nothing to undo.
    if (dry_run) return apply_move_rules(*cached, rules, true);
    // Recorded as the files move, so a crash mid-batch leaves them revertible.
    UndoBatchRecorder recorder(data_dir, "move", "Smart move — {} files");
    SmartMoveResult result = apply_move_rules(*cached, rules, false, &recorder);
    // Comes after the last move, since it closes the batch; the change is announced only when
    // finish answers true.
    if (recorder.finish(&result.errors)) emit_undo_changed(app);
    return result;
}

}  // namespace larkhold
