#include "undo/file_ops.hpp"

#include "lib/data_dir.hpp"
#include "lib/dispatcher.hpp"
#include "lib/json_write.hpp"
#include "lib/path_text.hpp"
#include "platform/fs_ops.hpp"
#include "platform/trash.hpp"

namespace larkhold {

namespace {

std::string count_and_errors_json(std::string_view count_key, std::uint64_t count,
                                  const std::vector<std::string>& errors,
                                  const std::vector<std::string>* failed_paths = nullptr) {
    std::string out;
    JsonWriter w(out);
    w.begin_object();
    w.key(count_key);
    w.value(count);
    w.key("errors");
    w.value(errors);
    if (failed_paths) {
        w.key("failed_paths");
        w.value(*failed_paths);
    }
    w.end_object();
    return out;
}

}  // namespace

RenameEntry RenameEntry::read_json(const Json& v) {
    RecordReader r(v, "RenameEntry", 2);
    RenameEntry e;
    e.src = r.field<std::string>("src");
    e.dst = r.field<std::string>("dst");
    r.finish();
    return e;
}

std::string delete_result_json(const DeleteResult& result) {
    return count_and_errors_json("deleted", result.deleted, result.errors, &result.failed_paths);
}

std::string rename_result_json(const RenameResult& result) {
    return count_and_errors_json("done", result.done, result.errors);
}

DeleteResult send_to_recycle_bin(const std::vector<std::string>& paths) {
    DeleteResult result;
    for (const auto& path : paths) {
        auto error = path_text_problem(path);
        if (!error) error = platform::move_to_trash(path);
        if (error) {
            result.errors.push_back(path + ": " + *error);
            result.failed_paths.push_back(path);
        } else {
            ++result.deleted;
        }
    }
    return result;
}

void rename_one(const std::string& src, const std::string& dst, const std::string& label, RenameResult& result) {
    auto problem = path_text_problem(src);
    if (!problem) problem = path_text_problem(dst);
    if (problem) {
        result.errors.push_back(label + ": " + *problem);
        return;
    }
    if (int err = platform::rename_no_replace(src, dst); err != 0) {
        result.errors.push_back(label + ": " + platform::os_error_text(err));
        return;
    }
    ++result.done;
    result.renamed.emplace_back(src, dst);
}

RenameResult rename_paths(const std::vector<RenameEntry>& renames) {
    RenameResult result;
    for (const auto& r : renames) rename_one(r.src, r.dst, r.src, result);
    return result;
}

void record_renames(AppHandle& app, const std::string& what, PathPairs renamed) {
    if (renamed.empty()) return;
    std::string label = what + " \u2014 " + std::to_string(renamed.size()) + " files";
    record_undo_op(resolve_data_dir(app), "rename", std::move(label), undo_entries_from_pairs(std::move(renamed)));
    emit_undo_changed(app);
}

}  // namespace larkhold
