#include "templates/smart_move.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>

#include <unistd.h>

#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "platform/fs_ops.hpp"
#include "templates/free_names.hpp"
#include "undo/undo_log.hpp"

namespace larkhold {

MoveRule MoveRule::read_json(const Json& v) {
    RecordReader r(v, "MoveRule", 5);
    MoveRule rule;
    rule.category = r.field<std::string>("category");
    rule.extensions = r.field<std::vector<std::string>>("extensions");
    rule.destination = r.field<std::string>("destination");
    rule.preserve_structure = r.optional_field<std::string>("preserve_structure").value_or("none");
    rule.source_root = r.optional_field<std::string>("source_root");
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

std::string leaf_target(const std::string& destination, const std::optional<std::string>& parent) {
    if (!parent) return destination;
    auto leaf = last_folder_name(*parent);
    return leaf ? join_os_path(destination, *leaf) : destination;
}

}  // namespace

std::string move_target_folder(const MoveRule& rule, const std::string& file_path) {
    const std::optional<std::string> parent = parent_path(file_path);
    if (rule.preserve_structure == "full") {
        if (rule.source_root && parent && path_starts_with(*parent, *rule.source_root)) {
            auto below = path_components(*parent);
            below.erase(below.begin(),
                        below.begin() + static_cast<std::ptrdiff_t>(path_components(*rule.source_root).size()));
            // Below an empty root lies the whole (absolute) folder path,
            // which then replaces the destination.
            return below.empty() ? rule.destination : join_os_path(rule.destination, path_from_components(below));
        }
        return leaf_target(rule.destination, parent);
    }
    if (rule.preserve_structure == "leaf") return leaf_target(rule.destination, parent);
    return rule.destination;
}

SmartMoveResult apply_move_rules(const std::vector<FileEntry>& files, const std::vector<MoveRule>& rules,
                                 bool dry_run) {
    SmartMoveResult result;
    result.dry_run = dry_run;
    for (const auto& file : files) {
        const MoveRule* rule = file.is_temp ? nullptr : first_fitting_rule(file, rules);
        if (!rule) {
            ++result.skipped;
            continue;
        }
        const std::string folder = move_target_folder(*rule, file.path);
        std::string destination = unique_destination(folder, file.name);
        result.preview.push_back({file.path, destination, file.name, file.size});
        if (dry_run) continue;

        if (int err = make_folder_path(folder)) {
            result.errors.push_back("mkdir " + folder + ": " + platform::os_error_text(err));
            ++result.skipped;
            continue;
        }
        if (platform::rename_no_replace(file.path, destination) != 0) {
            if (int err = platform::copy_file_no_replace(file.path, destination)) {
                result.errors.push_back(file.name + ": " + platform::os_error_text(err));
                ++result.skipped;
                continue;
            }
            // A source that cannot be removed stays behind; the copy counts.
            ::unlink(file.path.c_str());
        }
        ++result.moved;
        result.moved_pairs.emplace_back(file.path, std::move(destination));
    }
    return result;
}

std::unordered_map<std::string, std::string> category_by_path(
    const std::vector<FileEntry>& files, const std::vector<std::pair<std::string, std::string>>& moved) {
    // Only the moved files are looked up: a map of every cached file would
    // copy a million paths to label a handful of moves.
    std::unordered_set<std::string_view> sources;
    for (const auto& pair : moved) sources.insert(pair.first);
    std::unordered_map<std::string, std::string> map;
    for (const auto& file : files)
        if (sources.count(file.path) != 0) map.emplace(file.path, file.category);
    return map;
}

SmartMoveResult smart_move_task(const std::string& data_dir, const std::vector<MoveRule>& rules, bool dry_run,
                                const ScanCache& cache, AppHandle& app) {
    const ScanCache::FileList cached = cache.files();  // held, not copied: a scan never edits it
    const std::vector<FileEntry>& files = *cached;
    SmartMoveResult result = apply_move_rules(files, rules, dry_run);
    if (dry_run || result.moved_pairs.empty()) return result;

    std::vector<std::string> sources, destinations;
    for (const auto& pair : result.moved_pairs) sources.push_back(pair.first);
    for (const auto& rule : rules) destinations.push_back(rule.destination);
    auto entries = undo_entries_with_category(result.moved_pairs, category_by_path(files, result.moved_pairs));
    std::string label = "Smart move — " + std::to_string(entries.size()) + " files";
    record_undo_op(data_dir, "move", std::move(label), std::move(entries), common_parent_dir(sources),
                   common_parent_dir(destinations));
    emit_undo_changed(app);
    result.moved_pairs.clear();
    return result;
}

}  // namespace larkhold
